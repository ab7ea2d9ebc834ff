#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class MeshRenderer;
}

namespace loghaul {

// Where to go where the direction arrow has nothing to say: on a log-loading level the nearest
// log not yet on the bed, then the finish; in freeride the nearest station once the tank or the
// truck's condition runs low. Turns its object about the vertical to point there and shows it
// only while it has a target.
class GuideMarker : public platform::Component {
  public:
    // The load bed (its box collider tells a loaded log) and the map's stations.
    platform::Ref<platform::GameObject> loadBed;
    std::vector<platform::Ref<platform::GameObject>> refuelStations, repairStations;
    // Below this share of the maximum a station is shown.
    float lowShare = 0.25f;

    void onStart() override;
    void onFrame() override;

    // What it points at now, or null.
    platform::GameObject* currentTarget() const { return target_.get(); }

  private:
    platform::GameObject* pick() const;
    platform::GameObject* nearestLog(const glm::vec3& from) const;
    bool onBed(const platform::GameObject& log) const;

    platform::Ref<platform::GameObject> target_;
    platform::Ref<platform::MeshRenderer> mr_;
};

}  // namespace loghaul
