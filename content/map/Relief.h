#pragma once

#include <cstdint>

#include "content/map/PerlinNoise.h"

namespace loghaul::content {

// The untouched ground of the map from its seed: gentle hills, small bumps, and a rim of higher
// ground at the edge that keeps the truck on the map. Roads and pads are carved into it later.
class Relief {
  public:
    // The map spans [-kHalfExtent, kHalfExtent] on x and z.
    static constexpr float kHalfExtent = 512.0f;
    // Where the rim starts to rise, measured like kHalfExtent.
    static constexpr float kRimStart = 440.0f;

    explicit Relief(std::uint64_t seed);

    float height(float x, float z) const;
    // 0..1: how thick the forest grows here.
    float forestDensity(float x, float z) const;
    // -1..1: a slow variation for the grass colour.
    float tint(float x, float z) const;

  private:
    PerlinNoise hills_;
    PerlinNoise bumps_;
    PerlinNoise forest_;
};

}  // namespace loghaul::content
