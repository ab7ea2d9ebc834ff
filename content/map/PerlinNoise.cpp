/*
 * Builds repeatable gradient noise and layers it into fractal sums. The constructor shuffles a
 * table from the seed; noise hashes the four lattice corners around a point through that table,
 * takes each corner's gradient contribution and blends them, and fbm adds up octaves of noise. The
 * table does not change after construction, so equal seeds and coordinates give equal values.
 */
#include "content/map/PerlinNoise.h"

#include <cmath>
#include <numeric>

#include "content/map/SplitMix64.h"

namespace loghaul::content {

namespace {

// Slope and curvature are both zero at 0 and 1, so neighbouring cells join without creases.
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
    // The table is stored twice so that indices up to 255 + 255 + 1 = 511 need no wrapping in
    // noise.
    for (int i = 0; i < 512; ++i) perm_[i] = p[i & 255];
}

float PerlinNoise::gradient(int hash, float dx, float dy) const {
    // Eight directions: the diagonals and the axes (scaled to the same length).
    static constexpr float kGx[8] = {1.0f, -1.0f, 1.0f, -1.0f, 1.4142135f, -1.4142135f, 0.0f, 0.0f};
    static constexpr float kGy[8] = {1.0f, 1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 1.4142135f, -1.4142135f};
    return kGx[hash & 7] * dx + kGy[hash & 7] * dy;
}

float PerlinNoise::noise(float x, float y) const {
    int ix = static_cast<int>(x), iy = static_cast<int>(y);
    ix -= x < static_cast<float>(ix);  // floor for negatives
    iy -= y < static_cast<float>(iy);
    const float dx = x - static_cast<float>(ix), dy = y - static_cast<float>(iy);
    // Wraps the lattice every 256 cells, negatives included: -1 becomes 255.
    const int xi = ix & 255, yi = iy & 255;
    const int aa = perm_[perm_[xi] + yi], ab = perm_[perm_[xi] + yi + 1];
    const int ba = perm_[perm_[xi + 1] + yi], bb = perm_[perm_[xi + 1] + yi + 1];
    const float u = fade(dx), v = fade(dy);
    const float x0 = lerp(gradient(aa, dx, dy), gradient(ba, dx - 1.0f, dy), u);
    const float x1 = lerp(gradient(ab, dx, dy - 1.0f), gradient(bb, dx - 1.0f, dy - 1.0f), u);
    // The gradients have length sqrt(2), which this factor of 1 / sqrt(2) cancels.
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
    // With gain 0.5, two octaves weigh 1 and 0.5, so their sum is divided by 1.5; zero octaves
    // give 0.
    return norm > 0.0f ? sum / norm : 0.0f;
}

}  // namespace loghaul::content
