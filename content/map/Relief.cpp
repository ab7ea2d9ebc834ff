/*
 * Turns three noise fields, all seeded from one number, into ground height, forest density and a
 * colour tint. Each query depends only on position and seed, so points can be asked for in any
 * order.
 */
#include "content/map/Relief.h"

#include <algorithm>
#include <cmath>

namespace loghaul::content {

namespace {

float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

// Seed s uses 3s + 1 to 3s + 3, so neighbouring map seeds share no noise field.
Relief::Relief(std::uint64_t seed) : hills_(seed * 3 + 1), bumps_(seed * 3 + 2), forest_(seed * 3 + 3) {}

float Relief::height(float x, float z) const {
    // Amplitudes keep the natural slopes mostly below 20 %, so roads need little cutting.
    const float hills = 48.0f * hills_.fbm(x / 400.0f, z / 400.0f, 4, 2.0f, 0.45f);
    const float bumps = 1.6f * bumps_.fbm(x / 55.0f, z / 55.0f, 3, 2.0f, 0.5f);
    // Taking the larger axis makes the rim follow the square border; at 476, halfway from 440 to
    // 512, it adds 14 m.
    const float edge = std::max(std::abs(x), std::abs(z));
    const float rim = 28.0f * smoothstep(kRimStart, kHalfExtent, edge);
    return 30.0f + hills + bumps + rim;
}

float Relief::forestDensity(float x, float z) const {
    const float n = forest_.fbm(x / 170.0f, z / 170.0f, 4, 2.0f, 0.5f);
    return std::clamp(0.5f + 1.4f * n, 0.0f, 1.0f);
}

float Relief::tint(float x, float z) const {
    return forest_.fbm(x / 40.0f + 100.0f, z / 40.0f, 2);
}

}  // namespace loghaul::content
