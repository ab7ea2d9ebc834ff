#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/graphics/GraphicsTypes.h"

namespace platform {

// A light shining along its object's forward (+Z). Off while the component is disabled or its
// object inactive.
class Light : public Component {
  public:
    Light() = default;
    explicit Light(LightType t) : type(t) {}

    LightType type = LightType::Point;
    glm::vec3 colour{1};
    float intensity = 1.0f;
    float range = 10.0f;      // point and spot, metres
    float spotAngle = 30.0f;  // spot, full cone in degrees

    bool shining() const { return isActiveAndEnabled() && intensity > 0; }
};

}  // namespace platform
