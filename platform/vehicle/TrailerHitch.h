#pragma once

#include "platform/physics/Joint.h"

namespace platform {

// The coupling between a trailer and the vehicle pulling it: a point that cannot part, turning
// freely within limits about it (yaw for the bends, pitch over crests, a little roll). Sits on the
// trailer's object; the connected body is the tractor. Its anchor is the coupling point in the
// trailer's local space; its axis is the trailer's up.
class TrailerHitch : public Joint {
  public:
    TrailerHitch();
    float yawLimit = 80;    // degrees either way
    float pitchLimit = 30;  // degrees either way
    float rollLimit = 20;   // degrees either way

  protected:
    std::unique_ptr<btTypedConstraint> createConstraint(btRigidBody& a, btRigidBody& b,
                                                        const btTransform& frameA,
                                                        const btTransform& frameB) override;
};

}  // namespace platform
