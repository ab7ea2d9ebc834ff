#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {
class Rigidbody;
}

namespace loghaul {

// Limits sudden changes of a body's velocity from one physics step to the next, damping it back
// toward the velocity it had after the previous step.
class kostilBody : public platform::Component {
  public:
    glm::vec3 curentVelosVector3{0};
    glm::vec3 oldVelosVector3{0};
    platform::Ref<platform::Rigidbody> SelfRigidbody;
    float RangeLimitChange = 0.5f;
    float downChange = 0.9f;

    kostilBody() = default;
    // Configured with its body from the start, so the first enabling already has it.
    explicit kostilBody(platform::Rigidbody& body);

    // Once per physics step, just after it, while the object is active.
    platform::Routine updte();

    void onEnable() override;
};

}  // namespace loghaul
