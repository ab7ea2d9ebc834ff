#pragma once

#include <array>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class RectTransform;
}

namespace loghaul {

enum class MarkerKind { CheckPoint, Finish, Refuel, Repair, Rescue, Log };
inline constexpr int kMarkerKinds = 6;
const char* markerKindName(MarkerKind kind);

struct MapMarker {
    MarkerKind kind;
    glm::vec3 at;
};

// What the maps mark, in world positions: the route's next checkpoint and its finish, the
// stations, in freeride the rescue points, and the logs still lying out (not those on the bed).
class MapMarkerSource : public platform::Component {
  public:
    std::vector<platform::Ref<platform::GameObject>> refuelStations, repairStations, rescuePoints;
    platform::Ref<platform::GameObject> loadBed;

    std::vector<MapMarker> current() const;
};

// A map's markers as widgets over its picture: a pool per kind, grown by `make`, each put where
// `place` says. The list is read again every `refreshEvery` seconds (real time: the map screen
// stops the game's), the places every frame so that they follow pan and zoom.
class MapMarkerLayer : public platform::Component {
  public:
    platform::Ref<MapMarkerSource> source;
    std::function<platform::RectTransform&(MarkerKind, int index)> make;
    std::function<glm::vec2(const glm::vec3&)> place;
    float refreshEvery = 0.2f;

    void refresh();
    void onEnable() override;
    void onLateFrame() override;

  private:
    void layout();
    std::array<std::vector<platform::Ref<platform::RectTransform>>, kMarkerKinds> pools_;
    std::vector<MapMarker> markers_;
    float since_ = 0;
};

}  // namespace loghaul
