#pragma once

#include <string>

namespace platform {
class GameObject;
}

namespace loghaul {

class PopupInfo;
class WinchLogic;

// What the game controller tells the folders above it: the HUD and the screens, the rescue record,
// the sound, the crane and the winch. The controller calls these at the points of its level start,
// rules and level ends, in that order; the game's scene build gives it the implementation, so the
// rules below never include the folders that implement them.
class GameSeam {
  public:
    virtual ~GameSeam() = default;

    // Level start and restarts.
    virtual void clearRescueRecord() = 0;
    // The crane's rest pose for the run: folded over a load on the bed (its button hidden), or
    // released (its button shown).
    virtual void restCrane(platform::GameObject& car, bool cargoAboard) = 0;
    virtual void resetGearSelector() = 0;
    virtual void enableWinch(WinchLogic& winch) = 0;

    // While a level runs.
    virtual void showCrashes(int count, int limit) = 0;
    virtual void showPopup(PopupInfo& popup, const std::string& text) = 0;
    virtual bool popupShowing(PopupInfo* popup) = 0;
    // The rescue towed the car back: the gear selector goes back to drive, where there is one.
    virtual void towedBack() = 0;

    // Level ends.
    virtual void playLevelFailed() = 0;
    virtual void showLoseScreen() = 0;
    virtual void showWinScreen(int bonus) = 0;
    virtual void playLevelComplete() = 0;
};

}  // namespace loghaul
