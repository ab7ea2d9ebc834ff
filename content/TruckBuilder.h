#pragma once

#include <glm/vec3.hpp>

#include "content/TruckParts.h"
#include "content/data/TruckTuning.h"
#include "platform/vehicle/VehicleFactory.h"

namespace platform {
class Scene;
class Transform;
}  // namespace platform

namespace loghaul::content {

// The player's logging truck: the platform's six-wheel truck with its origin moved down to the
// bottom of its wheels (so a car put on a spawn point drops the half metre the map leaves), a cab
// and a load bed with stakes, the timber crane behind the cab, a log trailer hitched behind, and
// everything the rules reach for on it (see TruckParts). Tagged "Player".
class TruckBuilder {
  public:
    // The truck's tuning with the origin at the bottom of the wheels.
    static platform::TruckSpec truckSpec(const TruckTuning& tuning = {});
    static platform::TrailerSpec trailerSpec(const TruckTuning& tuning = {});
    // Height of the platform box's centre above the new origin (the truck's and the trailer's).
    static constexpr float kTruckLift = 1.5f;
    static constexpr float kTrailerLift = 1.1f;
    // The load bed, in the car's space.
    static constexpr float kBedFloor = 2.25f;
    static constexpr float kBedFront = 0.55f;
    static constexpr float kBedBack = -3.5f;
    static constexpr float kBedWidth = 2.4f;
    // Where the trailer sits in the car's space.
    static constexpr float kTrailerOffset = -6.09f;

    static TruckParts build(platform::Scene& scene, const glm::vec3& position, float yawDegrees,
                            const TruckTuning& tuning = {});

  private:
    static void buildBody(platform::Scene& scene, TruckParts& parts);
    static void buildEffects(platform::Scene& scene, TruckParts& parts, const TruckTuning& tuning);
    static void buildTrailer(platform::Scene& scene, TruckParts& parts, const TruckTuning& tuning);
};

// The crane rig on the truck (its own file: it is the biggest part).
class CraneBuilder {
  public:
    // The pillar stands on the chassis at `mount` (car space).
    static CraneRig build(platform::Scene& scene, platform::Transform& car, const glm::vec3& mount);
    static constexpr float kBoom1Length = 3.6f;
    static constexpr float kBoom2Length = 4.9f;
    static constexpr float kJawLength = 1.1f;
};

}  // namespace loghaul::content
