/*
 * Passes the game controller's requests on to the HUD, rescue and audio masters and to the truck's
 * own equipment. It holds no state: the masters are looked up anew on each call, so nothing here
 * can outlive a master that is replaced.
 */
#include "content/MastersSeam.h"

#include "equipment/Manipulator.h"
#include "equipment/WinchLogic.h"
#include "gameplay/GameMaster.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Scrollbar.h"
#include "services/RescueMaster.h"
#include "ui/PopupInfo.h"
#include "ui/UIMaster.h"
#include "world/AudioMaster.h"

namespace loghaul::content {

namespace {

UIMaster& hud() {
    return UIMaster::current();
}

}  // namespace

void MastersSeam::clearRescueRecord() {
    RescueMaster::current().respInfo.ClearInfo();
}

void MastersSeam::restCrane(platform::GameObject& car, bool cargoAboard) {
    auto* crane = car.getComponentInChildren<Manipulator>(true);
    // Thrown before the crane or the HUD is touched, so a car without a crane leaves the button as
    // it was.
    if (!crane) throw platform::MissingObjectError("the player's car has no Manipulator");
    if (cargoAboard) {
        // The crane's release and its button change together: with cargo aboard the button is
        // hidden, without it the button is shown.
        crane->ReleaseUp();
        hud().craneButton->setActive(false);
    } else {
        crane->ReleaseAll();
        hud().craneButton->setActive(true);
    }
}

void MastersSeam::resetGearSelector() {
    hud().gearBoxScrollbar->setValue(0);
}

void MastersSeam::enableWinch(WinchLogic& winch) {
    if (!winch.isEnable) winch.isEnable = true;
}

void MastersSeam::showCrashes(int count, int limit) {
    hud().CountCrashes(count, limit);
}

void MastersSeam::showPopup(PopupInfo& popup, const std::string& text) {
    popup.Show(text);
}

bool MastersSeam::popupShowing(PopupInfo* popup) {
    // A null popup counts as not showing, so callers need not check first.
    return popup && popup->gameObject().activeSelf();
}

// Unlike resetGearSelector, this does nothing when there is no HUD or the HUD has no gear
// selector.
void MastersSeam::towedBack() {
    // Through the HUD's gear listener this puts the car back into forward drive.
    if (UIMaster::instance && UIMaster::current().gearBoxScrollbar)
        UIMaster::current().gearBoxScrollbar->setValue(0);
}

void MastersSeam::playLevelFailed() {
    AudioMaster::current().PlayLevelFailed();
}

void MastersSeam::showLoseScreen() {
    hud().UpdateLoseScreen();
}

void MastersSeam::showWinScreen(int bonus) {
    hud().UpdateWinScreen(bonus);
}

void MastersSeam::playLevelComplete() {
    AudioMaster::current().PlayLevelComplete();
}

}  // namespace loghaul::content
