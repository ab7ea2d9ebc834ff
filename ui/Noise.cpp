/*
 * Produces a smooth random signal by moving a point diagonally through Perlin noise.
 */
#include "ui/Noise.h"

#include "platform/core/Time.h"
#include "platform/util/Noise.h"
#include "platform/util/Random.h"

namespace loghaul {

Noise::Noise(float speed, const platform::Time& time) : Noise(speed, time, platform::Random::shared()) {}

Noise::Noise(float speed, const platform::Time& time, platform::Random& random) : speed(speed), time_(&time) {
    const float r1 = random.value();
    const float r2 = random.value();
    seed = {r1, r2};
}

float Noise::Update() {
    // At speed 2, a frame of 0.02 s moves both coordinates by 0.04; a stopped clock repeats the
    // last value.
    seed += glm::vec2(1, 1) * speed * time_->deltaTime;
    return 2 * platform::perlinNoise(seed.x, seed.y) - 1;
}

}  // namespace loghaul
