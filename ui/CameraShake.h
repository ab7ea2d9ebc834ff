#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "ui/Noise.h"

namespace loghaul {

// A slow wide sway with a faster narrow jitter on top, in the object's x and y.
class CameraShake : public platform::Component {
  public:
    platform::Transform* myTransform = nullptr;
    glm::vec3 initPos{0};
    float bigRadius = 3;
    float bigSpeed = 0.5f;
    float smallRadius = 0.5f;
    float smallSpeed = 2;
    std::unique_ptr<Noise> noiseBigX, noiseBigY, noiseSmallX, noiseSmallY;

    void onStart() override;
    void onFrame() override;
};

}  // namespace loghaul
