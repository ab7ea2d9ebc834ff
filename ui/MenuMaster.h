#pragma once

#include "gameplay/GameState.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace platform {
class Camera;
}

namespace loghaul {

class OverlayQueue;
class Tutorial;

// The screen switcher: turns every game state into one visible screen, swaps the menu and game
// cameras, stops or plays the scenery sounds, asks for interstitials and starts levels.
class MenuMaster : public platform::Component {
  public:
    static MenuMaster* instance;
    static MenuMaster& current() { return platform::requiredInstance(instance, "MenuMaster in the scene"); }

    static constexpr const char* kFirstRunKey = "FirstRun";
    static constexpr double kAdWaitSeconds = 1;
    static constexpr double kTimeAdsSeconds = 240;

    platform::Ref<platform::GameObject> UIGame;
    platform::Ref<platform::GameObject> UIGameCrane;
    platform::Ref<platform::GameObject> UIStartMenu;
    platform::Ref<platform::GameObject> UILevelsMenu;
    platform::Ref<platform::GameObject> ChangeModeMenu;
    platform::Ref<Tutorial> tutorial;
    platform::Ref<platform::GameObject> pauseScreen, winScreen, loseScreen, loadingScreen;
    platform::Ref<platform::Camera> menuCamera, gameCamera;
    // Interstitials wait here for the overlay on screen; unset: they are shown at once.
    platform::Ref<OverlayQueue> overlays;

    void GameStateChanged(GameState state);
    void ShowScreen(platform::GameObject& screen);
    platform::Routine WaitForAd(GameState nextScreen);
    platform::Routine TimeAds();

    // How many 240 s interstitial cycles are running.
    int timeAdsCycles() const { return timeAdsCycles_; }
    // How many interstitials this switcher has asked for.
    int interstitialRequests() const { return interstitialRequests_; }
    // Whether an interstitial on screen holds the game's clock.
    bool clockHeldForAd() const { return adHold_.on; }

    // Keeps the first one as instance; a later one destroys its own object. Nothing calls it.
    void singleton();

    void onAwake() override;
    void onEnable() override;
    void onStart() override;
    void onLateFrame() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    void firstRunCheck();
    void tutorialStep();
    void showInterstitial();
    platform::GameObject& tutorialPanel() const;
    // An interstitial stops the clock (time scale 0) while it is up, so a level loses no time to it;
    // `resumeScale` follows what the game sets meanwhile and is the scale given back on closing.
    struct AdHold {
        bool on = false;
        float resumeScale = 1;
    };
    void holdClockForAd();
    void keepClockHeld();
    void releaseClock();
    AdHold adHold_;
    platform::Subscription subscription_ = 0;
    int timeAdsCycles_ = 0;
    int interstitialRequests_ = 0;
};

}  // namespace loghaul
