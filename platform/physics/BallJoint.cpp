/*
 * Pins the origins of the two frames together with Bullet's point-to-point constraint; their
 * rotations are dropped, because this constraint leaves all turning free.
 */
#include "platform/physics/BallJoint.h"

#include <btBulletDynamicsCommon.h>

namespace platform {

std::unique_ptr<btTypedConstraint> BallJoint::createConstraint(btRigidBody& a, btRigidBody& b,
                                                               const btTransform& frameA,
                                                               const btTransform& frameB) {
    return std::make_unique<btPoint2PointConstraint>(a, b, frameA.getOrigin(), frameB.getOrigin());
}

}  // namespace platform
