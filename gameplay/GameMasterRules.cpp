// The level rules' public face: the per-frame rules and the crash and cargo notifications.
#include "gameplay/GameMaster.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul {

void GameMaster::onFrame() {
    if (gameState != GameState::Play) return;
    const float dt = engine().time().deltaTime;
    platform::VehicleController& vc = car();

    GearBoxButton->setActive(vc.speed < 0.4f);
    cargoRun.onPlayFrame(dt);
    rules.onPlayFrame(dt, vc);
}

void GameMaster::AddCrash() {
    rules.AddCrash();
}

void GameMaster::CargoLost() {
    rules.CargoLost();
}

}  // namespace loghaul
