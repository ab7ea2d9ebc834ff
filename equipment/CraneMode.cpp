/*
 * Freezes the current car when this component is enabled, provided the car referenced here is
 * below standstill speed. The speed comes from this reference, but the freeze acts on the game
 * master's car.
 */
#include "equipment/CraneMode.h"

#include "equipment/CarFreeze.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul {

void CraneMode::onEnable() {
    auto* vc = playerCarGO ? playerCarGO->getComponent<platform::VehicleController>() : nullptr;
    if (!vc) {
        platform::Log::error("CraneMode on '" + gameObject().name + "': no car with a vehicle controller");
        return;
    }
    // A rolling car is left to roll.
    if (vc->speed < kStandstillSpeed) setCurrentCarFrozen(true, "CraneMode");
}

}  // namespace loghaul
