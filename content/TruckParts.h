#pragma once

#include <vector>

#include "platform/core/Object.h"

namespace platform {
class AudioSource;
class GameObject;
class Light;
class ParticleEmitter;
class Trailer;
class VehicleController;
}  // namespace platform

namespace loghaul {
class Manipulator;
}

namespace loghaul::content {

// The timber crane's joints, outermost last: the slewing base, the two booms (pitch joints), the
// rotator and the two grapple jaws (pitch joints).
struct CraneRig {
    platform::Ref<platform::GameObject> root;  // the fixed pillar on the chassis
    platform::Ref<platform::GameObject> base;
    platform::Ref<platform::GameObject> boom1;
    platform::Ref<platform::GameObject> boom2;
    platform::Ref<platform::GameObject> rotator;
    platform::Ref<platform::GameObject> jawTop;
    platform::Ref<platform::GameObject> jawBottom;
};

// What the truck builder made, for the rules' configured references and for tests.
struct TruckParts {
    platform::Ref<platform::GameObject> car;
    platform::Ref<platform::VehicleController> controller;
    platform::Ref<platform::GameObject> trailer;  // a child of the car, 6.09 m behind it
    platform::Ref<platform::Trailer> trailerComponent;
    // The load bed: parent of placed cargo; its box trigger covers the load.
    platform::Ref<platform::GameObject> cargoSpawnPoint;
    // A lid over the bed that keeps a load in while it is being placed.
    platform::Ref<platform::GameObject> topCollider;
    // Mud sprays at the wheels; all but the last start with each spawn.
    platform::Ref<platform::GameObject> dirtParticles;
    std::vector<platform::Ref<platform::ParticleEmitter>> dirtEmitters;
    // Each wheel's own spray (its Deformer's), by wheel.
    std::vector<platform::Ref<platform::ParticleEmitter>> wheelSprays;
    platform::Ref<platform::ParticleEmitter> exhaust;
    std::vector<platform::Ref<platform::Light>> headlights;
    std::vector<platform::Ref<platform::GameObject>> wheelModels;
    platform::Ref<platform::AudioSource> horn;
    platform::Ref<platform::AudioSource> hydraulics;
    platform::Ref<platform::AudioSource> mud;
    platform::Ref<platform::AudioSource> engineSound;  // the engine note (its EngineSound is on the car)
    platform::Ref<platform::AudioSource> refuelSound;
    platform::Ref<platform::AudioSource> repairSound;
    platform::Ref<platform::AudioSource> winchSound;
    platform::Ref<platform::GameObject> winchPoint;
    // A trigger volume ahead of the bumper that meets trees before the cab does.
    platform::Ref<platform::GameObject> breaker;
    // The direction arrow over the cab, and the guide arrow in its place.
    platform::Ref<platform::GameObject> directionArrow;
    platform::Ref<platform::GameObject> guideArrow;
    CraneRig crane;
    platform::Ref<Manipulator> manipulator;  // the crane's logic, on the car
};

}  // namespace loghaul::content
