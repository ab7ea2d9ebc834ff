/*
 * Builds the game's screens in one fixed sequence and joins them to the controllers that drive
 * them. buildScreens() runs first: it creates the controllers object, lets the build functions
 * fill the pointers in Screens, then copies those pointers into UIMaster and MenuMaster. The wire
 * and connect functions come later, when the game controller, car, crane or winch exists, and hand
 * over widgets or add click handlers to buttons found by name. The Screens object belongs to a
 * component in the scene, so the returned reference lasts as long as that component.
 */
#include "content/screens/Screens.h"

#include <memory>

#include "content/HudTextsFile.h"
#include "content/screens/MenuScreens.h"
#include "content/screens/SettingsScreen.h"
#include "equipment/CraneMode.h"
#include "equipment/DriveMode.h"
#include "equipment/Manipulator.h"
#include "equipment/ManipulatorScrollbar.h"
#include "equipment/WinchLogic.h"
#include "gameplay/GameMaster.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Scrollbar.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/RateUsPrompt.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/VehicleController.h"
#include "ui/MenuMaster.h"
#include "ui/OverlayQueue.h"
#include "ui/PopupInfo.h"
#include "ui/Tutorial.h"
#include "ui/UIMaster.h"

namespace loghaul::content {

namespace {

// Keeps the screens' directory alive exactly as long as the scene that holds them.
class ScreenDirectory : public platform::Component {
  public:
    explicit ScreenDirectory(platform::Scene& scene) : screens(std::make_unique<Screens>(scene)) {}
    std::unique_ptr<Screens> screens;
};

}  // namespace

// Walks the run of entries that share the name and skips those whose button is gone, since a Ref
// can yield null. The exception covers both cases: a name never used, and one whose buttons no
// longer exist.
platform::Button& Screens::button(const std::string& name) const {
    auto it = kit.buttons().find(name);
    for (; it != kit.buttons().end() && it->first == name; ++it)
        if (platform::Button* b = it->second.get()) return *b;
    throw platform::MissingObjectError("no button named '" + name + "' on the screens");
}

Screens& buildScreens(platform::Scene& scene, const ScreenRefs& refs) {
    // Made before any screen, because buildSettingsScreen() finds this object by name to put its
    // panel on it.
    platform::GameObject& controllers = scene.create(screen_names::Controllers);
    Screens& s = *controllers.addComponent<ScreenDirectory>(scene).screens;
    s.hud = &controllers.addComponent<UIMaster>();
    s.menu = &controllers.addComponent<MenuMaster>();
    // The designer's texts first: the screens take theirs as they are built.
    s.hud->texts = HudTextsFile::loadShipped();

    buildHud(s);
    buildCraneHud(s);
    buildStartMenu(s);
    buildModeMenu(s);
    buildLevelsMenu(s, refs.levelCount);
    buildSteeringChoice(s);
    buildTutorialPanel(s);
    buildPauseScreen(s);
    buildWinScreen(s);
    buildLoseScreen(s);
    buildGarage(s, refs);
    buildRescuePopup(s);
    buildLoadingScreen(s);
    buildPopup(s);
    buildRateUs(s, refs);
    buildSaveNotice(s);
    // Has to follow the start menu and the pause screen: it adds a SETTINGS button to both and
    // copies s.controlsHelp, and it skips whichever of these is still null.
    buildSettingsScreen(s);

    UIMaster& hud = *s.hud;
    hud.tutorCanvas = s.tutorial;
    hud.chooseSteeringScreen = s.steeringChoice;
    // The interstitial and the rate prompt over a result screen come one after the other.
    auto& overlays = controllers.addComponent<OverlayQueue>();
    // The HUD is given this queued prompt rather than the dialog itself, and the menu gets the
    // same queue below, so both line up in one place.
    auto& ratePrompt = controllers.addComponent<QueuedRatePrompt>();
    ratePrompt.queue = overlays;
    ratePrompt.dialog = s.rateUs;
    hud.rateUsPrompt = ratePrompt;
    if (refs.rescueCheckPoints) {
        hud.rescueCP = refs.rescueCheckPoints;
    } else {
        // The HUD shows and hides the group in every level start; an empty one keeps that working.
        platform::Log::warning("screens: no rescue checkpoints given; the rescue points stay hidden");
        hud.rescueCP = scene.create("RescueCheckPointsPlaceholder", &controllers.transform());
    }

    MenuMaster& menu = *s.menu;
    menu.UIGame = s.game;
    menu.UIGameCrane = s.crane;
    menu.UIStartMenu = s.startMenu;
    menu.UILevelsMenu = s.levelsMenu;
    menu.ChangeModeMenu = s.modeMenu;
    menu.tutorial = s.tutorial;
    menu.pauseScreen = s.pause;
    menu.winScreen = s.win;
    menu.loseScreen = s.lose;
    menu.loadingScreen = s.loading;
    menu.menuCamera = refs.menuCamera;
    menu.gameCamera = refs.gameCamera;
    menu.overlays = overlays;
    // A missing camera is logged but does not stop the build; the menu then holds a null camera.
    if (!refs.menuCamera || !refs.gameCamera)
        platform::Log::error("screens: the menu and game cameras are needed");
    return s;
}

// The handlers are added, not replaced, so call this once per set of screens: a second call would
// make one press run RescueButton() twice. A missing button throws MissingObjectError after the
// gauges and offers are already assigned.
void wireScreensToGame(Screens& s, GameMaster& game) {
    game.fuelSlider = s.fuelGauge;
    game.breakingSlider = s.durabilityGauge;
    game.popupInfo = s.popup;
    game.interactionButtonGO = s.fuelOffer;
    game.interactionSubTextGO = s.fuelOfferSubText;
    game.interactionRepairButtonGO = s.repairOffer;
    game.interactionRepairSubTextGO = s.repairOfferSubText;
    game.GearBoxButton = s.gearBox;
    platform::Ref<GameMaster> g = game;
    s.button("RescueButton").onClick.add([g] { g->RescueButton(); });
    s.button("AddGold").onClick.add([g] { g->AddGold(); });
}

void connectCarControls(Screens& s, platform::VehicleController& car) {
    car.playerInput.gasPedal = s.gasPedal;
    car.playerInput.brakePedal = s.brakePedal;
    car.playerInput.leftArrow = s.leftArrow;
    car.playerInput.rightArrow = s.rightArrow;
    car.playerInput.steeringWheel = s.steeringWheel;
    // The gear selector, low gear and the diff lock: taps reach the truck through the HUD's switches.
    platform::Ref<UIMaster> hud = s.hud;
    // The callback holds its own Ref to the HUD, not the Screens reference, and tests it at each
    // tap: once the HUD is gone, the tap is logged and dropped.
    car.drivetrain = [hud](const platform::VehicleControls& c) {
        if (hud)
            hud->TakeDrivetrainTaps(c);
        else
            platform::Log::error("a drivetrain tap with no HUD to take it");
    };
}

void connectCrane(Screens& s, Manipulator& crane, platform::GameObject& car) {
    crane.rotateJoystick = s.baseStick;
    // Reuses the ManipulatorScrollbar already on a bar and adds one only where there is none, so
    // connecting another crane does not stack components.
    auto slider = [](platform::Scrollbar* bar) {
        auto* m = bar->getComponent<ManipulatorScrollbar>();
        return m ? m : &bar->gameObject().addComponent<ManipulatorScrollbar>();
    };
    crane.unit1Scroll = slider(s.boom1Slider);
    crane.unit2Scroll = slider(s.boom2Slider);
    crane.unit4Scroll = slider(s.grappleSlider);
    platform::Ref<Manipulator> c = crane;
    s.button("ReleaseSmoothAll").onClick.add([c] {
        if (c) c->ReleaseSmoothAll();
    });
    // The same find-or-add rule as for the sliders, here and for DriveMode below: a later call
    // just points the existing component at the new car.
    auto* craneMode = s.crane->getComponent<CraneMode>();
    if (!craneMode) craneMode = &s.crane->addComponent<CraneMode>();
    craneMode->playerCarGO = car;
    auto* driveMode = s.game->getComponent<DriveMode>();
    if (!driveMode) driveMode = &s.game->addComponent<DriveMode>();
    driveMode->playerCarGO = car;
}

void connectWinch(Screens& s, WinchLogic& winch) {
    platform::Ref<WinchLogic> w = winch;
    s.button("CanAttach").onClick.add([w] { w->CanAttach(true); });
    s.button("StopDragging").onClick.add([w] { w->StopDragging(); });
    // The pull button gets no click handler here; the winch receives the button itself. The stop
    // button has both, the handler above and the pointer.
    winch.dragButton = &s.button("DragButton");
    winch.stopButton = &s.button("StopDragging");
}

}  // namespace loghaul::content
