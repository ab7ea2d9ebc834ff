#pragma once

#include "platform/physics/Joint.h"

namespace platform {

// Holds the anchor points of the two bodies together and lets them turn freely about it.
class BallJoint : public Joint {
  protected:
    std::unique_ptr<btTypedConstraint> createConstraint(btRigidBody& a, btRigidBody& b,
                                                        const btTransform& frameA,
                                                        const btTransform& frameB) override;
};

}  // namespace platform
