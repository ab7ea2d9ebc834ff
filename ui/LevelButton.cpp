/*
 * Draws a level's button from its catalogue entry and starts that level when pressed. refresh runs
 * on enable and again at start, and stores the entry in ls. LoadLevel records the mode and level
 * in the shared data, fills in the tutorial text and then opens the next screen.
 */
#include "ui/LevelButton.h"

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/ButtonMovement.h"
#include "ui/Masters.h"
#include "ui/Tutorial.h"
#include "ui/UIMaster.h"

namespace loghaul {

void LevelButton::onEnable() {
    refresh();
}

// The first enable can come before the scene has configured the button; draw
// again on the first frame.
void LevelButton::onStart() {
    if (!lockGO || !lvlText)
        platform::Log::error("LevelButton '" + gameObject().name + "': padlock or label not set");
    refresh();
}

void LevelButton::refresh() {
    DataContainer* dc = DataContainer::instance;
    // Returns without an error because the enable call may come too early; onStart reports a
    // missing padlock or label.
    if (!dc || !lockGO || !lvlText) return;
    const int index = levelNum - 1;
    if (index < 0 || index >= static_cast<int>(dc->levelSettings.size())) {
        platform::Log::error("LevelButton: no level " + std::to_string(levelNum) + " in the catalogue");
        return;
    }
    ls = dc->levelSettings[static_cast<size_t>(index)];
    auto* button = getComponent<platform::Button>();
    auto* movement = getComponent<ButtonMovement>();
    const bool open = ls->state != LevelSettings::LevelState::Close;
    lockGO->setActive(!open);
    lvlText->text = open ? std::to_string(levelNum) : std::string();
    if (button) button->interactable = open;
    // A locked button gets a zero offset, so it does not sink when pressed.
    if (movement) movement->pressedOffset = open ? glm::vec2(0, -3) : glm::vec2(0, 0);
}

void LevelButton::LoadLevel() {
    DataContainer& dc = DataContainer::current();
    dc.gameMode = GameModes::CAREER;
    dc.currentLevel = levelNum - 1;
    if (!UIMaster::instance) throw platform::MissingObjectError("LevelButton: no UIMaster");
    UIMaster& ui = *UIMaster::instance;
    ui.tutorCanvas->UpdateTutorText({dc.levelSettings.at(static_cast<size_t>(dc.currentLevel))->tutorial});
    // The steering choice takes the place of the tutorial request, and clearing the flag sends the
    // next press straight to the tutorial.
    if (dc.showControlsSetup) {
        ui.chooseSteeringScreen->setActive(true);
        dc.showControlsSetup = false;
    } else {
        requestState(GameState::LevelTutorial);
    }
    playButtonClick();
}

}  // namespace loghaul
