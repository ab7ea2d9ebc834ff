#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "ui/HudTexts.h"

namespace platform {
class Button;
class PedalControl;
class RateUsPrompt;
class RectTransform;
class Scrollbar;
class Text;
class VehicleController;
struct DrivetrainTaps;
struct VehicleControls;
}  // namespace platform

namespace loghaul {

class Tutorial;

// The in-game HUD: timer, crash counter, gear selector, low gear and diff lock, the steering
// schemes and the buttons of the pause, map, win and lose screens. It changes screens only by
// requesting game states.
class UIMaster : public platform::Component {
  public:
    static UIMaster* instance;
    static UIMaster& current() { return platform::requiredInstance(instance, "UIMaster in the scene"); }

    platform::Ref<Tutorial> tutorCanvas;
    platform::Ref<platform::GameObject> CraneUI;
    platform::Ref<platform::Text> bonusText;
    platform::Ref<platform::Text> crashCounter;
    std::vector<platform::Ref<platform::Text>> timerTexts;
    std::vector<platform::Ref<platform::PedalControl>> inputs;
    platform::Ref<platform::GameObject> chooseSteeringScreen;
    platform::Ref<platform::Button> nextLevelButton;
    platform::Ref<platform::Scrollbar> gearBoxScrollbar;
    platform::Ref<platform::Button> gearBoxButton;
    platform::Ref<platform::GameObject> lowOffButton, lowOnButton;
    platform::Ref<platform::GameObject> diffLockOffButton, diffLockOnButton;
    platform::Ref<platform::RectTransform> steeringWheel;
    std::vector<platform::Ref<platform::GameObject>> arrows;
    platform::Ref<platform::GameObject> rescueBtn;
    platform::Ref<platform::GameObject> rescueCP;
    platform::Ref<platform::GameObject> craneButton;
    // The rate-the-app window the win screen asks for.
    platform::Ref<platform::RateUsPrompt> rateUsPrompt;

    // What a driver reads at a glance: the speed (km/h), the gear ("D1", "R"), the low-gear and
    // diff-lock tags (shown while on), the run's objective on each HUD, and why a run was lost.
    HudTexts texts;
    platform::Ref<platform::Text> speedText;
    platform::Ref<platform::Text> gearText;
    platform::Ref<platform::GameObject> lowGearTag, diffLockTag;
    std::vector<platform::Ref<platform::Text>> objectiveTexts;
    platform::Ref<platform::Text> loseCauseText;

    // The objective line of the run under way, and the lose screen's line for the last loss.
    std::string Objective() const;
    std::string LoseCauseLine() const;

    // Remaining time as the timer shows it: whole seconds (halves to even) as "mm:ss", the
    // minutes growing past two digits ("100:00"). Below zero it reads "00:00".
    static std::string FormatTime(float seconds);

    void StartGame();
    void CountCrashes(int crashNum, int limit);
    void UpdateWinScreen(int bonus);
    void UpdateLoseScreen();

    // Steering schemes.
    void ApplyControls();
    void ControlsDriveWheel();
    void ControlsArrows();
    void ControlsGyro();

    void ChangeGear(float val);
    // The toggle buttons: a tap, which the car's next physics step takes (TakeDrivetrainTaps).
    void LowGear();
    void DiffLock();
    // The drivetrain taps of a step's controls, whoever made them, each as its button works: the
    // gear selector, then low gear, then the diff lock.
    void TakeDrivetrainTaps(const platform::VehicleControls& controls);
    // Whether the button of that tap can be pressed just now, which a driver asks before it taps
    // (the selector shows only while the truck stands; the HUD hides them all in crane control).
    bool CanTap(bool platform::DrivetrainTaps::*which) const;

    // Buttons.
    void PauseOn();
    void PauseOff();
    void MapBtn();
    void Restart();
    void NextLevel();
    void ToMainMenu();
    void OpenLevelsMenu();
    void OpenStartMenu();
    void StartFreeride();
    void CloseTutorial();

    // Keeps the first one as instance; a later one destroys its own object. Nothing calls it.
    void singleton();

    void onAwake() override;
    void onFrame() override;
    void onDestroy() override;

  private:
    enum class Scheme { Wheel, Arrows, Gyro };
    void applyScheme(Scheme scheme);
    void chooseScheme(Scheme scheme);
    void toggleGear();
    void tap(bool platform::DrivetrainTaps::*which);
    // Flip the toggle's buttons and GameMaster's state at once.
    void switchLowGear();
    void switchDiffLock();
    void setSteeringWheelShown(bool shown);
    void setArrowsShown(bool shown);
    platform::VehicleController* car() const;
    void levelTutorialOfCurrentLevel();
    void updateReadouts();
    bool warnedNoGame_ = false;
};

}  // namespace loghaul
