/*
 * Moves the game's screens toward a chosen level or freeride by polling. Each update() looks
 * afresh at the game state and at which named objects are active, then presses at most one button.
 * No place in the menus is remembered, so it can start from any screen it knows. Presses return
 * false, so only the check for play in the wanted mode ends the run with true.
 */
#include "drivers/autopilot/MenuPilot.h"

#include "drivers/scenario/GameProbe.h"
#include "data/DataContainer.h"
#include "gameplay/GameMaster.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace loghaul::content {

bool MenuPilot::active(const char* name) const {
    platform::GameObject* o = probe_.object(name);
    return o && o->activeInHierarchy();
}

bool MenuPilot::press(const std::string& name) {
    // A press that does not take (the screen changed under it) is tried again next frame.
    probe_.press(name);
    return false;
}

bool MenuPilot::update() {
    DataContainer& data = probe_.data();
    const GameState state = probe_.state();
    const bool overlay = active("ChooseSteeringScreen") || active("TutorialPanel") || active("RateUsLater");
    // level_ counts from 1 and currentLevel from 0: level 3 is being played when currentLevel is
    // 2.
    const bool inMode = freeride_ ? data.gameMode == GameModes::FREERIDE
                                  : data.gameMode == GameModes::CAREER && data.currentLevel == level_ - 1;
    if (state == GameState::Play && active("UIGame") && !overlay && inMode) return true;

    // The first active match wins, so order matters: the overlays come before the PauseOn check,
    // which would otherwise press pause under a tutorial or steering choice.
    if (active("RateUsLater")) return press("RateUsLater");
    if (platform::GameObject* ad = probe_.object("CloseButton"); ad && ad->activeInHierarchy())
        return press("CloseButton");
    if (active(platform::LocalAdNetwork::kCloseButtonName))
        return press(platform::LocalAdNetwork::kCloseButtonName);
    if (active("ChooseSteeringScreen")) return press("ControlsArrows");
    if (active("TutorialPanel")) return press("CloseTutorial");
    if (active("PauseScreen")) return press("PauseOff");
    if (active("WinScreen") || active("LoseScreen")) return press("ToMainMenu");
    if (state == GameState::Play && active("UIGame")) return press("PauseOn");  // another level
    if (active("UIStartMenu")) return press("OpenLevelsMenu");
    if (active("ChangeModeMenu")) return press(freeride_ ? "StartFreeride" : "OpenCareer");
    if (active("GarageScreen")) return press("CloseGarage");
    if (active("UILevelsMenu")) {
        const int count = static_cast<int>(data.levelSettings.size());
        // Guards the level_ - 1 index below. The result is still false, so a caller has to look at
        // failure() to stop waiting.
        if (level_ < 1 || level_ > count) {
            failure_ = "there is no level " + std::to_string(level_) + " (the catalogue has " +
                       std::to_string(count) + ")";
            return false;
        }
        const std::string button = "LevelButton" + std::to_string(level_);
        platform::GameObject* b = probe_.object(button);
        auto* control = b ? b->getComponent<platform::Button>() : nullptr;
        // A button that is missing, hidden or not interactable falls through to the way back.
        if (control && b->activeInHierarchy() && control->isInteractable()) return press(button);
        // A locked level: opened as if the ones before it were won, and the list shown again.
        LevelSettings& ls = *data.levelSettings[static_cast<size_t>(level_ - 1)];
        // Once the state is Open this block is skipped, so onOpenLevel is not called again while
        // the way back is retried on later frames.
        if (ls.state == LevelSettings::LevelState::Close) {
            ls.state = LevelSettings::LevelState::Open;
            if (onOpenLevel) onOpenLevel(level_);
            if (!announcedUnlock_)
                out_ << "autopilot: level " << level_ << " is locked in this save; opening it to play it\n";
            announcedUnlock_ = true;
        }
        return press("BackToModeMenu");
    }
    return false;  // a loading screen or an ad: wait
}

}  // namespace loghaul::content
