#pragma once

#include <array>
#include <cstdint>

namespace loghaul::content {

// Two-dimensional gradient noise from a seeded permutation, roughly in [-1, 1].
class PerlinNoise {
  public:
    explicit PerlinNoise(std::uint64_t seed);

    float noise(float x, float y) const;
    // Fractal sum of octaves, normalised back to roughly [-1, 1].
    float fbm(float x, float y, int octaves, float lacunarity = 2.0f, float gain = 0.5f) const;

  private:
    float gradient(int hash, float dx, float dy) const;

    std::array<std::uint8_t, 512> perm_{};
};

}  // namespace loghaul::content
