/*
 * Turns a driver's controls into torques and steering angles on the wheels, which a RaycastWheels
 * action registered with the Bullet world then works with. Each fixed step first makes sure that
 * action exists and fits the current body and wheel list, then settles the controls, steps the
 * gearbox and writes the wheels. Each rendered frame handles the engine's start delay, the
 * overturn reset, the exhaust and the wheel models. The action holds on to the body and the world,
 * so it has to be removed before either is swapped.
 */
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include <BulletDynamics/Dynamics/btDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/graphics/ParticleEmitter.h"
#include "platform/math/Angles.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/RaycastWheels.h"

namespace platform {

namespace {
constexpr float kRadPerSecToRPM = 60.0f / 6.2831853f;

float moveTowards(float from, float to, float maxStep) {
    if (std::fabs(to - from) <= maxStep) return to;
    return from + (to > from ? maxStep : -maxStep);
}
}  // namespace

// Defined here because the header only forward-declares RaycastWheels, and the unique_ptr member
// needs the full type.
VehicleController::VehicleController() = default;

VehicleController::~VehicleController() {
    detach();
}

Rigidbody* VehicleController::rigidbody() const {
    return body_ ? body_.get() : getComponent<Rigidbody>();
}

void VehicleController::KillOrStartEngine() {
    if (engineStarting()) return;
    if (engineRunning) {
        engineRunning = false;
        engineRPM = 0;
        engineStopped.raise();
        return;
    }
    if (engineStartDelay <= 0) {
        engineRunning = true;
        engineStarted.raise();
        return;
    }
    // engineRunning stays false until updateEngineStart() has counted this down in rendered
    // frames.
    startTimer_ = engineStartDelay;
}

void VehicleController::updateEngineStart(float dt) {
    if (startTimer_ <= 0) return;
    startTimer_ -= dt;
    if (startTimer_ > 0) return;
    // Zeroed before the event goes out, so listeners already see engineStarting() as false.
    startTimer_ = 0;
    engineRunning = true;
    engineStarted.raise();
}

void VehicleController::ignoreBody(Rigidbody& body) {
    for (auto& r : ignoredRefs_)
        if (r.get() == &body) return;
    // The reference is kept even when no wheels exist yet; attach() hands the list to the wheels
    // on each successful call, so it survives a rebuild.
    ignoredRefs_.emplace_back(body);
    if (wheelsBt_ && body.bulletBody()) wheelsBt_->ignore(body.bulletBody());
}

glm::vec3 VehicleController::velocity() const {
    Rigidbody* rb = rigidbody();
    if (!rb) return glm::vec3(0);
    if (wheelsBt_ && actionInWorld_ && !rb->isKinematic()) return wheelsBt_->movedVelocity();
    return rb->velocity();
}

float VehicleController::forwardSpeed() const {
    return glm::dot(velocity(), transform().forward());
}

int VehicleController::groundedWheels() const {
    return static_cast<int>(
        std::count_if(wheels.begin(), wheels.end(), [](const Wheel& w) { return w.isGrounded; }));
}

void VehicleController::onEnable() {
    attach();
}

void VehicleController::onDisable() {
    detach();
}

void VehicleController::onStart() {
    if (Rigidbody* rb = rigidbody()) {
        body_ = rb;
        // A parked truck must still answer its throttle.
        rb->setNeverSleeps(true);
    } else {
        Log::error("VehicleController on '" + gameObject().name + "' has no Rigidbody to drive");
    }
    if (!engine().find<PhysicsWorld>())
        Log::error("VehicleController on '" + gameObject().name + "': no PhysicsWorld");
}

// Runs on enable and again every fixed step, so a body that enters the world late or is rebuilt
// gets picked up without further calls. Returns false, with everything torn down, while there is
// no body in a world.
bool VehicleController::attach() {
    Rigidbody* rb = rigidbody();
    if (!rb || !rb->inWorld() || !rb->bulletBody() || !rb->world()) {
        detach();
        return false;
    }
    if (world_ && world_ != rb->world()) detach();
    world_ = rb->world();
    // Adding or removing wheels changes the count and forces a rebuild; replacing a wheel in place
    // does not.
    if (!wheelsBt_ || builtWheels_ != wheels.size() || wheelsBt_->getRigidBody() != rb->bulletBody()) {
        detach();
        // detach() has just cleared world_, so it is set again before use.
        world_ = rb->world();
        wheelsBt_ = std::make_unique<RaycastWheels>(rb->bulletBody(), world_->dynamicsWorld(), wheels);
        builtWheels_ = wheels.size();
        wheelsBt_->groundStiffness = [this](const Collider* c) {
            // Friction 0.9 against a reference of 0.6 gives 1.5; the cap of 4 is reached at
            // friction 2.4. The reference is read on each call, so changing it needs no rebuild.
            if (!c || referenceFriction <= 0) return 1.0f;
            return std::clamp(c->friction / referenceFriction, 0.0f, 4.0f);
        };
        wheelsBt_->beforeWheelStep = [this](Wheel& w) { beforeWheelsStep.raise(w); };
        wheelsBt_->resetSuspension();
    }
    wheelsBt_->clearIgnored();
    // Dead references must go first, since the loop below dereferences each one unchecked.
    std::erase_if(ignoredRefs_, [](const Ref<Rigidbody>& r) { return !r; });
    for (auto& r : ignoredRefs_)
        if (r->bulletBody()) wheelsBt_->ignore(r->bulletBody());
    if (!actionInWorld_) {
        world_->dynamicsWorld()->addAction(wheelsBt_.get());
        actionInWorld_ = true;
    }
    return true;
}

void VehicleController::detach() {
    // Bullet keeps a raw pointer to the action, so it is taken out of the world before the wheels
    // are destroyed.
    if (wheelsBt_ && actionInWorld_ && world_) world_->dynamicsWorld()->removeAction(wheelsBt_.get());
    actionInWorld_ = false;
    wheelsBt_.reset();
    builtWheels_ = 0;
    world_ = nullptr;
}

void VehicleController::updateSpeed() {
    speed = glm::length(velocity()) * 3.6f;
}

void VehicleController::onFixedStep() {
    const float dt = engine().time().fixedDeltaTime;
    if (!attach()) {
        updateSpeed();
        return;
    }
    drive(dt);
}

void VehicleController::readControls(float dt) {
    if (!playerDriven) return;
    // The read below replaces the whole struct, so a pending shift and the taps are saved from it
    // here.
    const VehicleControls left = controls;
    if (canControl) {
        controls = playerInput.read(dt, steerInput, steeringWheelControl, useAccelerometerForSteer);
        if (controls.shift == 0) controls.shift = left.shift;
    } else {
        controls = VehicleControls{};
        controls.handbrake = true;
    }
    // Taps another driver left here outlast the player's pedals.
    controls.taps = left.taps;
}

void VehicleController::takeTaps() {
    DrivetrainTaps& t = controls.taps;
    const DrivetrainTaps& p = playerInput.taps;
    // Exclusive or: a tap from each source on the same switch within one step cancels out, as
    // pressing it twice would.
    t.gearSelector = t.gearSelector != p.gearSelector;
    t.lowGear = t.lowGear != p.lowGear;
    t.diffLock = t.diffLock != p.diffLock;
    playerInput.taps = {};
    // The settled controls of this step, taps included, whoever filled them; a replay reads or
    // replaces them here.
    controlsTaken.raise(controls);
    lastStep = controls;
    // Called before drive() reads the gear, so a switch thrown here already counts in this step.
    if (controls.taps.any() && drivetrain) drivetrain(controls);
    controls.taps = {};
}

void VehicleController::drive(float dt) {
    updateSpeed();
    readControls(dt);
    takeTaps();
    // Clamped here because other drivers and controlsTaken listeners can write values out of
    // range.
    gasInput = std::clamp(controls.throttle, 0.0f, 1.0f);
    brakeInput = std::clamp(controls.brake, 0.0f, 1.0f);
    // At steerSpeed 3 and a step of 0.02 s the steering moves 0.06 per step, so centre to full
    // lock takes 17 steps.
    steerInput = moveTowards(steerInput, std::clamp(controls.steer, -1.0f, 1.0f), steerSpeed * dt);

    // Engine speed from the driven wheels, through the gear in use.
    float spin = 0;
    int driven = 0;
    for (const Wheel& w : wheels)
        if (w.driven) {
            spin += std::fabs(w.angularVelocity);
            ++driven;
        }
    // Mean of the driven wheels' absolute spin, so reverse also gives a positive engine speed; 10
    // rad/s is about 95.5 rpm.
    const float wheelRPM = driven ? spin / static_cast<float>(driven) * kRadPerSecToRPM : 0;
    Gearbox::Input gin;
    gin.dt = dt;
    gin.engineRPM = wheelRPM * gearRatio();
    gin.automatic = automaticGear;
    gin.reverse = reverseGear;
    gin.request = controls.shift;
    controls.shift = 0;
    gearbox.step(currentGear, changingGear, gin);
    // The ratio is fetched again because the gearbox step above may have changed the gear.
    engineRPM = engineRunning ? engineModel.rpmFor(wheelRPM, gearRatio()) : 0;

    float total = 0;
    if (engineRunning && !changingGear && gasInput > 0) {
        const float dir = reverseGear ? -1.0f : 1.0f;
        const float limit = reverseGear ? maxReverseSpeed : maxspeed;
        const float along = forwardSpeed() * 3.6f * dir;
        // With a limit of 70 and a band of 2, torque is full up to 68 km/h, half at 69 and gone at
        // 70. Rolling against the selected direction makes `along` negative, which leaves full
        // torque.
        const float governor = governorBand > 0 ? std::clamp((limit - along) / governorBand, 0.0f, 1.0f)
                                                : (along < limit ? 1.0f : 0.0f);
        total = dir * engineTorque * engineModel.torqueShare(engineRPM) * gearRatio() * driveEfficiency *
                gasInput * governor;
    }
    const float lockShare = highSpeed > 0 ? std::clamp(speed / highSpeed, 0.0f, 1.0f) : 1.0f;
    // At 30 km/h, with highSpeed 60 and angles of 32 and 12 degrees, the lock is 32 - 20 * 0.5 =
    // 22 degrees.
    const float lock = maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * lockShare;
    for (Wheel& w : wheels) {
        w.driveTorque = w.driven && driven ? total / static_cast<float>(driven) : 0;
        // Foot brake and handbrake add up on a wheel that has both: 5000 + 15000 at full brake.
        w.brakeTorque =
            (w.braked ? brake * brakeInput : 0) + (w.handbrake && controls.handbrake ? handbrakeTorque : 0);
        w.steerAngle = w.steered ? steerInput * lock : 0;
    }
    wheelsBt_->diffLock = diffLock;
    wheelsBt_->rollingResistance = rollingResistance;
    wheelsBt_->syncSetup(rigidbody()->centerOfMass());
}

void VehicleController::onFrame() {
    const float dt = engine().time().deltaTime;
    updateEngineStart(dt);
    updateSpeed();
    checkOverturned(dt);
    updateExhaust();
    placeWheelModels();
}

void VehicleController::checkOverturned(float dt) {
    if (!canControl) return;
    Rigidbody* rb = rigidbody();
    if (speed >= overturnMaxSpeed || (rb && rb->isKinematic())) return;
    const glm::vec3 e = transform().eulerAngles();
    // Angles are compared on a 0 to 360 scale, so a tilt of -70 reads as 290 and lies between the
    // bounds of 60 and 300.
    auto beyond = [&](float a) { return a > overturnAngle && a < 360 - overturnAngle; };
    bool reset = false;
    for (float a : {e.z, e.x}) {
        if (!beyond(a)) continue;
        resetTime += dt;
        if (resetTime > overturnResetDelay) reset = true;
        if (reset) break;
    }
    if (!reset) return;
    const glm::vec3 at =
        overturnResetPosition ? overturnResetPosition(*this) : transform().position() + glm::vec3(0, 1.5f, 0);
    placeUpright(at);
    // Cleared before the event, so listeners see the car already placed and the count started
    // afresh.
    resetTime = 0;
    onOverturnReset.raise(*this);
}

void VehicleController::placeUpright(const glm::vec3& position) {
    transform().setPositionAndRotation(position, glm::quat(1, 0, 0, 0));
    if (Rigidbody* rb = rigidbody()) {
        rb->setVelocity(glm::vec3(0));
        rb->setAngularVelocity(glm::vec3(0));
    }
    // Leftover wheel spin would otherwise feed the engine speed of the next step.
    for (Wheel& w : wheels) {
        w.angularVelocity = 0;
        w.forwardSlip = 0;
        w.sidewaysSlip = 0;
    }
    if (wheelsBt_) wheelsBt_->resetSuspension();
}

void VehicleController::updateExhaust() {
    if (!engineRunning) {
        for (auto& e : exhaust)
            if (e && e->isPlaying()) e->stop();
        return;
    }
    if (!exhaust.empty() && exhaust[0]) {
        ParticleEmitter& smoke = *exhaust[0];
        if (!smoke.isPlaying()) smoke.play();
        // Linear in the throttle: rates of 6 and 40 give 23 at half throttle.
        smoke.emissionRate = smokeIdleRate + (smokeFullRate - smokeIdleRate) * gasInput;
    }
    exhaustUpdate.raise(*this);
}

void VehicleController::placeWheelModels() {
    const Transform& t = transform();
    const glm::vec3 down = -t.up();
    for (const Wheel& w : wheels) {
        if (!w.model) continue;
        // A length of 0 or less falls back to the rest length, so the models do not sit up at
        // their connection points.
        const float length = w.suspensionLength > 0 ? w.suspensionLength : w.suspensionRestLength;
        const glm::vec3 centre = t.transformPoint(w.connectionPoint) + down * length;
        // The roll is applied first and the steering after it, so the axle the wheel rolls about
        // turns with the steering.
        const glm::quat turn =
            angles::angleAxis(w.steerAngle, angles::kUp) * angles::angleAxis(w.rotation, angles::kRight);
        w.model->transform().setPositionAndRotation(centre, t.rotation() * turn);
    }
}

void VehicleController::onCollisionEnter(const Collision& c) {
    if (c.contactCount < 1) return;
    // The full relative velocity counts, not just the part along the contact normal, so a fast
    // scrape is reported too.
    const float rel = glm::length(c.relativeVelocity);
    if (rel < minCollisionForce) return;
    VehicleImpact impact;
    impact.relativeSpeed = rel;
    impact.collision = &c;
    impact.other = c.gameObject;
    onImpact.raise(impact);
}

}  // namespace platform
