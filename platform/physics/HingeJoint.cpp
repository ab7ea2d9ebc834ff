/*
 * Keeps limit and motor settings in degrees and hands them to Bullet's hinge before each step. The
 * setters therefore only store values, need no relink, and still apply after the constraint is
 * rebuilt.
 */
#include "platform/physics/HingeJoint.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>
#include <glm/trigonometric.hpp>

namespace platform {

void HingeJoint::setUseLimits(bool on) {
    useLimits_ = on;
}
void HingeJoint::setLimits(float lo, float hi) {
    // The bounds may come in either order: (200, -90) is stored as -90 to 180.
    min_ = std::clamp(std::min(lo, hi), -180.0f, 180.0f);
    max_ = std::clamp(std::max(lo, hi), -180.0f, 180.0f);
}
void HingeJoint::setUseMotor(bool on) {
    useMotor_ = on;
}
void HingeJoint::setMotor(float v, float f) {
    motorVelocity_ = v;
    motorForce_ = std::max(f, 0.0f);
}

float HingeJoint::angle() const {
    // The cast holds because createConstraint() makes nothing but a btHingeConstraint; before
    // linking the pointer is null and the angle reads 0.
    auto* h = static_cast<btHingeConstraint*>(constraint());
    return h ? glm::degrees(h->getHingeAngle()) : 0.0f;
}

std::unique_ptr<btTypedConstraint> HingeJoint::createConstraint(btRigidBody& a, btRigidBody& b,
                                                                const btTransform& frameA,
                                                                const btTransform& frameB) {
    return std::make_unique<btHingeConstraint>(a, b, frameA, frameB);
}

void HingeJoint::beforeStep(float dt) {
    applySettings(dt);
}

void HingeJoint::applySettings(float dt) {
    auto* h = static_cast<btHingeConstraint*>(constraint());
    if (!h) return;
    if (useLimits_)
        h->setLimit(glm::radians(min_), glm::radians(max_));
    else
        h->setLimit(1.0f, -1.0f);  // Bullet: a lower limit above the upper one means free
    // Bullet limits the motor by impulse per step, so 10 N m at a 0.02 s step becomes 0.2.
    h->enableAngularMotor(useMotor_, glm::radians(motorVelocity_), motorForce_ * dt);
}

}  // namespace platform
