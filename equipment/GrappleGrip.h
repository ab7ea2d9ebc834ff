#pragma once

#include <limits>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Collider;
class FixedJoint;
class Rigidbody;
}  // namespace platform

namespace loghaul {

// Makes the grapple hold what it closes on. The jaws are colliders of the car's body moved in
// code, so they push logs but cannot carry them by friction: when both jaws touch the same cargo
// body while closing, that body is joined to a small kinematic holder between the jaws, which
// follows the grapple; opening the jaws again lets it go. While a log is held the jaws' colliders
// are off (they would push it out against the hold) and come back once clear of it. Sits on the
// grapple (the rotator).
class GrappleGrip : public platform::Component {
  public:
    platform::Ref<platform::GameObject> jawTop;
    platform::Ref<platform::GameObject> jawBottom;
    // The kinematic body the held log is joined to; made under this object at the first grip when
    // not configured.
    platform::Ref<platform::Rigidbody> holder;
    // Bodies on objects with this tag can be gripped.
    std::string cargoTag = "Cargo";
    // Layers of the bodies that can be gripped.
    unsigned cargoMask = ~0u;
    // How near (m) a jaw must come to count as touching.
    float touchMargin = 0.03f;
    // Degrees the jaws must open beyond their tightest hold to let go.
    float releaseOpening = 1.0f;
    // Seconds after a release before the jaws are solid again even if still in what they let go.
    float jawReturnTimeout = 2.0f;

    platform::Rigidbody* held() const { return held_.get(); }
    // The angle between the two jaws, degrees.
    float opening() const;

    void onFixedStep() override;
    void onDisable() override;

    // Lets go of whatever is held.
    void release();

  private:
    void grip(platform::Rigidbody& body);
    std::vector<platform::Rigidbody*> touching(platform::GameObject& jaw) const;
    void ensureHolder();
    void setJawsSolid(bool solid);
    void carry(platform::Rigidbody& body);

    platform::Ref<platform::Rigidbody> held_;
    platform::Ref<platform::FixedJoint> joint_;
    platform::Ref<platform::Rigidbody> released_;
    float releasedFor_ = 0;
    bool jawsOff_ = false;
    glm::vec3 holderAt_{0};
    glm::quat holderTurn_{1, 0, 0, 0};
    float tightest_ = 0;
    float lastOpening_ = std::numeric_limits<float>::infinity();
    // After a release, a new grip needs the jaws closed past this.
    float regripBelow_ = std::numeric_limits<float>::infinity();
};

}  // namespace loghaul
