/*
 * Builds a six-wheeled truck and a four-wheeled trailer in a scene from plain spec values. Each
 * gets a box collider, a Rigidbody with a lowered centre of mass, and a component holding its
 * wheel list. The truck comes first, because the trailer is positioned from the truck's transform
 * and then hitched to it.
 */
#include "platform/vehicle/VehicleFactory.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/Trailer.h"
#include "platform/vehicle/TrailerHitch.h"
#include "platform/vehicle/VehicleController.h"

namespace platform {

// The returned truck has its engine off, the controller's default, so KillOrStartEngine() is
// needed before throttle moves it.
VehicleController& buildTruck(Scene& scene, const TruckSpec& spec, const glm::vec3& position,
                              const glm::quat& rotation) {
    GameObject& car = scene.create(spec.name);
    car.transform().setPositionAndRotation(position, rotation);
    auto& box = car.addComponent<BoxCollider>();
    box.setSize(spec.chassisSize);
    auto& rb = car.addComponent<Rigidbody>();
    rb.setMass(spec.mass);
    rb.setCenterOfMass({0, -spec.centerOfMassDrop, 0});
    rb.setNeverSleeps(true);
    // The wheel list is still empty here. Should the controller attach already, its next fixed
    // step notices the changed count and rebuilds.
    auto& vc = car.addComponent<VehicleController>();
    const char* axleNames[3] = {"Front", "Middle", "Rear"};
    // Wheels are stored front to rear, left before right, so an index is axle * 2 + side: the rear
    // left wheel is 4.
    for (int axle = 0; axle < 3; ++axle)
        for (int side = 0; side < 2; ++side) {
            Wheel w;
            w.name = std::string(axleNames[axle]) + (side == 0 ? "Left" : "Right");
            w.connectionPoint = {side == 0 ? -spec.trackHalfWidth : spec.trackHalfWidth, spec.wheelTop,
                                 spec.axleZ[axle]};
            w.radius = spec.wheelRadius;
            w.suspensionRestLength = spec.suspensionRestLength;
            w.suspensionTravel = spec.suspensionTravel;
            w.suspensionStiffness = spec.suspensionStiffness;
            w.dampingCompression = spec.dampingCompression;
            w.dampingRelaxation = spec.dampingRelaxation;
            w.maxSuspensionForce = spec.maxSuspensionForce;
            w.rollInfluence = spec.rollInfluence;
            w.frictionCoefficient = spec.frictionCoefficient;
            w.steered = axle == 0;
            // All six wheels drive, so the controller gives each a sixth of the total torque.
            w.driven = true;
            w.braked = true;
            w.handbrake = axle > 0;
            w.axle = axle;
            w.extra = axle == 2;
            vc.wheels.push_back(w);
        }
    return vc;
}

// truckSpec should be the one the truck was built from, since its coupling point is read in that
// truck's space.
Trailer& buildTrailer(Scene& scene, VehicleController& truck, const TruckSpec& truckSpec,
                      const TrailerSpec& spec) {
    const Transform& tt = truck.transform();
    GameObject& obj = scene.create(spec.name);
    // The coupling, in the trailer's space, on the truck's coupling point.
    const glm::vec3 coupling{0, spec.couplingHeight, spec.bodySize.z / 2 + spec.drawbarLength};
    const glm::vec3 couplingWorld = tt.transformPoint(truckSpec.couplingPoint);
    // Subtracting the rotated coupling offset puts both coupling points on one spot. Unrotated,
    // with a body length of 6 and a drawbar of 2, the offset is 5 along z, so a truck coupling at
    // z -4 puts the trailer's origin at -9.
    obj.transform().setPositionAndRotation(couplingWorld - tt.rotation() * coupling, tt.rotation());
    auto& box = obj.addComponent<BoxCollider>();
    box.setSize(spec.bodySize);
    // The drawbar: a thin box from the body's front toward the coupling.
    const float front = spec.bodySize.z / 2;
    GameObject& bar = scene.create(spec.name + "Drawbar", &obj.transform());
    // The bar starts flush with the body and stops 0.2 short of the coupling: for a drawbar of 2
    // its centre is 0.9 ahead of the front and its length 1.8. The drawbar has to be longer than
    // 0.2 for the box to have a positive length.
    bar.transform().setLocalPosition({0, spec.couplingHeight, front + spec.drawbarLength / 2 - 0.1f});
    bar.addComponent<BoxCollider>().setSize({0.25f, 0.2f, spec.drawbarLength - 0.2f});
    auto& rb = obj.addComponent<Rigidbody>();
    rb.setMass(spec.mass);
    rb.setCenterOfMass({0, -spec.centerOfMassDrop, 0});
    rb.setNeverSleeps(true);
    auto& tr = obj.addComponent<Trailer>();
    for (int axle = 0; axle < 2; ++axle)
        for (int side = 0; side < 2; ++side) {
            Wheel w;
            w.name = std::string(axle == 0 ? "Front" : "Rear") + (side == 0 ? "Left" : "Right");
            w.connectionPoint = {side == 0 ? -spec.trackHalfWidth : spec.trackHalfWidth, spec.wheelTop,
                                 spec.axleZ[axle]};
            w.radius = spec.wheelRadius;
            w.suspensionRestLength = spec.suspensionRestLength;
            w.suspensionTravel = spec.suspensionTravel;
            w.suspensionStiffness = spec.suspensionStiffness;
            w.dampingCompression = spec.dampingCompression;
            w.dampingRelaxation = spec.dampingRelaxation;
            w.maxSuspensionForce = spec.maxSuspensionForce;
            w.rollInfluence = spec.rollInfluence;
            w.frictionCoefficient = spec.frictionCoefficient;
            w.driven = false;
            w.braked = true;
            w.handbrake = true;
            w.axle = axle;
            tr.wheels.push_back(w);
        }
    // Hitched last, once the coupling points coincide and the wheel list is complete.
    tr.hitchTo(truck, coupling);
    return tr;
}

}  // namespace platform
