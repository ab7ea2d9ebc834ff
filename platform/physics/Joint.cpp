/*
 * Manages a joint's life between two bodies, or one body and the world. Setters drop the
 * constraint and flag the world for a sync; tryLink() builds it again once both bodies are in the
 * world. The joint frames are worked out at the first link and reused until a setter clears
 * framesKnown_, so a rebuild keeps the rest pose. After a step, stepDone() either breaks the joint
 * or runs the subclass's afterStep().
 */
#include "platform/physics/Joint.h"

#include <cmath>

#include <btBulletDynamicsCommon.h>
#include <glm/mat3x3.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
namespace {

// A rotation whose Z axis is `z` (Bullet's hinge turns about the frame's Z).
glm::quat frameAlong(glm::vec3 z) {
    // A zero axis cannot be normalised, so X stands in for it.
    if (glm::dot(z, z) < 1e-12f) z = {1, 0, 0};
    z = glm::normalize(z);
    // The helper must not be nearly parallel to z, or the cross product would shrink towards zero.
    const glm::vec3 helper = std::abs(z.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 x = glm::normalize(glm::cross(helper, z));
    const glm::vec3 y = glm::cross(z, x);
    return glm::quat_cast(glm::mat3(x, y, z));
}

}  // namespace

Joint::Joint() = default;

Joint::~Joint() {
    if (world_) world_->removeJoint(*this);
}

void Joint::onEnable() {
    PhysicsWorld* w = engine().find<PhysicsWorld>();
    if (!w) {
        Log::error("Joint on '" + gameObject().name + "' has no physics world to join");
        return;
    }
    w->addJoint(*this);
}

void Joint::onDisable() {
    if (world_) world_->removeJoint(*this);
}

void Joint::setConnectedBody(Rigidbody* b) {
    connected_ = b;
    // Remembers that a body was asked for, so that tryLink() can tell a destroyed body from a
    // joint meant for the world.
    connectionSet_ = b != nullptr;
    framesKnown_ = false;
    relink();
}
void Joint::setAnchor(const glm::vec3& p) {
    anchor_ = p;
    framesKnown_ = false;
    relink();
}
void Joint::setAxis(const glm::vec3& a) {
    axis_ = a;
    framesKnown_ = false;
    relink();
}
void Joint::setConnectedAnchor(const glm::vec3& p) {
    connectedAnchor_ = p;
    framesKnown_ = false;
    relink();
}
void Joint::setAutoConfigureConnectedAnchor(bool on) {
    autoConnected_ = on;
    framesKnown_ = false;
    relink();
}
void Joint::setEnableCollision(bool on) {
    enableCollision_ = on;
    // The frames stay known here: this flag changes only how the constraint is added, not the rest
    // pose.
    relink();
}

void Joint::relink() {
    destroyConstraint();
    if (world_) world_->needsSync_ = true;
}

bool Joint::involves(const Rigidbody& rb) const {
    return linked_ && (body_ == &rb || linkedTo_ == &rb);
}

glm::vec3 Joint::worldAnchor() const {
    return transform().transformPoint(anchor_);
}

glm::vec3 Joint::worldConnectedAnchor() const {
    // Until the first link, an automatic connected anchor has not been computed, so the joint's
    // own anchor stands in.
    if (!framesKnown_ && autoConnected_) return worldAnchor();
    if (Rigidbody* b = connected_.get()) return b->transform().transformPoint(connectedAnchor_);
    return connectedAnchor_;
}

bool Joint::tryLink() {
    if (linked_) return true;
    if (broken_ || !world_) return false;
    Rigidbody* a = getComponent<Rigidbody>();
    // Returning false without marking the joint broken leaves it free to link on a later try.
    if (!a || a->world() != world_ || !a->bodyInWorld_) return false;
    Rigidbody* b = connected_.get();
    if (connectionSet_ && !b) return false;  // the connected body is gone
    if (b && (b->world() != world_ || !b->bodyInWorld_)) return false;
    if (b == a) {
        if (!broken_) Log::error("Joint on '" + gameObject().name + "' is connected to its own body");
        broken_ = true;
        return false;
    }
    const Transform& ta = a->transform();
    if (!framesKnown_) {
        const glm::vec3 anchorWorld = worldAnchor();
        const glm::quat frameWorld = frameAlong(transform().transformDirection(axis_));
        const glm::quat invA = glm::inverse(ta.rotation());
        // Only rotation and translation are undone, so the offset stays in metres whatever the
        // body's scale. A body at (1, 0, 0), unrotated, with its anchor at (1, 2, 0) gives (0, 2,
        // 0).
        framePosA_ = invA * (anchorWorld - ta.position());
        frameRotA_ = invA * frameWorld;
        glm::vec3 target = anchorWorld;
        if (autoConnected_)
            connectedAnchor_ = b ? b->transform().inverseTransformPoint(anchorWorld) : anchorWorld;
        else
            target = b ? b->transform().transformPoint(connectedAnchor_) : connectedAnchor_;
        if (b) {
            const glm::quat invB = glm::inverse(b->transform().rotation());
            framePosB_ = invB * (target - b->transform().position());
            frameRotB_ = invB * frameWorld;
        } else {
            framePosB_ = target;
            frameRotB_ = frameWorld;
        }
        framesKnown_ = true;
    }
    // Bullet measures frames from the centre of mass. Subtracting it at each link, not when the
    // frames are stored, lets a rebuilt body have a different centre: (0, 2, 0) with a centre at
    // (0, 0.5, 0) gives (0, 1.5, 0).
    const btTransform frameA(bt::quat(frameRotA_), bt::vec(framePosA_ - a->builtCom_));
    const btTransform frameB(bt::quat(frameRotB_), bt::vec(b ? framePosB_ - b->builtCom_ : framePosB_));
    btRigidBody& bodyB = b ? *b->bulletBody() : btTypedConstraint::getFixedBody();
    constraint_ = createConstraint(*a->bulletBody(), bodyB, frameA, frameB);
    if (constraint_) {
        // Bullet compares impulses, not forces: 500 N at a 0.02 s step is a threshold of 10. An
        // infinite breakForce keeps Bullet's default.
        if (std::isfinite(breakForce))
            constraint_->setBreakingImpulseThreshold(breakForce * engine().time().fixedDeltaTime);
        // Bullet's flag means "disable collisions between the linked bodies", hence the negation.
        world_->dynamicsWorld()->addConstraint(constraint_.get(), !enableCollision_);
        constraintInWorld_ = true;
    }
    // Reached with a null constraint too, since joints that work by force count as linked.
    body_ = a;
    linkedTo_ = b;
    linked_ = true;
    a->wakeUp();
    if (b) b->wakeUp();
    return true;
}

void Joint::destroyConstraint() {
    if (constraint_) {
        // The world holds a raw pointer, so the constraint must be removed before it is freed.
        if (constraintInWorld_ && world_) world_->dynamicsWorld()->removeConstraint(constraint_.get());
        constraint_.reset();
    }
    constraintInWorld_ = false;
    linked_ = false;
    body_ = nullptr;
    linkedTo_ = nullptr;
}

void Joint::stepDone(float dt) {
    if (!linked_) return;
    // Bullet disables a constraint whose impulse passes the threshold, which is how a break shows
    // up here.
    if (constraint_ && !constraint_->isEnabled()) {
        breakWith(breakForce);
        return;
    }
    afterStep(dt);
}

void Joint::breakWith(float force) {
    if (broken_) return;
    // Set before the callback, so a nested call to breakWith() returns at once.
    broken_ = true;
    destroyConstraint();
    if (onBreak) {
        try {
            onBreak(*this, force);
        } catch (const std::exception& e) {
            Log::error("Joint.onBreak on '" + gameObject().name + "': " + e.what());
        }
    }
    // Destruction comes last because onBreak receives this joint.
    scene().destroy(*this);
}

}  // namespace platform
