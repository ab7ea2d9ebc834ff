#include "equipment/GrappleGrip.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/math/Angles.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace loghaul {

namespace {

bool contains(const std::vector<platform::Rigidbody*>& bodies, const platform::Rigidbody* body) {
    return std::find(bodies.begin(), bodies.end(), body) != bodies.end();
}

}  // namespace

float GrappleGrip::opening() const {
    if (!jawTop || !jawBottom) return 0;
    return platform::angles::angleBetween(jawTop->transform().up(), jawBottom->transform().up());
}

void GrappleGrip::ensureHolder() {
    if (holder) return;
    platform::GameObject& o = scene().create("GrappleHolder", &transform());
    o.layer = gameObject().layer;
    auto& rb = o.addComponent<platform::Rigidbody>();
    rb.setKinematic(true);
    rb.setUseGravity(false);
    holder = &rb;
}

void GrappleGrip::onFixedStep() {
    if (!jawTop || !jawBottom || !engine().find<platform::PhysicsWorld>()) return;
    const float now = opening();
    const bool closing = now < lastOpening_ - 0.01f;  // not just rounding
    lastOpening_ = now;
    if (held_ || joint_) {
        if (!held_ || !joint_ || !held_->gameObject().activeInHierarchy()) {
            release();
            return;
        }
        tightest_ = std::min(tightest_, now);
        if (now > tightest_ + releaseOpening) {
            release();
            return;
        }
        carry(*held_);
        return;
    }
    if (jawsOff_) {
        // The jaws are solid again once clear of what they let go (it may still sit between them).
        releasedFor_ += engine().time().fixedDeltaTime;
        platform::Rigidbody* let = released_.get();
        if (!let || releasedFor_ > jawReturnTimeout ||
            (!contains(touching(*jawTop), let) && !contains(touching(*jawBottom), let)))
            setJawsSolid(true);
    }
    if (!closing || now >= regripBelow_) return;
    const std::vector<platform::Rigidbody*> top = touching(*jawTop);
    if (top.empty()) return;
    for (platform::Rigidbody* body : touching(*jawBottom))
        if (contains(top, body)) {
            grip(*body);
            return;
        }
}

void GrappleGrip::onDisable() {
    release();
    setJawsSolid(true);
}

void GrappleGrip::grip(platform::Rigidbody& body) {
    ensureHolder();
    auto& joint = body.gameObject().addComponent<platform::FixedJoint>();
    // Where it is now, against the holder: the log keeps the place it was gripped in.
    joint.setAnchor(body.transform().inverseTransformPoint(holder->transform().position()));
    joint.setConnectedBody(holder.get());
    held_ = &body;
    joint_ = &joint;
    holderAt_ = holder->transform().position();
    holderTurn_ = holder->transform().rotation();
    tightest_ = opening();
    regripBelow_ = std::numeric_limits<float>::infinity();
    // The jaws closing on round the log would push it out against the hold: while it is held
    // the hold is what carries it, and the jaws pass through it.
    setJawsSolid(false);
}

void GrappleGrip::carry(platform::Rigidbody& body) {
    // The holder jumped to where the grapple is now; give the log the velocity of that move, so
    // that the step brings it along and the joint only mends what is left (a boom starts at its
    // full speed at once, which a joint alone follows with a lag).
    const platform::Transform& h = holder->transform();
    const float dt = engine().time().fixedDeltaTime;
    const glm::vec3 p = h.position();
    const glm::quat q = h.rotation();
    if (dt > 0) {
        const glm::vec3 v = (p - holderAt_) / dt;
        glm::quat turn = q * glm::inverse(holderTurn_);
        if (turn.w < 0) turn = -turn;
        const float angle = 2 * std::acos(std::min(turn.w, 1.0f));
        const glm::vec3 axis = glm::vec3(turn.x, turn.y, turn.z);
        const float s = glm::length(axis);
        const glm::vec3 w = s > 1e-6f ? axis / s * (angle / dt) : glm::vec3(0);
        body.setVelocity(v + glm::cross(w, body.worldCenterOfMass() - p));
        body.setAngularVelocity(w);
    }
    holderAt_ = p;
    holderTurn_ = q;
}

void GrappleGrip::release() {
    if (platform::FixedJoint* j = joint_.get()) {
        // Out of the world at once; the component itself goes at the end of the frame.
        j->setEnabled(false);
        scene().destroy(*j);
    }
    if (held_ || joint_) regripBelow_ = opening() - releaseOpening;
    released_ = held_;
    releasedFor_ = 0;
    held_.reset();
    joint_.reset();
}

void GrappleGrip::setJawsSolid(bool solid) {
    jawsOff_ = !solid;
    if (solid) released_.reset();
    for (platform::GameObject* jaw : {jawTop.get(), jawBottom.get()}) {
        if (!jaw) continue;
        for (platform::Collider* c : jaw->getComponentsInChildren<platform::Collider>(true))
            if (!c->isTrigger()) c->setEnabled(solid);
    }
}

std::vector<platform::Rigidbody*> GrappleGrip::touching(platform::GameObject& jaw) const {
    std::vector<platform::Rigidbody*> out;
    auto* physics = engine().find<platform::PhysicsWorld>();
    if (!physics) return out;
    for (platform::Collider* c : jaw.getComponentsInChildren<platform::Collider>(true)) {
        if (c->isTrigger()) continue;
        const platform::Transform& t = c->transform();
        glm::vec3 centre, half;
        glm::quat rotation(1, 0, 0, 0);
        if (auto* box = dynamic_cast<platform::BoxCollider*>(c)) {
            centre = t.transformPoint(box->center());
            half = glm::abs(box->size() * t.lossyScale()) * 0.5f;
            rotation = t.rotation();
        } else {
            const platform::Bounds b = c->bounds();
            centre = b.center();
            half = b.size() * 0.5f;
        }
        half += glm::vec3(touchMargin);
        for (platform::Collider* other :
             physics->overlapBox(centre, half, rotation, cargoMask, platform::QueryTriggers::Ignore)) {
            platform::Rigidbody* rb = other->attachedRigidbody();
            if (!rb || rb->isKinematic() || !rb->gameObject().compareTag(cargoTag) || contains(out, rb))
                continue;
            out.push_back(rb);
        }
    }
    return out;
}

}  // namespace loghaul
