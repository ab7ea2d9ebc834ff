/*
 * Answers game state changes by showing a screen and starting what goes with it: a level, a
 * tutorial step, a timed wait or an interstitial. The states arrive through a subscription held
 * while the component is enabled, and some steps request the following state themselves. Showing a
 * screen also swaps the cameras and settles the scene's sounds. While an interstitial is up the
 * time scale is held at 0; the scale the game wants meanwhile is remembered and given back on
 * completion or on disabling.
 */
#include "ui/MenuMaster.h"

#include "outreach/QVAdsManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "platform/storage/Settings.h"
#include "ui/Masters.h"
#include "ui/OverlayQueue.h"
#include "ui/Tutorial.h"
#include "ui/UIMaster.h"
#include "world/AudioMaster.h"

namespace loghaul {

MenuMaster* MenuMaster::instance = nullptr;

void MenuMaster::onAwake() {
    instance = this;
}

void MenuMaster::singleton() {
    if (!instance)
        instance = this;
    else if (instance != this)
        scene().destroy(gameObject());
}

void MenuMaster::onDestroy() {
    // onAwake lets a newer switcher take over the pointer, so an older one that is destroyed later
    // must not clear it.
    if (instance == this) instance = nullptr;
}

void MenuMaster::onEnable() {
    subscription_ = GameMaster::addOnGameStateChange([this](GameState s) { GameStateChanged(s); }, this);
    // Both handlers capture a raw this. They are registered with it as owner so that onDisable can
    // remove them by owner.
    QVAdsManager::InterstitialShown.add([this] { holdClockForAd(); }, this);
    QVAdsManager::InterstitialCompleted.add([this] { releaseClock(); }, this);
}

void MenuMaster::onDisable() {
    GameMaster::removeOnGameStateChange(subscription_);
    subscription_ = 0;
    timeAdsCycles_ = 0;  // disabling stops the routines
    QVAdsManager::InterstitialShown.removeOwner(this);
    QVAdsManager::InterstitialCompleted.removeOwner(this);
    // The completion handler has just been removed, so a hold still running has to end here or the
    // clock would stay at 0.
    releaseClock();
}

void MenuMaster::onLateFrame() {
    // After every frame's handlers and routines: whatever set the scale this frame, the next one
    // still stands still.
    keepClockHeld();
}

void MenuMaster::holdClockForAd() {
    platform::Time& time = engine().time();
    // A second show during a hold keeps the stored scale: reading it again would store the held 0,
    // and closing the ad would leave the game stopped.
    if (!adHold_.on) {
        adHold_ = {true, time.timeScale};
        platform::Log::info("MenuMaster: the game's clock stands still while the interstitial is shown");
    }
    time.timeScale = 0;
}

void MenuMaster::keepClockHeld() {
    if (!adHold_.on) return;
    platform::Time& time = engine().time();
    if (time.timeScale == 0) return;
    // A scale other than 0 was set by the game during the hold, so it becomes the one to give
    // back: if 0.5 is found here, 0.5 is stored and the clock returns to 0.
    adHold_.resumeScale = time.timeScale;
    time.timeScale = 0;
}

void MenuMaster::releaseClock() {
    // Without a hold this does nothing, so completion followed by disabling cannot restore an
    // outdated scale.
    if (!adHold_.on) return;
    adHold_.on = false;
    engine().time().timeScale = adHold_.resumeScale;
}

void MenuMaster::onStart() {
    if (AudioMaster::instance)
        AudioMaster::current().RecreateSources();
    else
        platform::Log::warning("MenuMaster: no AudioMaster, the game is silent");
    requestState(GameState::StartMenu);
}

platform::GameObject& MenuMaster::tutorialPanel() const {
    return tutorial->gameObject();
}

void MenuMaster::showInterstitial() {
    // Counted before any check, so requests that end without an ad are included.
    ++interstitialRequests_;
    if (!QVAdsManager::Instance) {
        platform::Log::warning("MenuMaster: no QVAdsManager, no interstitial");
        return;
    }
    if (!overlays) {
        QVAdsManager::Instance->ShowInterstitial();
        return;
    }
    // The queue may run these callbacks much later, so they hold a reference that is tested on
    // each call, not a raw this. The queue asks for showing right after show, so the ad counts as
    // on screen only if InterstitialShown has started the hold by then.
    platform::Ref<MenuMaster> self = *this;
    overlays->request({"Interstitial", OverlayQueue::Kind::Ad,
                       [] {
                           if (QVAdsManager::Instance) QVAdsManager::Instance->ShowInterstitial();
                       },
                       [self] { return self && self->clockHeldForAd(); }});
}

void MenuMaster::GameStateChanged(GameState state) {
    platform::Time& time = engine().time();
    switch (state) {
        case GameState::StartMenu:
            ShowScreen(*UIStartMenu);
            break;
        // Nothing to show here: tutorialStep, which requests this state, puts up the panel itself.
        case GameState::GameTutorial:
            break;
        case GameState::LevelsMenu:
            firstRunCheck();
            break;
        case GameState::Play:
            ShowScreen(*UIGame);
            break;
        case GameState::Pause:
            ShowScreen(*pauseScreen);
            break;
        case GameState::Win:
            // Set before the interstitial is asked for, so that a hold starting now stores 0 and
            // the finished level stays stopped after the ad.
            time.timeScale = 0;
            if (AudioMaster::instance) AudioMaster::current().PlayLevelComplete();
            ShowScreen(*winScreen);
            showInterstitial();
            break;
        case GameState::Lose:
            time.timeScale = 0;
            ShowScreen(*loseScreen);
            showInterstitial();
            if (AudioMaster::instance) AudioMaster::current().PlayLevelFailed();
            break;
        case GameState::LevelTutorial:
            tutorialStep();
            break;
        case GameState::ShowAd:
            ShowScreen(*loadingScreen);
            time.timeScale = 1;
            break;
        case GameState::StartLevel:
            if (DataContainer::current().gameMode == GameModes::FREERIDE) startRoutine(TimeAds());
            showInterstitial();
            if (!UIMaster::instance) throw platform::MissingObjectError("MenuMaster: no UIMaster");
            UIMaster::current().StartGame();
            GameMaster::current().StartGame();
            break;
        case GameState::ShowAdStart:
            ShowScreen(*loadingScreen);
            time.timeScale = 1;
            startRoutine(WaitForAd(GameState::LevelTutorial));
            break;
    }
    if (adHold_.on) {
        // Setting 0 cannot be seen in the scale itself while it is held at 0.
        if (state == GameState::Win || state == GameState::Lose || state == GameState::Pause)
            adHold_.resumeScale = 0;
        // Done at once and not left to the late frame: when ShowAd has just set the scale to 1,
        // that 1 moves into the hold and the clock stays at 0.
        keepClockHeld();
    }
}

void MenuMaster::firstRunCheck() {
    DataContainer& dc = DataContainer::current();
    platform::Settings& settings = platform::Settings::shared();
    // Only the presence of the key counts, not its value. It is written on the first visit to this
    // menu, so later visits skip the reset below.
    if (settings.has(kFirstRunKey)) {
        dc.firstRun = false;
    } else {
        dc.firstRun = true;
        settings.setInt(kFirstRunKey, 0);
    }
    if (dc.firstRun) {
        dc.showControlsSetup = true;
        dc.showMainTutorial = true;
        dc.firstRun = false;
        dc.resetAllToInitialValues();
    }
    ShowScreen(*ChangeModeMenu);
}

// Takes up to two passes before a level. With showMainTutorial set, the general messages are
// shown, LevelTutorial is named as the state to follow and the flag is cleared. The next
// LevelTutorial then takes the other branch, which shows the level's own messages and names
// StartLevel.
void MenuMaster::tutorialStep() {
    DataContainer& dc = DataContainer::current();
    if (dc.showMainTutorial) {
        requestState(GameState::GameTutorial);
        tutorial->nextState = GameState::LevelTutorial;
        tutorial->UpdateTutorText(dc.gameTutorialMessages);
        ShowScreen(tutorialPanel());
        dc.showMainTutorial = false;
    } else {
        std::vector<std::string> messages;
        // Career takes the single text of the current level; at() throws if currentLevel is not in
        // the list, a negative one included.
        if (dc.gameMode != GameModes::CAREER)
            messages = dc.freerideTutorialMessages;
        else
            messages = {dc.levelSettings.at(static_cast<size_t>(dc.currentLevel))->tutorial};
        if (!UIMaster::instance) throw platform::MissingObjectError("MenuMaster: no UIMaster");
        UIMaster::current().tutorCanvas->UpdateTutorText(messages);
        tutorial->nextState = GameState::StartLevel;
        ShowScreen(tutorialPanel());
    }
    // ShowScreen has just switched UIGame off with the others, so it is turned on again to be
    // active together with the panel.
    UIGame->setActive(true);
}

// Switches every listed screen off before the requested one goes on, so a screen already showing
// is also turned off and on again. The tutorial and both cameras must be set; other listed screens
// that are unset only cause a warning.
void MenuMaster::ShowScreen(platform::GameObject& screen) {
    platform::GameObject& panel = tutorialPanel();
    for (platform::GameObject* s :
         {UIGame.get(), UIGameCrane.get(), UIStartMenu.get(), UILevelsMenu.get(), &panel, pauseScreen.get(),
          winScreen.get(), loseScreen.get(), loadingScreen.get(), ChangeModeMenu.get()}) {
        if (s)
            s->setActive(false);
        else
            platform::Log::warning("MenuMaster: a screen is not configured");
    }
    screen.setActive(true);

    // Cameras: exactly one carries the main-camera tag afterwards.
    const bool menuView = &screen == UIStartMenu.get() || &screen == UILevelsMenu.get() ||
                          &screen == &panel || &screen == ChangeModeMenu.get();
    platform::GameObject& menuCam = menuCamera->gameObject();
    platform::GameObject& gameCam = gameCamera->gameObject();
    if (menuView) {
        menuCam.setActive(true);
        menuCam.tag = platform::Camera::kMainCameraTag;
        gameCam.setActive(false);
        gameCam.tag = "Untagged";
    } else {
        menuCam.setActive(false);
        menuCam.tag = "Untagged";
        gameCam.setActive(true);
        gameCam.tag = platform::Camera::kMainCameraTag;
    }

    AudioMaster* audio = AudioMaster::instance;
    // Screens and cameras are settled by now, so a scene without audio loses only the sound.
    if (!audio) return;
    // The sound list differs from the camera one: the mode menu plays the
    // scenery, the win and lose screens silence it.
    const bool silent = &screen == UIStartMenu.get() || &screen == UILevelsMenu.get() ||
                        &screen == winScreen.get() || &screen == loseScreen.get() || &screen == &panel;
    if (silent) {
        for (auto& source : audio->basesAudios)
            if (source) source->stop();
    } else if (!audio->basesAudios.empty()) {
        if (audio->levelResultSource) audio->levelResultSource->stop();
        for (auto& source : audio->basesAudios)
            if (source) source->play();
    }

    // The music's sources must be on the camera that is now the main one. A camera can carry
    // sources of an earlier rebuild (the first one runs before the first screen picks a camera),
    // so the test is where the music source lives, not only whether the camera has any source.
    platform::GameObject& mainCam = menuView ? menuCam : gameCam;
    const bool onMain = audio->BGSource && &audio->BGSource->gameObject() == &mainCam;
    if (!mainCam.getComponent<platform::AudioSource>() || !onMain) audio->RecreateSources();

    // Comes after the possible rebuild, so that the stop reaches the music source now in use.
    if (&screen == winScreen.get() || &screen == loseScreen.get())
        if (audio->BGSource) audio->BGSource->stop();
}

// The delay is fixed and does not look at whether an ad came: ShowAdStart moves on to
// LevelTutorial after kAdWaitSeconds either way.
platform::Routine MenuMaster::WaitForAd(GameState nextScreen) {
    co_await platform::wait::seconds(kAdWaitSeconds);
    requestState(nextScreen);
}

platform::Routine MenuMaster::TimeAds() {
    ++timeAdsCycles_;
    // A cycle never ends by itself; only deactivating the switcher stops it.
    for (;;) {
        // The wait comes first because StartLevel asks for its own interstitial; this cycle adds
        // requests after 240 s, 480 s and so on.
        co_await platform::wait::seconds(kTimeAdsSeconds);
        showInterstitial();
    }
}

}  // namespace loghaul
