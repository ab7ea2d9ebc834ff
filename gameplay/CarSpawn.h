#pragma once

#include <memory>

#include "platform/core/Object.h"

namespace platform {
class VehicleController;
}

namespace loghaul {

class GameMaster;
class PlayerCar;

// Places and prepares the car at every level start, for the game controller that owns it: the
// level's rules for the run, the start point or the stored freeride pose, the full tank and
// condition of the roster's car, the engine, brake and grip values of the garage upgrades.
class CarSpawn {
  public:
    explicit CarSpawn(GameMaster& gm) : gm(gm) {}

    void SpawnCar(bool isFreeRide);
    void SpawnCarFreeride();
    void UpdateCarUpgrades();

    platform::VehicleController* controller() const { return playerController.get(); }
    PlayerCar* currentCarInfo() const { return currentPlayerCarInfo.get(); }

  private:
    bool placeAtStoredFreeridePose();

    GameMaster& gm;
    platform::Ref<platform::VehicleController> playerController;
    std::shared_ptr<PlayerCar> currentPlayerCarInfo;
};

}  // namespace loghaul
