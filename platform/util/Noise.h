#pragma once

// Two-dimensional Perlin (gradient) noise: smooth, repeatable, in [0, 1], 0.5 at every point of
// the integer grid, repeating every 256 units along each axis.

namespace platform {

float perlinNoise(float x, float y);

}  // namespace platform
