/*
 * Supplies the Bullet constraint that locks all six degrees of freedom; the frames passed in set
 * the relative placement it holds.
 */
#include "platform/physics/FixedJoint.h"

#include <btBulletDynamicsCommon.h>

namespace platform {

std::unique_ptr<btTypedConstraint> FixedJoint::createConstraint(btRigidBody& a, btRigidBody& b,
                                                                const btTransform& frameA,
                                                                const btTransform& frameB) {
    return std::make_unique<btFixedConstraint>(a, b, frameA, frameB);
}

}  // namespace platform
