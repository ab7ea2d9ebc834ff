/*
 * Keeps a towed body's raycast wheels registered with the physics world and feeds them the
 * tractor's brakes. Each fixed step, attach() checks the rigidbody and rebuilds the wheels if the
 * body, world or wheel count has changed; onFixedStep() then sets torques and settings for the
 * coming physics step. The wheels write their state back during it, and onFrame() poses the models
 * from that. detach() undoes the registration and is shared by disabling, destruction and a failed
 * attach().
 */
#include "platform/vehicle/Trailer.h"

#include <algorithm>

#include <BulletDynamics/Dynamics/btDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/math/Angles.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/RaycastWheels.h"
#include "platform/vehicle/TrailerHitch.h"
#include "platform/vehicle/VehicleController.h"

namespace platform {

Trailer::Trailer() = default;

Trailer::~Trailer() {
    detach();
}

Rigidbody* Trailer::rigidbody() const {
    return getComponent<Rigidbody>();
}

TrailerHitch* Trailer::hitch() const {
    return getComponent<TrailerHitch>();
}

int Trailer::groundedWheels() const {
    return static_cast<int>(
        std::count_if(wheels.begin(), wheels.end(), [](const Wheel& w) { return w.isGrounded; }));
}

TrailerHitch& Trailer::hitchTo(VehicleController& tractor, const glm::vec3& coupling) {
    tractor_ = tractor;
    TrailerHitch* h = hitch();
    if (!h) h = &gameObject().addComponent<TrailerHitch>();
    h->setAnchor(coupling);
    h->setEnableCollision(false);
    h->setConnectedBody(tractor.rigidbody());
    // Covers the tractor's rays only; the trailer's own are told to skip the tractor in attach().
    if (Rigidbody* mine = rigidbody()) tractor.ignoreBody(*mine);
    return *h;
}

void Trailer::unhitch() {
    if (TrailerHitch* h = hitch()) scene().destroy(*h);
    tractor_.reset();
}

void Trailer::onDisable() {
    detach();
}

bool Trailer::attach() {
    Rigidbody* rb = rigidbody();
    if (!rb || !rb->inWorld() || !rb->bulletBody() || !rb->world()) {
        detach();
        return false;
    }
    if (!neverSleepSet_) {
        rb->setNeverSleeps(true);
        neverSleepSet_ = true;
    }
    // RaycastWheels is tied to one body, one world and a fixed wheel count, so a change in any of
    // them needs a new one.
    if (!wheelsBt_ || builtWheels_ != wheels.size() || world_ != rb->world() ||
        wheelsBt_->getRigidBody() != rb->bulletBody()) {
        detach();
        world_ = rb->world();
        wheelsBt_ = std::make_unique<RaycastWheels>(rb->bulletBody(), world_->dynamicsWorld(), wheels);
        builtWheels_ = wheels.size();
        // Grip relative to the reference: a collider friction of 0.3 against 0.6 gives 0.5. No
        // collider or no reference counts as ordinary ground.
        wheelsBt_->groundStiffness = [this](const Collider* c) {
            if (!c || referenceFriction <= 0) return 1.0f;
            return std::clamp(c->friction / referenceFriction, 0.0f, 4.0f);
        };
        wheelsBt_->beforeWheelStep = [this](Wheel& w) {
            // The tractor's hook runs first, so the trailer's own handlers see and can adjust its
            // result.
            if (VehicleController* t = tractor_.get()) t->beforeWheelsStep.raise(w);
            beforeWheelsStep.raise(w);
        };
        wheelsBt_->resetSuspension();
    }
    // Refilled every step, so a tractor whose body was replaced or that was unhitched does not
    // stay ignored.
    wheelsBt_->clearIgnored();
    if (VehicleController* t = tractor_.get())
        if (Rigidbody* trb = t->rigidbody(); trb && trb->bulletBody()) wheelsBt_->ignore(trb->bulletBody());
    if (!actionInWorld_) {
        world_->dynamicsWorld()->addAction(wheelsBt_.get());
        actionInWorld_ = true;
    }
    return true;
}

void Trailer::detach() {
    // The world holds a raw pointer to the action, so it has to be removed before the wheels are
    // destroyed.
    if (wheelsBt_ && actionInWorld_ && world_) world_->dynamicsWorld()->removeAction(wheelsBt_.get());
    actionInWorld_ = false;
    wheelsBt_.reset();
    builtWheels_ = 0;
    world_ = nullptr;
}

void Trailer::onFixedStep() {
    if (!attach()) return;
    float brakeTorque = 0;
    bool handbrake = false;
    // Without a tractor both brakes stay off and the trailer rolls freely.
    if (VehicleController* t = tractor_.get()) {
        brakeTorque = t->brake * t->brakeInput * brakeShare;
        handbrake = t->controls.handbrake;
    }
    for (Wheel& w : wheels) {
        w.driveTorque = 0;
        w.steerAngle = 0;
        w.brakeTorque = (w.braked ? brakeTorque : 0) + (w.handbrake && handbrake ? handbrakeTorque : 0);
    }
    wheelsBt_->diffLock = false;
    wheelsBt_->rollingResistance = rollingResistance;
    // Runs every step, after attach(), so changes to the wheels or the centre of mass reach Bullet
    // before it simulates.
    wheelsBt_->syncSetup(rigidbody()->centerOfMass());
}

void Trailer::onFrame() {
    const Transform& t = transform();
    const glm::vec3 down = -t.up();
    for (const Wheel& w : wheels) {
        if (!w.model) continue;
        // Until a physics step has written a length, the model hangs at the rest length.
        const float length = w.suspensionLength > 0 ? w.suspensionLength : w.suspensionRestLength;
        const glm::vec3 centre = t.transformPoint(w.connectionPoint) + down * length;
        w.model->transform().setPositionAndRotation(
            centre, t.rotation() * angles::angleAxis(w.rotation, angles::kRight));
    }
}

}  // namespace platform
