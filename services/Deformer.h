#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class ParticleEmitter;
}

namespace loghaul {

// A wheel (or another part of the car) that presses soft ground, and the dirt spray of that wheel.
class Deformer : public platform::Component {
  public:
    platform::Ref<platform::ParticleEmitter> dirt;
    bool isParticlePlay = false;
    float _spacing = 0;
    bool _ignoreTransformed = true;
    bool _transformed = false;
    glm::vec3 _lastPosition{0};
    glm::quat _lastRotation{1, 0, 0, 0};
    glm::vec3 _lastScale{0};

    // Radius taken off every vertex distance.
    float Spacing() const { return _spacing; }
    void setSpacing(float value) { _spacing = value; }
    // Counts for the deformation: always, unless told to count only while it moves.
    bool Transformed() const { return _ignoreTransformed || _transformed; }

    void onFrame() override;
};

}  // namespace loghaul
