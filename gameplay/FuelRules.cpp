// Fuel and durability while a level runs.
#include "gameplay/FuelRules.h"

#include "data/PlayerData.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul {

platform::Routine FuelRules::ConsumeFuel() {
    for (;;) {
        platform::VehicleController* vc = gm.controller();
        if (vc && vc->engineRunning && vc->speed > 0.1f) PlayerData::setFuel(PlayerData::Fuel() - 0.2f);
        co_await platform::wait::seconds(1);
    }
}

void FuelRules::FuelGUIChange() {
    gm.fuelSlider->setValue(PlayerData::Fuel() / PlayerData::MaxFuel);
}

void FuelRules::DurabilityGUIChange() {
    gm.breakingSlider->setValue(PlayerData::Durability() / PlayerData::MaxDurability);
}

void FuelRules::CheckForEmptyPetrolTank() {
    platform::VehicleController* vc = gm.controller();
    if (!vc) return;
    const float f = PlayerData::Fuel() / PlayerData::MaxFuel;
    if (f < 0.02f) {
        if (vc->engineRunning) {
            vc->KillOrStartEngine();
            gm.above().showPopup(*gm.popupInfo, "YOU OUT OF FUEL\n CALL RESCUE");
            loseWhenStranded();
        }
    } else if (PlayerData::Durability() / PlayerData::MaxDurability >= 0.08f && !vc->engineRunning) {
        vc->KillOrStartEngine();
    }
}

void FuelRules::CheckIfCarBroken() {
    platform::VehicleController* vc = gm.controller();
    if (!vc) return;
    const float d = PlayerData::Durability() / PlayerData::MaxDurability;
    if (d < 0.08f) {
        if (vc->engineRunning) {
            vc->KillOrStartEngine();
            gm.above().showPopup(*gm.popupInfo, "YOU BROKE\n CALL RESCUE");
            loseWhenStranded();
        }
    } else if (PlayerData::Fuel() / PlayerData::MaxFuel >= 0.02f && !vc->engineRunning) {
        vc->KillOrStartEngine();
    }
}

bool FuelRules::canDriveOn() {
    return PlayerData::Fuel() / PlayerData::MaxFuel >= 0.02f &&
           PlayerData::Durability() / PlayerData::MaxDurability >= 0.08f;
}

// Career has no rescue: a truck that cannot go on loses the run once its popup has been read.
void FuelRules::loseWhenStranded() {
    if (gm.isFreeRide || gm.engine().routines().isRunning(strandedRoutine)) return;
    strandedRoutine = gm.startRoutine(LoseAfterPopup());
}

platform::Routine FuelRules::LoseAfterPopup() {
    platform::Ref<PopupInfo> popup = gm.popupInfo;
    GameSeam* up = &gm.above();
    auto popupGone = platform::wait::until([popup, up] { return !up->popupShowing(popup.get()); });
    co_await popupGone;
    // A restart stops this routine; a station may have put the truck right meanwhile.
    if (gm.gameState == GameState::Play && !gm.isFreeRide && !canDriveOn())
        gm.rules.loseBecause(strandedCause());
}

// A truck both broken and dry is told it broke: a full tank would not have moved it.
LoseCause FuelRules::strandedCause() {
    return PlayerData::Durability() / PlayerData::MaxDurability < 0.08f ? LoseCause::Broken
                                                                        : LoseCause::OutOfFuel;
}

void FuelRules::onCarImpact(const platform::VehicleImpact& impact) {
    // The controller reports only contacts with a point and at least its minimum collision force.
    if (impact.other && impact.other->compareTag("Cargo")) return;
    PlayerData::setDurability(PlayerData::Durability() - 5);
    if (impact.relativeSpeed > 6) PlayerData::setDurability(PlayerData::Durability() - 10);
}

}  // namespace loghaul
