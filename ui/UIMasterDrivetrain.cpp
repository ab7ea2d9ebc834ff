// The HUD's drivetrain switches: the gear selector, low gear and the differential lock. A tap on
// one of them, from the button, its key or pad button or any other driver, rides in the car's
// controls and is taken at the next physics step, so every driver reaches the truck one way. A
// driver taps only what it can reach, as a press needs the button: the step takes what it is given,
// even where the HUD changed in between (crane control opened in the same frame).
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"
#include "ui/Masters.h"
#include "ui/UIMaster.h"

namespace loghaul {

void UIMaster::LowGear() {
    tap(&platform::DrivetrainTaps::lowGear);
}

void UIMaster::DiffLock() {
    tap(&platform::DrivetrainTaps::diffLock);
}

void UIMaster::tap(bool platform::DrivetrainTaps::*which) {
    car()->playerInput.tap(which);
}

bool UIMaster::CanTap(bool platform::DrivetrainTaps::*which) const {
    const auto* ui = engine().find<platform::UiSystem>();
    auto pressable = [ui](platform::GameObject* o) {
        if (!o) return false;
        std::string why;
        return ui ? ui->pressable(*o, &why) : o->activeInHierarchy();
    };
    if (which == &platform::DrivetrainTaps::gearSelector)
        return gearBoxButton && pressable(&gearBoxButton->gameObject());
    if (which == &platform::DrivetrainTaps::lowGear)
        return pressable(lowOffButton.get()) || pressable(lowOnButton.get());
    return pressable(diffLockOffButton.get()) || pressable(diffLockOnButton.get());
}

void UIMaster::TakeDrivetrainTaps(const platform::VehicleControls& controls) {
    const platform::DrivetrainTaps& t = controls.taps;
    if (t.gearSelector) toggleGear();
    if (t.lowGear) switchLowGear();
    if (t.diffLock) switchDiffLock();
}

void UIMaster::switchLowGear() {
    GameMaster& gm = GameMaster::current();
    const bool turningOff = gm.lowGear;
    lowOnButton->setActive(!turningOff);
    lowOffButton->setActive(turningOff);
    gm.LowGear();
}

void UIMaster::switchDiffLock() {
    GameMaster& gm = GameMaster::current();
    const bool turningOff = gm.diffLock;
    diffLockOnButton->setActive(!turningOff);
    diffLockOffButton->setActive(turningOff);
    gm.DiffLock();
}

}  // namespace loghaul
