/*
 * Adapts a scene component's mass, drag, sleep and constraint settings to a Bullet body, and
 * passes velocities, forces and torques through to it. Settings are held in fields and pushed to
 * Bullet together by applyProperties, so they can be set before a Bullet body exists. Changes of
 * kinematic state or centre of mass go through the physics world instead, since they affect how
 * the body is registered or built. Joining and leaving the world follow enabling and disabling.
 * Velocities set before there is a body are held as pending values, while forces given then are
 * dropped.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {
namespace {

// Drag per second as Bullet's damping, which scales velocity by (1 - d)^dt each step.
float damping(float perSecond) {
    // Solving (1 - d)^dt = exp(-drag * dt) gives d = 1 - exp(-drag), so the slowdown over a second
    // doesn't depend on the step length. A drag of 0.05 becomes about 0.0488; negative drag counts
    // as none.
    return std::clamp(1.0f - std::exp(-std::max(perSecond, 0.0f)), 0.0f, 1.0f);
}

// Builds a per-axis multiplier from the freeze bits: 0 for a frozen axis, 1 for a free one.
// FreezePositionY alone gives (1, 0, 1).
btVector3 factor(uint32_t bits, uint32_t x, uint32_t y, uint32_t z) {
    return btVector3((bits & x) ? 0.0f : 1.0f, (bits & y) ? 0.0f : 1.0f, (bits & z) ? 0.0f : 1.0f);
}

}  // namespace

Rigidbody::Rigidbody() = default;

// A body destroyed while still joined leaves here, so the world is not left holding a dangling
// pointer.
Rigidbody::~Rigidbody() {
    if (world_) world_->removeRigidbody(*this);
}

void Rigidbody::onEnable() {
    PhysicsWorld* w = engine().find<PhysicsWorld>();
    if (!w) {
        Log::error("Rigidbody on '" + gameObject().name + "' has no physics world to join");
        return;
    }
    w->addRigidbody(*this);
}

void Rigidbody::onDisable() {
    if (world_) world_->removeRigidbody(*this);
}

btVector3 Rigidbody::localInertia(float m) const {
    btVector3 inertia(0, 0, 0);
    if (!compound_) return inertia;
    if (compound_->getNumChildShapes() != 1 ||
        compound_->getChildShape(0)->getShapeType() == EMPTY_SHAPE_PROXYTYPE) {
        // Bullet's estimate for a compound: the box around all its children.
        compound_->calculateLocalInertia(m, inertia);
        return inertia;
    }
    // One collider: its own shape's inertia (a log rolls as a cylinder, not as a box), turned into
    // the body's axes; the body keeps the diagonal. About the collider's own centre, as for a
    // compound: a centre of mass set elsewhere moves the balance point, not the inertia.
    compound_->getChildShape(0)->calculateLocalInertia(m, inertia);
    const btMatrix3x3& r = compound_->getChildTransform(0).getBasis();
    // This is R * diag(I) * R^T, with the off-diagonal terms then dropped. A cylinder along Y with
    // inertia (a, b, a), turned 90 degrees about Z, yields (b, a, a).
    const btMatrix3x3 turned = r.scaled(inertia) * r.transpose();
    return btVector3(turned[0][0], turned[1][1], turned[2][2]);
}

// Pushes all settings again whichever one changed, because they depend on each other: the sleep
// limits read the inertia set here, and gravity becomes a force through the mass. Mass therefore
// has to come first.
void Rigidbody::applyProperties() {
    if (!body_) return;
    btRigidBody& b = *body_;
    int flags = b.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    flags = kinematic_ ? (flags | btCollisionObject::CF_KINEMATIC_OBJECT)
                       : (flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    b.setCollisionFlags(flags);
    if (kinematic_) {
        b.setMassProps(0, btVector3(0, 0, 0));
    } else {
        // Bullet takes a mass of 0 to mean a static object, so a dynamic body keeps a tiny
        // positive one.
        const float m = std::max(mass_, 1e-6f);
        b.setMassProps(m, localInertia(m));
    }
    b.updateInertiaTensor();
    b.setDamping(damping(drag_), damping(angularDrag_));
    // Kinetic energy per kilogram, split into Bullet's two speed limits: v for 0.5 v^2 and w for
    // 0.5 w^2 I / m, with the body's mean moment of inertia.
    const float energy = 2.0f * std::max(sleepThreshold_, 0.0f);
    const btVector3 inv = b.getInvInertiaDiagLocal();
    // Bullet stores inverse inertia, with 0 for an axis that has none. Kinematic bodies land
    // there, and the ratio below then falls back to 1.
    const float meanInertia =
        (inv.x() > 0 && inv.y() > 0 && inv.z() > 0) ? (1 / inv.x() + 1 / inv.y() + 1 / inv.z()) / 3 : 0;
    const float perKg = meanInertia > 0 ? meanInertia / std::max(mass_, 1e-6f) : 1;
    // The default threshold 0.005 gives energy 0.01 and a linear limit of 0.1 m/s. With an inertia
    // per kilogram of 0.4, the angular limit is sqrt(0.01 / 0.4), about 0.16 rad/s.
    b.setSleepingThresholds(std::sqrt(energy), std::sqrt(energy / perKg));
    // The forced call is needed because Bullet's plain setActivationState won't move a body out of
    // DISABLE_DEACTIVATION.
    if (kinematic_ || neverSleep_)
        b.forceActivationState(DISABLE_DEACTIVATION);
    else if (b.getActivationState() == DISABLE_DEACTIVATION)
        b.forceActivationState(ACTIVE_TAG);
    // The flag keeps the world from putting its own gravity back on a body that opted out.
    if (useGravity_ && !kinematic_) {
        b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(bt::vec(world_ ? world_->gravity() : glm::vec3(0, -9.81f, 0)));
    } else {
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    }
    using namespace RigidbodyConstraints;
    b.setLinearFactor(factor(constraints_, FreezePositionX, FreezePositionY, FreezePositionZ));
    b.setAngularFactor(factor(constraints_, FreezeRotationX, FreezeRotationY, FreezeRotationZ));
}

void Rigidbody::setMass(float kg) {
    // Written as a negated comparison so that NaN is caught too.
    if (!(kg > 0) || !std::isfinite(kg)) {
        Log::warning("Rigidbody on '" + gameObject().name + "': mass must be positive (got " +
                     std::to_string(kg) + ")");
        kg = 1e-6f;
    }
    mass_ = kg;
    applyProperties();
}

void Rigidbody::setKinematic(bool on) {
    if (kinematic_ == on) return;
    kinematic_ = on;
    // Kinematic and dynamic bodies sit in different broad-phase groups: add it again.
    if (world_) world_->rigidbodyChanged(*this);
}

void Rigidbody::setUseGravity(bool on) {
    useGravity_ = on;
    applyProperties();
}
void Rigidbody::setDrag(float d) {
    drag_ = d;
    applyProperties();
}
void Rigidbody::setAngularDrag(float d) {
    angularDrag_ = d;
    applyProperties();
}
void Rigidbody::setSleepThreshold(float e) {
    sleepThreshold_ = e;
    applyProperties();
}
void Rigidbody::setNeverSleeps(bool on) {
    neverSleep_ = on;
    applyProperties();
}
void Rigidbody::setConstraints(uint32_t bits) {
    constraints_ = bits;
    applyProperties();
}

glm::vec3 Rigidbody::centerOfMass() const {
    return (comSet_ || body_) ? (comSet_ ? com_ : builtCom_) : glm::vec3(0);
}

// The compound is built around this point, so the world is told of the change; applyProperties
// alone would not move it.
void Rigidbody::setCenterOfMass(const glm::vec3& local) {
    comSet_ = true;
    com_ = local;
    if (world_) world_->rigidbodyChanged(*this);
}

void Rigidbody::resetCenterOfMass() {
    comSet_ = false;
    if (world_) world_->rigidbodyChanged(*this);
}

// Uses the scene transform's position and rotation without its scale, so the local offset is in
// world-sized units.
glm::vec3 Rigidbody::worldCenterOfMass() const {
    return transform().position() + transform().rotation() * centerOfMass();
}

glm::vec3 Rigidbody::velocity() const {
    return body_ ? bt::vec(body_->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::setVelocity(const glm::vec3& v) {
    pendingVelocity_ = v;
    if (!body_) return;
    body_->setLinearVelocity(bt::vec(v));
    // A sleeping body would not act on its new velocity, so a nonzero one wakes it; setting zero
    // leaves it asleep.
    if (glm::dot(v, v) > 0) body_->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
    return body_ ? bt::vec(body_->getAngularVelocity()) : pendingAngular_;
}

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
    pendingAngular_ = w;
    if (!body_) return;
    body_->setAngularVelocity(bt::vec(w));
    if (glm::dot(w, w) > 0) body_->activate(true);
}

glm::vec3 Rigidbody::getPointVelocity(const glm::vec3& p) const {
    if (!body_) return pendingVelocity_;
    // Linear velocity plus angular velocity crossed with the world-space offset from the centre of
    // mass. Turning at (0, 2, 0), a point offset by (1, 0, 0) gains (0, 0, -2).
    return bt::vec(body_->getVelocityInLocalPoint(bt::vec(p) - body_->getCenterOfMassPosition()));
}

// Force and Acceleration add to what Bullet integrates over the step, while the other two modes
// change the velocity at once.
void Rigidbody::addForce(const glm::vec3& force, ForceMode mode) {
    if (!body_ || !world_ || kinematic_) return;
    const btVector3 f = bt::vec(force);
    switch (mode) {
        case ForceMode::Force:
            body_->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            body_->applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            body_->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // Bullet divides by the mass, so multiplying first cancels it: a 2 m/s change on 50 kg
            // is an impulse of 100 N s.
            body_->applyCentralImpulse(f * mass_);
            break;
    }
    if (!f.fuzzyZero()) body_->activate(true);
}

void Rigidbody::addRelativeForce(const glm::vec3& f, ForceMode mode) {
    addForce(transform().rotation() * f, mode);
}

void Rigidbody::addForceAtPosition(const glm::vec3& force, const glm::vec3& p, ForceMode mode) {
    if (!body_ || !world_ || kinematic_) return;
    const btVector3 f = bt::vec(force);
    // Bullet wants the lever arm from the centre of mass, in world axes, not the point itself.
    const btVector3 r = bt::vec(p) - body_->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            body_->applyForce(f, r);
            break;
        case ForceMode::Acceleration:
            body_->applyForce(f * mass_, r);
            break;
        case ForceMode::Impulse:
            body_->applyImpulse(f, r);
            break;
        case ForceMode::VelocityChange:
            // The mass cancels for the linear part only; the spin this causes still depends on the
            // body's inertia.
            body_->applyImpulse(f * mass_, r);
            break;
    }
    if (!f.fuzzyZero()) body_->activate(true);
}

void Rigidbody::addTorque(const glm::vec3& torque, ForceMode mode) {
    if (!body_ || !world_ || kinematic_) return;
    const btVector3 t = bt::vec(torque);
    // The world inertia tensor, for the modes that ignore it (axes frozen by the factor stay 0).
    auto inertiaTimes = [&](const btVector3& v) {
        const btMatrix3x3& basis = body_->getWorldTransform().getBasis();
        const btVector3 local = basis.transpose() * v;
        const btVector3 inv = body_->getInvInertiaDiagLocal();
        // Dividing by the inverse multiplies by the inertia: with an inverse of 0.5, a wanted 3
        // becomes a torque of 6, which Bullet turns back into 3. An axis with no inverse inertia
        // gets 0 instead of a division by zero.
        const btVector3 scaled(inv.x() != 0 ? local.x() / inv.x() : 0, inv.y() != 0 ? local.y() / inv.y() : 0,
                               inv.z() != 0 ? local.z() / inv.z() : 0);
        return basis * scaled;
    };
    switch (mode) {
        case ForceMode::Force:
            body_->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            body_->applyTorque(inertiaTimes(t));
            break;
        case ForceMode::Impulse:
            body_->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            body_->applyTorqueImpulse(inertiaTimes(t));
            break;
    }
    if (!t.fuzzyZero()) body_->activate(true);
}

void Rigidbody::addRelativeTorque(const glm::vec3& t, ForceMode mode) {
    addTorque(transform().rotation() * t, mode);
}

void Rigidbody::wakeUp() {
    // The Bullet body outlives its stay in the world, so its existence alone doesn't show that it
    // is being simulated.
    if (body_ && bodyInWorld_) body_->activate(true);
}

void Rigidbody::sleep() {
    // Bodies barred from sleeping return early; otherwise they would lose their velocity below and
    // still stay awake.
    if (!body_ || !bodyInWorld_ || kinematic_ || neverSleep_) return;
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->setActivationState(ISLAND_SLEEPING);
}

bool Rigidbody::isSleeping() const {
    // A body that is merely slow enough to become a candidate for sleep still counts as awake.
    return body_ && bodyInWorld_ && body_->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace platform
