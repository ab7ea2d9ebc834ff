#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class GameObject;
class VehicleController;
struct VehicleImpact;
}  // namespace platform

namespace loghaul {
class GameMaster;
}

namespace loghaul::content {

// Tells the game controller of each crash of the truck: an impact its controller reports (so at
// least the controller's minimum collision force) against the world. The truck's own parts and
// trailer, the cargo and logs it works with, and whatever its crane touches are not crashes.
class CrashReporter : public platform::Component {
  public:
    // `ownParts`: roots whose objects belong to the truck (the car, its trailer); `crane`: the
    // crane's root, whose colliders meet the ground and logs as part of the work.
    CrashReporter(platform::VehicleController& controller, GameMaster& gameMaster,
                  std::vector<platform::Ref<platform::GameObject>> ownParts,
                  platform::Ref<platform::GameObject> crane);

    bool isCrash(const platform::VehicleImpact& impact) const;

    void onEnable() override;
    void onDisable() override;

  private:
    bool ownPart(const platform::GameObject& o) const;

    platform::Ref<platform::VehicleController> controller_;
    platform::Ref<GameMaster> gameMaster_;
    std::vector<platform::Ref<platform::GameObject>> ownParts_;
    platform::Ref<platform::GameObject> crane_;
};

}  // namespace loghaul::content
