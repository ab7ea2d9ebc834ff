/*
 * Undoes the crane screen's freeze when this component is enabled, using the same standstill limit
 * as CraneMode. The speed is read from the car referenced here, while the release goes to the game
 * master's car and trailer.
 */
#include "equipment/DriveMode.h"

#include "equipment/CarFreeze.h"
#include "gameplay/GameMaster.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul {

void DriveMode::onEnable() {
    GameMaster* gm = GameMaster::instance;
    if (!gm || !gm->playerCarGO) {
        platform::Log::error("DriveMode on '" + gameObject().name +
                             "': no game controller with a current car");
        return;
    }
    // An inactive car is no error, so this leaves without logging.
    if (!gm->playerCarGO->activeInHierarchy()) return;
    auto* vc = playerCarGO ? playerCarGO->getComponent<platform::VehicleController>() : nullptr;
    if (!vc) {
        platform::Log::error("DriveMode on '" + gameObject().name + "': no car with a vehicle controller");
        return;
    }
    if (vc->speed < kStandstillSpeed) setCurrentCarFrozen(false, "DriveMode");
}

}  // namespace loghaul
