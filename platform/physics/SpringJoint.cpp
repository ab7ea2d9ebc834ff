/*
 * Works as a joint without a Bullet constraint: beforeStep measures the anchors and applies
 * opposite forces at them, and afterStep holds the stored force against breakForce. force_ links
 * the two calls, so they must run in that order around a step.
 */
#include "platform/physics/SpringJoint.h"

#include <cmath>

#include <btBulletDynamicsCommon.h>
#include <glm/geometric.hpp>

#include "platform/physics/Rigidbody.h"

namespace platform {

std::unique_ptr<btTypedConstraint> SpringJoint::createConstraint(btRigidBody&, btRigidBody&,
                                                                 const btTransform&, const btTransform&) {
    return nullptr;
}

void SpringJoint::beforeStep(float) {
    Rigidbody* a = body();
    if (!a) return;
    Rigidbody* b = connectedBody();
    const glm::vec3 pa = worldAnchor();
    const glm::vec3 pb = worldConnectedAnchor();
    const glm::vec3 d = pb - pa;
    distance_ = glm::length(d);
    force_ = 0;
    if (distance_ < 1e-6f) return;
    const glm::vec3 dir = d / distance_;
    // Signed: with maxDistance 2, a distance of 3 gives 1 and draws the bodies together; below
    // minDistance it is negative and pushes them apart.
    float stretch = 0;
    if (distance_ > maxDistance)
        stretch = distance_ - maxDistance;
    else if (distance_ < minDistance)
        stretch = distance_ - minDistance;
    if (stretch == 0) return;
    const glm::vec3 va = a->getPointVelocity(pa);
    const glm::vec3 vb = b ? b->getPointVelocity(pb) : glm::vec3(0);
    const float closing = glm::dot(vb - va, dir);
    force_ = spring * stretch + damper * closing;
    a->addForceAtPosition(dir * force_, pa);
    if (b) b->addForceAtPosition(-dir * force_, pb);
}

void SpringJoint::afterStep(float) {
    if (std::abs(force_) > breakForce) breakWith(std::abs(force_));
}

}  // namespace platform
