#include "platform/vehicle/TrailerHitch.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

namespace platform {

namespace {
constexpr float kRad = 0.0174532925f;
}

TrailerHitch::TrailerHitch() {
    setAxis({0, 1, 0});
}

std::unique_ptr<btTypedConstraint> TrailerHitch::createConstraint(btRigidBody& a, btRigidBody& b,
                                                                  const btTransform& frameA,
                                                                  const btTransform& frameB) {
    // The joint frame's z is the axis (up); x and y lie in the ground plane. The order XYZ keeps
    // the middle (y) axis within 90 degrees, which the pitch never needs.
    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, frameA, frameB, RO_XYZ);
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    // With z up, the frame's x is the trailer's forward (roll) and y its right (pitch).
    c->setAngularLowerLimit(btVector3(-rollLimit * kRad, -pitchLimit * kRad, -yawLimit * kRad));
    c->setAngularUpperLimit(btVector3(rollLimit * kRad, pitchLimit * kRad, yawLimit * kRad));
    return c;
}

}  // namespace platform
