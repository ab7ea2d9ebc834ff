#include "platform/util/Noise.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/util/Random.h"

namespace platform {
namespace {

// A fixed shuffle of 0..255, repeated once so lookups need no wrap-around.
std::array<int, 512> makePermutation() {
    std::array<int, 512> p{};
    for (int i = 0; i < 256; ++i) p[i] = i;
    Random random(0x5EEDu);
    for (int i = 255; i > 0; --i) std::swap(p[i], p[random.range(0, i + 1)]);
    for (int i = 0; i < 256; ++i) p[256 + i] = p[i];
    return p;
}

const std::array<int, 512>& permutation() {
    static const auto p = makePermutation();
    return p;
}

// Quintic fade: the noise is smooth in value and slope across grid cells.
double fade(double t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// One of eight gradients (the axes and the diagonals), dotted with the offset to the corner.
double gradient(int hash, double x, double y) {
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
}

}  // namespace

float perlinNoise(float xf, float yf) {
    const auto& p = permutation();
    const double fx = std::floor(double(xf));
    const double fy = std::floor(double(yf));
    const double x = double(xf) - fx;
    const double y = double(yf) - fy;
    // Wrap to the table; fmod keeps huge coordinates from overflowing an int.
    const int xi = static_cast<int>(fx - 256.0 * std::floor(fx / 256.0)) & 255;
    const int yi = static_cast<int>(fy - 256.0 * std::floor(fy / 256.0)) & 255;
    const int aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1];
    const int ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
    const double u = fade(x), v = fade(y);
    const double n = lerp(lerp(gradient(aa, x, y), gradient(ba, x - 1, y), u),
                          lerp(gradient(ab, x, y - 1), gradient(bb, x - 1, y - 1), u), v);
    // With these gradients n stays within [-1, 1].
    return static_cast<float>(std::clamp((n + 1.0) * 0.5, 0.0, 1.0));
}

}  // namespace platform
