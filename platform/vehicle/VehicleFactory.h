#pragma once

#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace platform {

class GameObject;
class Scene;
class Trailer;
class VehicleController;

// A six-wheel logging truck tuned for btRaycastVehicle: a chassis box with its centre of mass low,
// stiff long-travel suspension, every wheel driven, front wheels steered.
struct TruckSpec {
    std::string name = "Truck";
    float mass = 8000;                     // kg
    glm::vec3 chassisSize{2.5f, 1.5f, 7};  // m, centred on the object
    float centerOfMassDrop = 0.5f;         // m below the box centre
    float wheelRadius = 0.55f;
    float trackHalfWidth = 1.05f;
    float wheelTop = -0.5f;                 // height of the suspension tops, object space
    float axleZ[3] = {2.6f, -1.4f, -2.8f};  // front, middle, rear
    float suspensionStiffness = 20;
    float dampingCompression = 2.3f;
    float dampingRelaxation = 3.0f;
    float frictionCoefficient = 1.2f;
    float rollInfluence = 0.1f;
    float maxSuspensionForce = 1e5f;
    float suspensionTravel = 0.3f;
    float suspensionRestLength = 0.45f;
    // Where a trailer couples, object space (behind the rear overhang).
    glm::vec3 couplingPoint{0, -0.6f, -3.7f};
};

// A two-axle log trailer (a dolly with a drawbar) that hitches behind a truck.
struct TrailerSpec {
    std::string name = "Trailer";
    float mass = 2000;
    glm::vec3 bodySize{2.3f, 0.8f, 3.0f};
    float centerOfMassDrop = 0.2f;
    float wheelRadius = 0.5f;
    float trackHalfWidth = 1.0f;
    float wheelTop = -0.2f;
    float axleZ[2] = {0.7f, -0.7f};
    // From the body's front to the coupling: with the truck's coupling point this puts the
    // trailer's centre 6.09 m behind the truck's.
    float drawbarLength = 0.89f;
    float couplingHeight = -0.2f;
    float suspensionStiffness = 25;
    float dampingCompression = 2.3f;
    float dampingRelaxation = 3.0f;
    float frictionCoefficient = 1.2f;
    float rollInfluence = 0.1f;
    float maxSuspensionForce = 1e5f;
    float suspensionTravel = 0.3f;
    float suspensionRestLength = 0.4f;
};

// Builds the truck (Rigidbody, box collider, VehicleController with six wheels) at a pose.
VehicleController& buildTruck(Scene& scene, const TruckSpec& spec = {}, const glm::vec3& position = {0, 0, 0},
                              const glm::quat& rotation = glm::quat(1, 0, 0, 0));
// Builds a trailer standing straight behind `truck`, its coupling on the truck's, and hitches it.
Trailer& buildTrailer(Scene& scene, VehicleController& truck, const TruckSpec& truckSpec = {},
                      const TrailerSpec& spec = {});

}  // namespace platform
