#pragma once

#include "gameplay/LoseCause.h"
#include "platform/core/Routine.h"
#include "platform/core/RoutineScheduler.h"

namespace platform {
struct VehicleImpact;
}

namespace loghaul {

class GameMaster;

// The tank and the truck's condition while a level runs, for the game controller that owns them:
// the fuel routine, the two gauges, the engine stopped on a dry tank or a broken truck (and the
// career run lost once the player has read why), the wear of impacts.
class FuelRules {
  public:
    explicit FuelRules(GameMaster& gm) : gm(gm) {}

    platform::Routine ConsumeFuel();
    void FuelGUIChange();
    void CheckForEmptyPetrolTank();
    void DurabilityGUIChange();
    void CheckIfCarBroken();
    void onCarImpact(const platform::VehicleImpact& impact);

  private:
    static bool canDriveOn();
    void loseWhenStranded();
    static LoseCause strandedCause();
    platform::Routine LoseAfterPopup();

    GameMaster& gm;
    platform::RoutineId strandedRoutine = 0;
};

}  // namespace loghaul
