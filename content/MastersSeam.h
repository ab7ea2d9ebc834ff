#pragma once

#include "gameplay/GameSeam.h"

namespace loghaul::content {

// The game controller's calls upward, made on the game-wide masters (the HUD, the rescue, the
// sound) and on the truck's crane and winch. A master missing when the controller needs it stops
// that step with the platform's error for a missing object.
class MastersSeam : public GameSeam {
  public:
    void clearRescueRecord() override;
    void restCrane(platform::GameObject& car, bool cargoAboard) override;
    void resetGearSelector() override;
    void enableWinch(WinchLogic& winch) override;
    void showCrashes(int count, int limit) override;
    void showPopup(PopupInfo& popup, const std::string& text) override;
    bool popupShowing(PopupInfo* popup) override;
    void towedBack() override;
    void playLevelFailed() override;
    void showLoseScreen() override;
    void showWinScreen(int bonus) override;
    void playLevelComplete() override;
};

}  // namespace loghaul::content
