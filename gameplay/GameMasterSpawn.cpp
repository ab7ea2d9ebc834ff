// The drivetrain toggles of the HUD.
#include "gameplay/GameMaster.h"

#include "platform/vehicle/VehicleController.h"

namespace loghaul {

// Toggles between the low-gear limits and the car's own torque and top speed.
void GameMaster::LowGear() {
    platform::VehicleController& vc = car();
    if (lowGear) {
        vc.engineTorque = defTorque;
        vc.maxspeed = defMaxSpeed;
        lowGear = false;
    } else {
        // Saved before being overwritten, because leaving low gear restores exactly these values.
        defMaxSpeed = vc.maxspeed;
        defTorque = vc.engineTorque;
        // A car in reverse keeps its current gear.
        if (!vc.reverseGear) vc.currentGear = 0;
        vc.engineTorque = lgTorque;
        vc.maxspeed = lgMaxSpeed;
        lowGear = true;
    }
}

void GameMaster::DiffLock() {
    platform::VehicleController& vc = car();
    if (diffLock) {
        // Unlocking turns automatic gears back on, whatever their setting before the lock.
        vc.automaticGear = true;
        vc.diffLock = false;
        diffLock = false;
    } else {
        vc.automaticGear = false;
        vc.diffLock = true;
        diffLock = true;
    }
}

}  // namespace loghaul
