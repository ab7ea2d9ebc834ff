#include "content/map/PerlinNoise.h"

#include <cmath>
#include <numeric>

#include "content/map/SplitMix64.h"

namespace loghaul::content {

namespace {

float fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

PerlinNoise::PerlinNoise(std::uint64_t seed) {
    std::array<std::uint8_t, 256> p{};
    std::iota(p.begin(), p.end(), std::uint8_t{0});
    SplitMix64 rng(seed);
    for (int i = 255; i > 0; --i) {
        const auto j = rng.below(static_cast<std::uint32_t>(i + 1));
        std::swap(p[i], p[j]);
    }
    for (int i = 0; i < 512; ++i) perm_[i] = p[i & 255];
}

float PerlinNoise::gradient(int hash, float dx, float dy) const {
    // Eight directions: the axes and the diagonals.
    switch (hash & 7) {
        case 0:
            return dx + dy;
        case 1:
            return -dx + dy;
        case 2:
            return dx - dy;
        case 3:
            return -dx - dy;
        case 4:
            return dx * 1.4142135f;
        case 5:
            return -dx * 1.4142135f;
        case 6:
            return dy * 1.4142135f;
        default:
            return -dy * 1.4142135f;
    }
}

float PerlinNoise::noise(float x, float y) const {
    const float fx = std::floor(x), fy = std::floor(y);
    const int xi = static_cast<int>(fx) & 255, yi = static_cast<int>(fy) & 255;
    const float dx = x - fx, dy = y - fy;
    const int aa = perm_[perm_[xi] + yi], ab = perm_[perm_[xi] + yi + 1];
    const int ba = perm_[perm_[xi + 1] + yi], bb = perm_[perm_[xi + 1] + yi + 1];
    const float u = fade(dx), v = fade(dy);
    const float x0 = lerp(gradient(aa, dx, dy), gradient(ba, dx - 1.0f, dy), u);
    const float x1 = lerp(gradient(ab, dx, dy - 1.0f), gradient(bb, dx - 1.0f, dy - 1.0f), u);
    return lerp(x0, x1, v) * 0.7071068f;
}

float PerlinNoise::fbm(float x, float y, int octaves, float lacunarity, float gain) const {
    float sum = 0.0f, amplitude = 1.0f, norm = 0.0f, frequency = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        // Offset each octave so their lattice points do not line up at the origin.
        sum += amplitude * noise(x * frequency + 17.3f * o, y * frequency - 9.1f * o);
        norm += amplitude;
        amplitude *= gain;
        frequency *= lacunarity;
    }
    return norm > 0.0f ? sum / norm : 0.0f;
}

}  // namespace loghaul::content
