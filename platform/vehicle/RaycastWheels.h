#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <glm/vec3.hpp>

#include "platform/vehicle/Wheel.h"

class btDynamicsWorld;
class btCollisionObject;

namespace platform {

class Collider;

// The wheels of one body on Bullet: the raycast suspension of btRaycastVehicle, with our own tyre
// model in place of its friction: per-wheel forward and sideways friction curves limiting the
// contact impulses inside a friction ellipse, wheel spin and slip, open or locked differentials,
// rolling resistance and brakes. The owner sets each wheel's driveTorque, brakeTorque and
// steerAngle before the physics step; the state fields are written back during it.
class RaycastWheels : public btRaycastVehicle {
  public:
    RaycastWheels(btRigidBody* chassis, btDynamicsWorld* world, std::vector<Wheel>& wheels);
    ~RaycastWheels() override;

    // Copies the wheels' set-up into Bullet (connection points relative to the body's centre of
    // mass, given in the object's local space).
    void syncSetup(const glm::vec3& centerOfMassLocal);
    // Bodies the wheels' rays pass through (the vehicle's own trailer, its cargo bed).
    void ignore(const btCollisionObject* object);
    void clearIgnored();

    // Ground stiffness for a collider (the ground's grip, 1 on ordinary ground).
    std::function<float(const Collider*)> groundStiffness;
    // Called for every grounded wheel after its ground stiffness was set, before it is used.
    std::function<void(Wheel&)> beforeWheelStep;
    bool diffLock = false;
    // Share of the load resisting rolling (N per N).
    float rollingResistance = 0.015f;

    int groundedCount() const { return grounded_; }
    // The body's velocity as the step moved it, before the wheels' impulses of that step (which
    // Bullet applies after moving the bodies, so the body's own velocity reads their push).
    const glm::vec3& movedVelocity() const { return movedVelocity_; }

    void updateAction(btCollisionWorld* world, btScalar step) override;
    void updateFriction(btScalar timeStep) override;

  private:
    class Raycaster;
    struct Contact;
    RaycastWheels(btRigidBody* chassis, std::vector<Wheel>& wheels, std::unique_ptr<Raycaster> raycaster);
    void spinFreely(Wheel& w, float dt);
    // The spin shown on wheel i's model.
    float modelSpin(int i) const;
    void distributeDrive(std::vector<Contact>& cs, float dt);

    std::unique_ptr<Raycaster> raycaster_;
    std::vector<Wheel>& wheels_;
    int grounded_ = 0;
    glm::vec3 movedVelocity_{0};
};

}  // namespace platform
