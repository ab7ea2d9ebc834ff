#pragma once

#include <string>
#include <vector>

#include "content/screens/ScreenKit.h"
#include "platform/core/Object.h"

namespace platform {
class Button;
class Camera;
class GameObject;
class Joystick;
class PedalControl;
class RateUsDialog;
class Scene;
class Scrollbar;
class Slider;
class SteeringWheel;
class Text;
class VehicleController;
}  // namespace platform

namespace loghaul {
class GameMaster;
class MenuMaster;
class SettingsPanel;
class PopupInfo;
class Tutorial;
class UIMaster;
class UpgradeMaster;
class Manipulator;
class WinchLogic;
}  // namespace loghaul

namespace loghaul::content {

// What the screens need from the rest of the game scene.
struct ScreenRefs {
    platform::Camera* menuCamera = nullptr;
    platform::Camera* gameCamera = nullptr;
    // The rescue checkpoints of the map, shown only in freeride.
    platform::GameObject* rescueCheckPoints = nullptr;
    // Career level buttons to make (the catalogue's length).
    int levelCount = 0;
    // The garage's price list; empty: read from the designer file.
    std::vector<int> garagePrices;
    // The store page the rate prompt opens.
    std::string storeAddress;
};

// Every screen of the game and the widgets the game's other controllers are wired to. Buttons are
// named after the operation they call; kit.buttons() lists them.
struct Screens {
    ScreenKit kit;

    // Controllers.
    UIMaster* hud = nullptr;
    MenuMaster* menu = nullptr;
    Tutorial* tutorial = nullptr;
    PopupInfo* popup = nullptr;
    UpgradeMaster* garage = nullptr;
    platform::RateUsDialog* rateUs = nullptr;

    // Screen roots (scene objects named after the fields of the screen switcher).
    platform::GameObject* startMenu = nullptr;       // "UIStartMenu"
    platform::GameObject* modeMenu = nullptr;        // "ChangeModeMenu"
    platform::GameObject* levelsMenu = nullptr;      // "UILevelsMenu"
    platform::GameObject* steeringChoice = nullptr;  // "ChooseSteeringScreen"
    platform::GameObject* tutorialPanel = nullptr;   // "TutorialPanel"
    platform::GameObject* game = nullptr;            // "UIGame"
    platform::GameObject* crane = nullptr;           // "UIGameCrane"
    platform::GameObject* pause = nullptr;           // "PauseScreen"
    platform::GameObject* win = nullptr;             // "WinScreen"
    platform::GameObject* lose = nullptr;            // "LoseScreen"
    platform::GameObject* garageScreen = nullptr;    // "GarageScreen"
    platform::GameObject* rescuePopup = nullptr;     // "RescuePopup"
    platform::GameObject* loading = nullptr;         // "LoadingScreen"
    platform::GameObject* settingsScreen = nullptr;  // "SettingsScreen", an overlay over any screen
    SettingsPanel* settings = nullptr;

    // Driving HUD widgets for the game controller and the car.
    platform::Slider* fuelGauge = nullptr;
    platform::Slider* durabilityGauge = nullptr;
    platform::GameObject* gearBox = nullptr;  // shown only while the car stands still
    platform::GameObject* fuelOffer = nullptr;
    platform::GameObject* fuelOfferSubText = nullptr;
    platform::GameObject* repairOffer = nullptr;
    platform::GameObject* repairOfferSubText = nullptr;
    platform::PedalControl* gasPedal = nullptr;
    platform::PedalControl* brakePedal = nullptr;
    platform::PedalControl* leftArrow = nullptr;
    platform::PedalControl* rightArrow = nullptr;
    platform::SteeringWheel* steeringWheel = nullptr;
    platform::Text* controlsHelp = nullptr;  // pause screen: the keyboard and gamepad controls
    platform::Text* ghostDelta = nullptr;    // HUD: a checkpoint's time against the best run

    // Crane HUD widgets for the crane.
    platform::Joystick* baseStick = nullptr;     // "RotationStickHor" / "RotationStickVer"
    platform::Joystick* rotatorStick = nullptr;  // "RotationHandHor" / "RotationHandVer"
    platform::Scrollbar* boom1Slider = nullptr;
    platform::Scrollbar* boom2Slider = nullptr;
    platform::Scrollbar* grappleSlider = nullptr;

    // Rescue popup widgets for the rescue service.
    platform::Button* rescueCall = nullptr;
    platform::Button* rescueCancel = nullptr;
    platform::Text* rescuePrice = nullptr;

    explicit Screens(platform::Scene& scene) : kit(scene) {}

    // The first button of that name; MissingObjectError when there is none.
    platform::Button& button(const std::string& name) const;
};

// Builds every screen and the controllers behind them (UIMaster, MenuMaster, the tutorial panel,
// the popup, the garage, the rate prompt), all wired to each other. The screens start hidden; the
// screen switcher shows the start menu on its first frame.
Screens& buildScreens(platform::Scene& scene, const ScreenRefs& refs);

// Connects the HUD to the game controller: gauges, the popup, the refuel and repair offers, the gear
// box group, the rescue and earn buttons.
void wireScreensToGame(Screens& screens, GameMaster& game);

// Gives the car the HUD's pedals, arrows and steering wheel, and its drivetrain switches.
void connectCarControls(Screens& screens, platform::VehicleController& car);

// Gives the crane its joystick and sliders, and the two control screens the car they freeze and
// release.
void connectCrane(Screens& screens, Manipulator& crane, platform::GameObject& car);

// Binds the winch buttons: arm, hold to pull, stop.
void connectWinch(Screens& screens, WinchLogic& winch);

// Object names the scenario runner and tests use.
namespace screen_names {
inline constexpr const char* Controllers = "ScreenControllers";
inline constexpr const char* StartMenu = "UIStartMenu";
inline constexpr const char* ModeMenu = "ChangeModeMenu";
inline constexpr const char* LevelsMenu = "UILevelsMenu";
inline constexpr const char* SteeringChoice = "ChooseSteeringScreen";
inline constexpr const char* TutorialPanel = "TutorialPanel";
inline constexpr const char* Game = "UIGame";
inline constexpr const char* Crane = "UIGameCrane";
inline constexpr const char* Pause = "PauseScreen";
inline constexpr const char* Win = "WinScreen";
inline constexpr const char* Lose = "LoseScreen";
inline constexpr const char* Garage = "GarageScreen";
inline constexpr const char* RescuePopup = "RescuePopup";
inline constexpr const char* Loading = "LoadingScreen";
inline constexpr const char* Popup = "PopupInfo";
inline constexpr const char* RateUs = "RateUs";
inline constexpr const char* SaveNotice = "SaveNotice";
}  // namespace screen_names

}  // namespace loghaul::content
