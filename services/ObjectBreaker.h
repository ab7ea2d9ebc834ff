#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {
class Button;
class Rigidbody;
}  // namespace platform

namespace loghaul {

// The car's breaker volume: a tree it touches becomes a heavy falling body for a few seconds, then
// stays where it fell as scenery.
class ObjectBreaker : public platform::Component {
  public:
    static constexpr const char* COLLIDERTAG = "Tree";
    static constexpr float kTreeMass = 2000;
    static constexpr double kFallSeconds = 5;

    platform::Ref<platform::Button> winchButtonClose;

    void onTriggerEnter(platform::Collider& other) override;

    // Waits kFallSeconds of scaled time, then takes the body and the collider off the tree.
    platform::Routine Destroy(platform::Ref<platform::Rigidbody> rb, platform::Ref<platform::Collider> col);
};

}  // namespace loghaul
