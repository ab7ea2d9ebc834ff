#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "platform/core/Object.h"
#include "platform/vehicle/WheelFrictionCurve.h"

namespace platform {

class Collider;
class GameObject;

// One wheel of a vehicle or trailer: how it hangs and grips (set-up), and what it did in the last
// physics step (state). The friction curves' stiffness is set from the ground every physics step,
// then the vehicle's beforeWheelsStep hook may change it before the wheel uses it.
struct Wheel {
    // ---- Set-up ----
    std::string name;
    // Top of the suspension (where the wheel's centre sits at full compression), in the vehicle
    // object's local space. The wheel hangs straight down from it.
    glm::vec3 connectionPoint{0};
    float radius = 0.55f;
    float suspensionRestLength = 0.45f;
    float suspensionTravel = 0.3f;  // metres either way of the rest length
    float suspensionStiffness = 20;
    float dampingCompression = 2.3f;
    float dampingRelaxation = 3.0f;
    float maxSuspensionForce = 1e5f;  // N
    // 0 applies the sideways force at the height of the centre of mass (no roll), 1 at the ground.
    float rollInfluence = 0.1f;
    float mass = 150;  // kg; its spin inertia is that of a disc
    // Friction coefficient at the curves' value 1.
    float frictionCoefficient = 1.2f;
    bool steered = false;
    bool driven = true;
    bool braked = true;
    bool handbrake = false;
    // Wheels of one axle share a number; the differential sits between them.
    int axle = 0;
    // An extra axle's wheel (the trailing axles of a multi-axle truck): with the differential locked
    // each extra pair turns together, apart from the main wheels.
    bool extra = false;
    WheelFrictionCurve forwardFriction{0.4f, 1.0f, 2.0f, 0.75f, 1.0f};
    WheelFrictionCurve sidewaysFriction{0.3f, 1.0f, 1.5f, 0.7f, 1.0f};
    // The visible tyre, placed on the wheel after every step.
    Ref<GameObject> model;

    // ---- State, from the last physics step ----
    bool isGrounded = false;
    glm::vec3 contactPoint{0};
    glm::vec3 contactNormal{0, 1, 0};
    Collider* groundCollider = nullptr;  // valid during the step that found it
    float suspensionLength = 0;
    float suspensionForce = 0;  // N
    float forwardSlip = 0;      // m/s the tyre slides along its heading
    float sidewaysSlip = 0;     // m/s it slides across
    float angularVelocity = 0;  // rad/s, positive rolling forward
    float rotation = 0;         // degrees turned about the axle, for the model
    float steerAngle = 0;       // degrees, positive to the right
    float driveTorque = 0;      // N m asked of the ground this step (negative: backward)
    float brakeTorque = 0;      // N m
    float rpm() const { return angularVelocity * 60.0f / 6.2831853f; }
};

}  // namespace platform
