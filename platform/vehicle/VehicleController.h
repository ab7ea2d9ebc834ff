#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/vehicle/EngineModel.h"
#include "platform/vehicle/Gearbox.h"
#include "platform/vehicle/VehicleControls.h"
#include "platform/vehicle/VehiclePlayerInput.h"
#include "platform/vehicle/Wheel.h"

namespace platform {

class Rigidbody;
class PhysicsWorld;
class ParticleEmitter;
class RaycastWheels;
class VehicleCameraRig;
struct Collision;

// An impact of the vehicle's body hard enough to report (see minCollisionForce).
struct VehicleImpact {
    float relativeSpeed = 0;               // m/s, the length of the collision's relative velocity
    const Collision* collision = nullptr;  // valid during the call only
    GameObject* other = nullptr;
};

// A wheeled vehicle on Bullet: the Rigidbody on its object is the chassis; the wheels hang from it
// on raycast suspension. Engine, automatic or manual gearbox with reverse, brakes, steering,
// differential lock, top speed, engine start-up delay, exhaust, collision reports, and the
// overturned-car reset. Driven through `controls`, which the player's input fills while
// `playerDriven` (and `canControl`), and any other driver fills itself.
class VehicleController : public Component {
  public:
    VehicleController();
    ~VehicleController() override;

    // ---- Read and written by the game ----
    float speed = 0;  // km/h, whatever the direction (read)
    bool canControl = true;
    bool engineRunning = false;  // (read; KillOrStartEngine changes it)
    float engineTorque = 3000;   // N m at the crank, before the gears
    float brake = 5000;          // N m on each braked wheel at full brake
    float maxspeed = 70;         // km/h
    int currentGear = 0;         // 0 is first
    bool changingGear = false;
    bool reverseGear = false;
    bool automaticGear = true;
    bool diffLock = false;
    float steerInput = 0;  // -1..1, the steering in force
    float gasInput = 0;    // 0..1, the throttle in force (read)
    float brakeInput = 0;  // 0..1 (read)
    float engineRPM = 0;   // (read)
    bool steeringWheelControl = false;
    bool useAccelerometerForSteer = false;
    // Seconds spent overturned; not cleared while upright, so they add up over a run.
    float resetTime = 0;

    // Stops a running engine at once; starts a stopped one after engineStartDelay; does nothing
    // while it is starting.
    void KillOrStartEngine();
    bool engineStarting() const { return startTimer_ > 0; }

    // ---- Set-up ----
    float engineStartDelay = 1.2f;  // s
    float maxReverseSpeed = 20;     // km/h
    // Drive torque fades to nothing over this many km/h below the top speed.
    float governorBand = 2;
    float driveEfficiency = 0.85f;
    float maxSteerAngle = 32;        // degrees at a standstill
    float highSpeedSteerAngle = 12;  // degrees at highSpeed and above
    float highSpeed = 60;            // km/h
    float steerSpeed = 3;            // steering travel per second (full lock is 1)
    float handbrakeTorque = 15000;   // N m on each handbrake wheel
    // Impacts of at least this relative speed (m/s) are reported to onImpact.
    float minCollisionForce = 3;
    // Overturn reset: roll or pitch beyond this (degrees) below overturnMaxSpeed (km/h) for
    // overturnResetDelay seconds in all.
    float overturnAngle = 60;
    float overturnMaxSpeed = 5;
    float overturnResetDelay = 6;
    // The ground collider friction at which the wheels get a ground stiffness of 1.
    float referenceFriction = 0.6f;
    float rollingResistance = 0.015f;
    // Exhaust smoke (exhaust[0]) particles per second at idle and at full throttle.
    float smokeIdleRate = 6;
    float smokeFullRate = 40;

    EngineModel engineModel;
    Gearbox gearbox;
    std::vector<Wheel> wheels;
    // Entry 0 is the exhaust smoke, which the controller drives; entries 1 and up are mud sprays,
    // driven by exhaustUpdate's listeners. All are switched off while the engine is off.
    std::vector<Ref<ParticleEmitter>> exhaust;
    Ref<VehicleCameraRig> cameraRig;

    VehiclePlayerInput playerInput;
    bool playerDriven = true;
    VehicleControls controls;
    // The controls the last step drove with, their taps included (read).
    VehicleControls lastStep;

    // ---- Hooks ----
    // Every physics step, for every wheel on the ground, after its friction stiffness was set
    // from the ground and before the wheel uses it.
    Event<Wheel&> beforeWheelsStep;
    // The collision hook: body contacts whose relative speed reaches minCollisionForce.
    Event<const VehicleImpact&> onImpact;
    // Each frame while the engine runs, after the smoke was updated (the mud sprays' rule).
    Event<VehicleController&> exhaustUpdate;
    // Where an overturned car is put back (upright, facing the world's forward); by default where
    // it lies, a little above. onOverturnReset follows each reset.
    std::function<glm::vec3(VehicleController&)> overturnResetPosition;
    Event<VehicleController&> onOverturnReset;
    Event<> engineStarted;
    Event<> engineStopped;
    // The game's drivetrain switches: given each step's controls that carry taps, before they
    // drive. The taps are spent after it, whether it is set or not.
    std::function<void(const VehicleControls&)> drivetrain;
    // The controls a physics step drives with, once settled, whoever filled them; and the crane's
    // controls each time the crane reads them. Listeners may read or replace them (replays).
    Event<VehicleControls&> controlsTaken;
    Event<CraneControls&> craneControlsTaken;

    // ---- Queries ----
    Rigidbody* rigidbody() const;
    // The wheels' Bullet side once the body is in a physics world.
    RaycastWheels* raycastWheels() const { return wheelsBt_.get(); }
    // The body's velocity (m/s) as the last step moved it.
    glm::vec3 velocity() const;
    // Signed speed along the body's forward axis, m/s.
    float forwardSpeed() const;
    int groundedWheels() const;
    // The overall ratio in use.
    float gearRatio() const { return gearbox.ratio(currentGear, reverseGear); }
    // Bodies the wheels' rays pass through (a trailer hitched behind).
    void ignoreBody(Rigidbody& body);
    // Puts the car upright at `position` facing the world's forward, at rest.
    void placeUpright(const glm::vec3& position);

    void onEnable() override;
    void onDisable() override;
    void onStart() override;
    void onFixedStep() override;
    void onFrame() override;
    void onCollisionEnter(const Collision& c) override;

  private:
    bool attach();
    void detach();
    void drive(float dt);
    void readControls(float dt);
    void takeTaps();
    void updateEngineStart(float dt);
    void updateSpeed();
    void checkOverturned(float dt);
    void updateExhaust();
    void placeWheelModels();

    Ref<Rigidbody> body_;
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<RaycastWheels> wheelsBt_;
    bool actionInWorld_ = false;
    size_t builtWheels_ = 0;
    float startTimer_ = 0;
    std::vector<Ref<Rigidbody>> ignoredRefs_;
};

}  // namespace platform
