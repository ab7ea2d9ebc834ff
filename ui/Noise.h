#pragma once

#include <glm/vec2.hpp>

namespace platform {
struct Time;
class Random;
}  // namespace platform

namespace loghaul {

// A smooth random signal: a point drifting through two-dimensional Perlin noise.
class Noise {
  public:
    glm::vec2 seed{0};
    float speed = 0;

    // The start point is drawn from `random`; the drift follows `time`'s scaled frame time.
    Noise(float speed, const platform::Time& time);
    Noise(float speed, const platform::Time& time, platform::Random& random);

    // Advances by one frame and returns the value there, about -1 to 1.
    float Update();

  private:
    const platform::Time* time_;
};

}  // namespace loghaul
