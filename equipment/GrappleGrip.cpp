#include "equipment/GrappleGrip.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/math/Angles.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace loghaul {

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
        if (now > tightest_ + releaseOpening) release();
        return;
    }
    if (!closing || now >= regripBelow_) return;
    const std::vector<platform::Rigidbody*> top = touching(*jawTop);
    if (top.empty()) return;
    for (platform::Rigidbody* body : touching(*jawBottom))
        if (std::find(top.begin(), top.end(), body) != top.end()) {
            grip(*body);
            return;
        }
}

void GrappleGrip::onDisable() {
    release();
}

void GrappleGrip::grip(platform::Rigidbody& body) {
    ensureHolder();
    auto& joint = body.gameObject().addComponent<platform::FixedJoint>();
    // Where it is now, against the holder: the log keeps the place it was gripped in.
    joint.setAnchor(body.transform().inverseTransformPoint(holder->transform().position()));
    joint.setConnectedBody(holder.get());
    held_ = &body;
    joint_ = &joint;
    tightest_ = opening();
    regripBelow_ = std::numeric_limits<float>::infinity();
}

void GrappleGrip::release() {
    if (platform::FixedJoint* j = joint_.get()) {
        // Out of the world at once; the component itself goes at the end of the frame.
        j->setEnabled(false);
        scene().destroy(*j);
    }
    if (held_ || joint_) regripBelow_ = opening() - releaseOpening;
    held_.reset();
    joint_.reset();
}

std::vector<platform::Rigidbody*> GrappleGrip::touching(platform::GameObject& jaw) const {
    std::vector<platform::Rigidbody*> out;
    auto* physics = engine().find<platform::PhysicsWorld>();
    if (!physics) return out;
    for (platform::Collider* c : jaw.getComponentsInChildren<platform::Collider>()) {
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
            if (!rb || rb->isKinematic() || !rb->gameObject().compareTag(cargoTag)) continue;
            if (std::find(out.begin(), out.end(), rb) == out.end()) out.push_back(rb);
        }
    }
    return out;
}

}  // namespace loghaul
