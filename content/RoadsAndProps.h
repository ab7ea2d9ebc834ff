#pragma once

#include <vector>

#include "platform/core/Object.h"

namespace platform {
class GameObject;
class Scene;
class Transform;
}  // namespace platform

namespace loghaul::content {

class GameContent;

// What stands along the roads, placed from the map layout: the depot, the sawmill and the
// logging camps as simple buildings on their pads (solid, on the buildings layer), the refuel and
// repair stations with their trigger volumes, the rescue points with theirs, and signposts.
class RoadsAndProps {
  public:
    struct Built {
        platform::Ref<platform::GameObject> places;    // "Places": the buildings
        platform::Ref<platform::GameObject> stations;  // "Stations"
        std::vector<platform::Ref<platform::GameObject>> refuelStations, repairStations;
        platform::Ref<platform::GameObject> rescuePoints;  // "RescuePoints"
        std::vector<platform::Ref<platform::GameObject>> rescuePointList;
    };
    static Built build(platform::Scene& scene, GameContent& content, platform::Transform* parent = nullptr);
};

}  // namespace loghaul::content
