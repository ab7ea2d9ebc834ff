#pragma once

#include "platform/physics/Joint.h"

namespace platform {

// Holds the two bodies in the placement they had when the joint first linked.
class FixedJoint : public Joint {
  protected:
    std::unique_ptr<btTypedConstraint> createConstraint(btRigidBody& a, btRigidBody& b,
                                                        const btTransform& frameA,
                                                        const btTransform& frameB) override;
};

}  // namespace platform
