/*
 * Keeps the HUD in step with the run and turns many of its button presses into game-state
 * requests. StartGame readies the HUD for a run; after that onFrame reads GameMaster and
 * DataContainer to refresh the timers, the crash counter and the readouts. A gear button press
 * only leaves a tap in the car's controls; when the tap is taken, toggleGear moves the scrollbar,
 * whose listener ChangeGear sets the gear flags on the vehicle. Steering choices go through
 * applyScheme, which needs a player car to exist.
 */
#include "ui/UIMaster.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/RateUsPrompt.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/PedalControl.h"
#include "platform/vehicle/SteeringWheel.h"
#include "platform/vehicle/VehicleController.h"
#include "services/RescueMaster.h"
#include "ui/Masters.h"
#include "ui/Tutorial.h"
#include "world/AudioMaster.h"

namespace loghaul {

UIMaster* UIMaster::instance = nullptr;

namespace {

// A label is shown and hidden through its parent (the panel it sits on).
platform::GameObject& holderOf(platform::Text& label) {
    platform::Transform* parent = label.transform().parent();
    // A label with no parent is its own holder, so callers always get an object to switch.
    return parent ? parent->gameObject() : label.gameObject();
}

void setShown(const platform::Ref<platform::GameObject>& object, bool shown) {
    object->setActive(shown);
}

}  // namespace

std::string UIMaster::FormatTime(float seconds) {
    // Halves go to the even neighbour, the rounding mode in force by default.
    const double whole = std::nearbyint(static_cast<double>(seconds));
    // Anything not above zero, NaN included, becomes 0, so the division below never sees a
    // negative. 59.5 rounds to 60 and prints "01:00"; 62.5 rounds to the even 62 and prints
    // "01:02".
    const long long s = whole > 0 ? static_cast<long long>(whole) : 0;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld", s / 60, s % 60);
    return text;
}

void UIMaster::onAwake() {
    instance = this;
}

void UIMaster::singleton() {
    if (!instance)
        instance = this;
    else if (instance != this)
        scene().destroy(gameObject());
}

void UIMaster::onDestroy() {
    // Only the registered object clears the pointer, so destroying a duplicate leaves the live one
    // reachable.
    if (instance == this) instance = nullptr;
}

void UIMaster::onFrame() {
    GameMaster* gm = GameMaster::instance;
    DataContainer* dc = DataContainer::instance;
    if (!gm || !dc) {
        // The flag is never reset, so a HUD without its masters logs once and not on each frame.
        if (!warnedNoGame_)
            platform::Log::warning("UIMaster: no GameMaster or DataContainer; the HUD is idle");
        warnedNoGame_ = true;
        return;
    }
    // StartGame hides the timer holders and this block brings them back, on the first frame the
    // career clock runs. When countTime goes off, the last time stays on screen.
    if (gm->countTime && dc->gameMode == GameModes::CAREER) {
        const std::string text = FormatTime(gm->timer);
        for (auto& label : timerTexts) {
            platform::GameObject& holder = holderOf(*label);
            if (!holder.activeSelf()) holder.setActive(true);
            label->text = text;
        }
    }
    if (crashCounter) {
        platform::GameObject& holder = holderOf(*crashCounter);
        // Free ride hides the counter even with crashes enabled. CountCrashes sets the text;
        // whether it is seen is decided here.
        const bool shown = gm->enableCrashes && dc->gameMode != GameModes::FREERIDE;
        if (holder.activeSelf() != shown) holder.setActive(shown);
    }
    updateReadouts();
}

void UIMaster::CountCrashes(int crashNum, int limit) {
    crashCounter->text = std::to_string(crashNum) + " / " + std::to_string(limit);
}

void UIMaster::StartGame() {
    setShown(CraneUI, false);
    for (auto& label : timerTexts) holderOf(*label).setActive(false);

    // Listeners are cleared before being added, or a repeated StartGame would stack them and one
    // press would run the handler several times.
    gearBoxScrollbar->onValueChanged.clear();
    gearBoxScrollbar->onValueChanged.add([this](float value) { ChangeGear(value); }, this);
    gearBoxButton->onClick.clear();
    // The press is only recorded here. TakeDrivetrainTaps acts on it at the car's next physics
    // step, through toggleGear.
    gearBoxButton->onClick.add([this] { tap(&platform::DrivetrainTaps::gearSelector); }, this);

    if (AudioMaster* audio = AudioMaster::instance) {
        // PLayLevelBG replaces only the music, so this call is what cuts off a win or lose clip
        // still sounding from the last run.
        audio->StopPlaying();
        audio->PLayLevelBG();
    } else {
        platform::Log::warning("UIMaster.StartGame: no AudioMaster, no level music");
    }

    // A tap still on its way belongs to the run that ends here.
    platform::VehicleController& vc = *car();
    // tap() writes into playerInput, and the car's controls hold taps of their own. Both are
    // emptied, since one left behind could flip a switch in the new run.
    vc.playerInput.taps = {};
    vc.controls.taps = {};
    GameMaster& gm = GameMaster::current();
    // These calls flip the state, so they run only when it is on. That brings the buttons and
    // GameMaster back to off together.
    if (gm.lowGear) switchLowGear();
    if (gm.diffLock) switchDiffLock();

    const bool freeride = DataContainer::current().gameMode == GameModes::FREERIDE;
    setShown(rescueBtn, freeride);
    setShown(rescueCP, freeride);

    // The steering flags live on the car, so the stored control type is applied again for the car
    // of this run.
    ApplyControls();
}

// Moves the selector between its two ends: 0 goes to 1, which ChangeGear takes as reverse, and any
// other value goes back to 0, which it takes as automatic forward gear.
void UIMaster::toggleGear() {
    // Setting the value runs the value-changed listener, so each tap also shifts
    // the car.
    gearBoxScrollbar->setValue(gearBoxScrollbar->value() == 0 ? 1.0f : 0.0f);
    playGearShift();
}

void UIMaster::UpdateWinScreen(int bonus) {
    playButtonClick();
    bonusText->text = std::to_string(bonus);
    const DataContainer& dc = DataContainer::current();
    // Levels count from 0. With 10 levels, index 9 gives 9 + 1 == 10, so the button is disabled on
    // the last one.
    nextLevelButton->interactable = dc.currentLevel + 1 != static_cast<int>(dc.levelSettings.size());
    // These are the first, third and fifth levels. Nothing here remembers an earlier request, so
    // winning one of them again asks again.
    if (dc.currentLevel == 0 || dc.currentLevel == 2 || dc.currentLevel == 4) {
        if (rateUsPrompt)
            rateUsPrompt->show();
        else
            platform::Log::warning("UIMaster: no rate prompt configured");
    }
    requestState(GameState::Win);
}

void UIMaster::UpdateLoseScreen() {
    if (loseCauseText) loseCauseText->text = LoseCauseLine();
    // A pedal may be held down at the moment of the loss, so both its pressed flag and its value
    // are reset; otherwise that input would outlast the run.
    for (auto& pedal : inputs) {
        pedal->pressing = false;
        pedal->input = 0;
    }
    // The wheel's own controller would turn it back to its held angle: centre
    // that too.
    if (auto* wheel = steeringWheel->getComponent<platform::SteeringWheel>()) wheel->centre();
    // glm::quat takes w first, so this is the identity rotation: the wheel drawn upright.
    steeringWheel->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    requestState(GameState::Lose);
}

// Steering schemes.

platform::VehicleController* UIMaster::car() const {
    // Looks the car up on each call, so a replaced car is picked up, and throws instead of
    // returning null, so callers use the result unchecked.
    GameMaster& gm = GameMaster::current();
    if (!gm.playerCarGO) throw platform::MissingObjectError("UIMaster: GameMaster has no player car");
    auto* vc = gm.playerCarGO->getComponent<platform::VehicleController>();
    if (!vc) throw platform::MissingObjectError("UIMaster: the player car has no VehicleController");
    return vc;
}

void UIMaster::setSteeringWheelShown(bool shown) {
    steeringWheel->gameObject().setActive(shown);
}

void UIMaster::setArrowsShown(bool shown) {
    for (auto& arrow : arrows) arrow->setActive(shown);
}

void UIMaster::applyScheme(Scheme scheme) {
    // Fetched before any widget changes: if there is no car, the exception leaves the HUD as it
    // was.
    platform::VehicleController* vc = car();
    switch (scheme) {
        case Scheme::Wheel:
            setSteeringWheelShown(true);
            setArrowsShown(false);
            vc->steeringWheelControl = true;
            vc->useAccelerometerForSteer = false;
            break;
        case Scheme::Arrows:
            setSteeringWheelShown(false);
            setArrowsShown(true);
            vc->steeringWheelControl = false;
            vc->useAccelerometerForSteer = false;
            break;
        case Scheme::Gyro:
            setSteeringWheelShown(false);
            setArrowsShown(false);
            // The wheel flag is left as it was: tilt wins over it in the controller.
            vc->useAccelerometerForSteer = true;
            break;
    }
}

void UIMaster::ApplyControls() {
    switch (DataContainer::current().controlType) {
        case ControlTypes::WHEEL:
            applyScheme(Scheme::Wheel);
            break;
        case ControlTypes::ARROW:
            applyScheme(Scheme::Arrows);
            break;
        case ControlTypes::GYRO:
            applyScheme(Scheme::Gyro);
            break;
        // Any other control type leaves the widgets and the car's flags as they stand.
        default:
            break;
    }
}

void UIMaster::chooseScheme(Scheme scheme) {
    // Applied before it is stored, so a throw for a missing car leaves the stored control type
    // unchanged.
    applyScheme(scheme);
    DataContainer& dc = DataContainer::current();
    dc.controlType = scheme == Scheme::Wheel    ? ControlTypes::WHEEL
                     : scheme == Scheme::Arrows ? ControlTypes::ARROW
                                                : ControlTypes::GYRO;
    // A scheme picked during a pause leaves the game paused; picked anywhere else, it leads on to
    // the level tutorial.
    if (GameMaster::current().gameState != GameState::Pause) requestState(GameState::LevelTutorial);
}

void UIMaster::ControlsDriveWheel() {
    chooseScheme(Scheme::Wheel);
}

void UIMaster::ControlsArrows() {
    chooseScheme(Scheme::Arrows);
}

void UIMaster::ControlsGyro() {
    chooseScheme(Scheme::Gyro);
}

// Drivetrain.

void UIMaster::ChangeGear(float val) {
    // Snaps the scrollbar value to a whole number: 0.6 becomes 1 and selects reverse, while 0.5
    // goes to the even 0 and selects automatic.
    const float r = std::nearbyint(val);
    platform::VehicleController* vc = car();
    vc->changingGear = false;
    if (r != 0) {
        vc->automaticGear = false;
        vc->reverseGear = true;
    } else {
        vc->automaticGear = true;
        vc->reverseGear = false;
    }
}

// Buttons.

void UIMaster::PauseOn() {
    playButtonClick();
    engine().time().timeScale = 0;
    requestState(GameState::Pause);
}

void UIMaster::PauseOff() {
    playButtonClick();
    engine().time().timeScale = 1;
    requestState(GameState::Play);
}

void UIMaster::MapBtn() {
    float& scale = engine().time().timeScale;
    // Exactly 1 becomes 0 and anything else becomes 1, so a second press undoes the first. No game
    // state is requested.
    scale = scale == 1 ? 0.0f : 1.0f;
}

namespace {

// Restart and NextLevel call this before requesting their state, so the rescue record of the old
// run is not carried into the next.
void clearRescueRecord() {
    if (RescueMaster::instance)
        RescueMaster::current().respInfo.ClearInfo();
    else
        platform::Log::warning("no RescueMaster: no rescue record to clear");
}

}  // namespace

void UIMaster::Restart() {
    playButtonClick();
    clearRescueRecord();
    requestState(GameState::StartLevel);
}

void UIMaster::levelTutorialOfCurrentLevel() {
    const DataContainer& dc = DataContainer::current();
    // at() throws for an index outside the list; a negative one turns into a huge size_t and
    // throws as well.
    const auto& level = dc.levelSettings.at(static_cast<size_t>(dc.currentLevel));
    tutorCanvas->UpdateTutorText({level->tutorial});
}

void UIMaster::NextLevel() {
    playButtonClick();
    clearRescueRecord();
    DataContainer& dc = DataContainer::current();
    // The index stops at the last level: with 10 levels 8 moves to 9, and 9 stays. The tutorial
    // text is fetched afterwards, so it belongs to the level about to start.
    if (dc.currentLevel + 1 < static_cast<int>(dc.levelSettings.size())) ++dc.currentLevel;
    levelTutorialOfCurrentLevel();
    requestState(GameState::LevelTutorial);
}

void UIMaster::ToMainMenu() {
    GameMaster& gm = GameMaster::current();
    // Free ride is saved first, while the car is still active and the state has not been changed.
    if (gm.isFreeRide) gm.SavePlayer();
    requestState(GameState::LevelsMenu);
    gm.playerCarGO->setActive(false);
}

void UIMaster::OpenLevelsMenu() {
    requestState(GameState::LevelsMenu);
    playButtonClick();
}

void UIMaster::OpenStartMenu() {
    requestState(GameState::StartMenu);
    playButtonClick();
}

void UIMaster::StartFreeride() {
    DataContainer& dc = DataContainer::current();
    // Set before StartLevel is requested, because StartGame and onFrame choose what to show by
    // this mode.
    dc.gameMode = GameModes::FREERIDE;
    requestState(GameState::StartLevel);
    // CloseTutorial requests this state once the last free-ride message has been closed.
    tutorCanvas->nextState = GameState::LevelsMenu;
    tutorCanvas->UpdateTutorText(dc.freerideTutorialMessages);
    playButtonClick();
    // Clearing the flag makes the steering chooser open once, not on each free ride.
    if (dc.showControlsSetup) {
        chooseSteeringScreen->setActive(true);
        dc.showControlsSetup = false;
    }
}

void UIMaster::CloseTutorial() {
    // Each press moves one message on; the follow-up state is requested only when none is left.
    if (tutorCanvas->hasNextMessage())
        tutorCanvas->NextMessage();
    else
        requestState(tutorCanvas->nextState);
    playButtonClick();
}

}  // namespace loghaul
