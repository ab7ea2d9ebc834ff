/*
 * Builds a small playable world in code, wires the game's screens to it, and lets tests press
 * buttons, advance time and read what is on show. The constructor first resets state shared by the
 * whole process (data folder, settings, player statics, log, address hook), then installs the
 * engine services and calls build(), which activates the game master and the winch last, once
 * everything they refer to exists. The helpers find objects by name or path through object(), and
 * run(), frames() and press() move time in steps of kUiStep. The destructor clears the shared
 * overrides, so two scenes alive at once would disturb each other.
 */
#include "UiScene.h"

#include <random>

#include <gtest/gtest.h>

#include "content/TruckBuilder.h"
#include "data/DataMaster.h"
#include "data/FogMap.h"
#include "data/PlayerData.h"
#include "equipment/WinchLogic.h"
#include "gameplay/CheckPoint.h"
#include "outreach/QVAdsManager.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/EngineServices.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "platform/net/UrlOpener.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleCameraRig.h"
#include "platform/vehicle/VehicleController.h"
#include "services/RescueMaster.h"
#include "world/AudioMaster.h"
#include "world/Sounds.h"

namespace loghaul::test {

using platform::GameObject;

namespace {

// Index 0 gives x = -150 and index 6 gives x = 150. build() also places the truck at index 0, so
// it starts on SpawnPoint1.
glm::vec3 spawnPosition(int i) {
    return {-150.0f + 50.0f * static_cast<float>(i), 0.2f, 0};
}

// The box is a trigger, so the truck can drive through it while overlaps are still reported.
GameObject& trigger(platform::Scene& s, const std::string& name, const glm::vec3& size, const glm::vec3& at) {
    GameObject& o = s.create(name);
    o.transform().setPosition(at);
    auto& box = o.addComponent<platform::BoxCollider>();
    box.setSize(size);
    box.setTrigger(true);
    return o;
}

// Two random numbers in the name make a clash between test runs unlikely. A clash would pass
// unnoticed, since create_directories accepts a folder that already exists; a real failure throws.
std::filesystem::path freshFolder() {
    std::random_device rd;
    auto p = std::filesystem::temp_directory_path() /
             ("loghaul-ui-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(p);
    return p;
}

// shownScreens() reports in this order. A name that matches no object counts as not shown, so a
// renamed screen would drop out of the results without an error.
const char* const kSwitched[] = {"UIGame",        "UIGameCrane",   "UIStartMenu", "UILevelsMenu",
                                 "TutorialPanel", "PauseScreen",   "WinScreen",   "LoseScreen",
                                 "LoadingScreen", "ChangeModeMenu"};

}  // namespace

UiScene::UiScene(std::vector<UiLevel> levels, std::filesystem::path dataFolder, bool adNetwork) {
    // A folder passed in belongs to the caller and outlives this scene, so a later UiScene can
    // start from the data left there. Only a folder made here is deleted by the destructor.
    if (dataFolder.empty()) {
        folder_ = freshFolder();
        ownFolder_ = true;
    } else {
        folder_ = std::move(dataFolder);
    }
    // All of this comes before any object is created, so nothing in build() starts from the
    // settings or player data of an earlier scene in the same process.
    platform::DataFolder::setOverride(folder_);
    platform::Settings::closeShared();
    PlayerData::resetStatics();
    platform::Log::clear();
    // Store pages are recorded, not opened.
    platform::UrlOpener::setHook([this](const std::string& url) {
        // The hook captures this object, so the destructor has to remove it before openedAddresses
        // goes away.
        openedAddresses.push_back(url);
        return true;
    });
    auto services = platform::EngineServices::install(engine);
    ui = &services.ui;
    // The fixed step equals the frame step that run() and frames() use, which keeps frames and
    // physics steps in line.
    engine.time().fixedDeltaTime = kUiStep;
    build(std::move(levels), adNetwork);
}

UiScene::~UiScene() {
    // Shut down explicitly while the settings and the data folder are still in place. The settings
    // are then closed before the folder is removed.
    engine.shutdown();
    GameMaster::removeOnGameStateChangeOwner(this);
    platform::Settings::closeShared();
    platform::DataFolder::setOverride({});
    platform::UrlOpener::setHook({});
    if (ownFolder_) {
        // With an error code, a folder that cannot be removed is ignored; an exception leaving a
        // destructor would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

void UiScene::build(std::vector<UiLevel> levels, bool adNetwork) {
    platform::Scene& s = engine.scene();
    // Registered before any object exists, so states broadcast during the build are recorded too.
    // `this` is the owner key by which the destructor removes the listener.
    GameMaster::addOnGameStateChange([this](GameState st) { broadcasts.push_back(st); }, this);

    GameObject& ground = s.create("Terrain");
    auto& hf = ground.addComponent<platform::HeightfieldCollider>();
    hf.setCenter({-400, 0, -400});
    // 81 samples a side make 80 cells of 10, so the ground is 800 across. The offset of -400 puts
    // the origin in its middle, and the farthest checkpoint (z = 325) still lies on it.
    hf.setHeights(std::vector<float>(81 * 81, 0.0f), 81, 81, 10, 10);
    std::vector<GameObject*> spawns, checks;
    for (int i = 0; i < 7; ++i) {
        GameObject& sp = trigger(s, "SpawnPoint" + std::to_string(i + 1), {10, 4, 10}, spawnPosition(i));
        GameObject& arrow = s.create("ArrowGO", &sp.transform());
        arrow.setActive(false);
        spawns.push_back(&sp);
    }
    // The checkpoints stand in a row in z from 40 to 40 + 15 x 19 = 325, at the same x as the
    // first spawn point. Their `ind` counts from 1, like their names.
    for (int i = 0; i < 20; ++i) {
        GameObject& cp = trigger(s, "CheckPoint" + std::to_string(i + 1), {8, 4, 2},
                                 {-150.0f, 1.5f, 40.0f + 15.0f * static_cast<float>(i)});
        cp.addComponent<CheckPoint>().ind = i + 1;
        cp.setActive(false);
        checks.push_back(&cp);
    }

    content::TruckParts truck = content::TruckBuilder::build(s, spawnPosition(0), 0);
    car = truck.controller.get();
    car->playerDriven = false;

    GameObject& menuCamGO = s.create("MenuCamera");
    menuCamera = &menuCamGO.addComponent<platform::Camera>();
    GameObject& gameCamGO = s.create("GameCamera");
    // Only the game camera gets this tag here, so a lookup by tag does not pick the menu camera.
    gameCamGO.tag = platform::Camera::kMainCameraTag;
    gameCamera = &gameCamGO.addComponent<platform::Camera>();
    gameCamGO.addComponent<platform::VehicleCameraRig>();

    auto container = std::make_shared<DataContainer>();
    // Drop any levels the container starts with, so that its count agrees with refs.levelCount
    // below.
    container->levelSettings.clear();
    for (const UiLevel& l : levels) {
        auto ls = std::make_shared<LevelSettings>();
        ls->state = l.state;
        ls->timeLimit = l.timeLimit;
        ls->enableCrashes = l.enableCrashes;
        ls->crashCount = l.crashCount;
        ls->bonus = l.bonus;
        ls->startPointNum = 1;
        ls->finishPointNum = 3;
        // No level has checkpoints by default; a test that needs them must set them through
        // data().
        ls->checkPoints = {};
        ls->tutorial = l.tutorial;
        container->levelSettings.push_back(ls);
    }
    container->gameTutorialMessages = {"Welcome", "Drive with the pedals", "Good luck"};
    container->freerideTutorialMessages = {"Freeride: the whole map"};
    s.create("DataMaster")
        .addComponent<DataMaster>(std::vector<std::shared_ptr<BaseDataContainer>>{container});
    s.create("PlayerData").addComponent<PlayerData>();
    s.create("RescueMaster").addComponent<RescueMaster>();
    GameObject& adsGO = s.create("Ads");
    // The object stays inactive until the switch and the ids are set, so the manager does not
    // start up with half its settings.
    adsGO.setActive(false);
    auto& ads = adsGO.addComponent<QVAdsManager>();
    if (adNetwork) {
        platform::LocalAdNetwork::install(engine);
        ads.useAdSdk = true;
        ads.interstitialId = "test-interstitial";
        ads.rewardedId = "test-rewarded";
    }
    adsGO.setActive(true);
    auto& audio = s.create("AudioMaster").addComponent<AudioMaster>();
    audio.menuBGClip = Sounds::makeMenuMusic();
    audio.levelBGClip = Sounds::makeLevelMusic();
    audio.levelCompleteClip = Sounds::makeLevelComplete();
    audio.levelFailedClip = Sounds::makeLevelFailed();
    audio.buttonClickClip = Sounds::makeButtonClick();
    // The scenery: one looping source the screens stop and play.
    GameObject& scenery = s.create("Scenery");
    auto& ambience = scenery.addComponent<platform::AudioSource>();
    ambience.setClip(Sounds::makeMenuMusic());
    ambience.loop = true;
    audio.basesAudios = {&ambience};

    GameObject& winchGO = s.create("Winch");
    // Inactive until connectWinch() has tied it to the screens; it is switched on after the game
    // master.
    winchGO.setActive(false);
    auto& winch = winchGO.addComponent<WinchLogic>();
    auto& fog = s.create("FogMap").addComponent<platform::FogMap>();

    content::ScreenRefs refs;
    refs.menuCamera = menuCamera;
    refs.gameCamera = gameCamera;
    refs.levelCount = static_cast<int>(levels.size());
    refs.garagePrices = {0, 100, 200};
    refs.storeAddress = "https://example.org/loghaul";
    screens = &content::buildScreens(s, refs);

    GameObject& gmGO = s.create("GameMaster");
    // Kept inactive while its references are filled in and the screens are wired, so its start-up
    // code finds them complete.
    gmGO.setActive(false);
    gm = &gmGO.addComponent<GameMaster>();
    // Both lists keep creation order, so index 0 holds SpawnPoint1 and CheckPoint1.
    for (GameObject* sp : spawns) gm->spawnPoints.emplace_back(sp);
    for (GameObject* cp : checks) gm->checkPoints.emplace_back(cp->getComponent<CheckPoint>());
    gm->playerCarGO = truck.car;
    gm->explosionGO = &s.create("Explosion");
    gm->cargoSpawnPoint = truck.cargoSpawnPoint;
    gm->topCollider = truck.topCollider;
    gm->trailer = truck.trailer;
    gm->fogMap = &fog;
    gm->winch = &winch;
    content::wireScreensToGame(*screens, *gm);
    content::connectCarControls(*screens, *car);
    content::connectCrane(*screens, *truck.manipulator, *truck.car);
    content::connectWinch(*screens, winch);
    gmGO.setActive(true);
    winchGO.setActive(true);
}

// Rounds to the nearest whole frame, because a quotient just under a whole number would lose a
// frame if cut off: 0.6 s gives 30 frames. Less than half a step gives none.
void UiScene::run(float seconds) {
    engine.runFrames(static_cast<int>(std::lround(seconds / kUiStep)), kUiStep);
}

void UiScene::frames(int n) {
    engine.runFrames(n, kUiStep);
}

// A failed press is recorded but does not stop the test. The frame afterwards lets the click take
// effect before the caller checks anything.
void UiScene::press(const std::string& name) {
    EXPECT_TRUE(ui->press(name)) << "could not press " << name;
    frames(1);
}

// For "A/B/C" it finds A in the scene, then asks A for "B/C". Returns null when either lookup
// fails.
GameObject* UiScene::object(const std::string& path) {
    const auto slash = path.find('/');
    GameObject* root = engine.scene().find(path.substr(0, slash), true);
    if (!root || slash == std::string::npos) return root;
    return root->findChild(path.substr(slash + 1));
}

// A missing object or one without a button gives false, not a test failure.
bool UiScene::canPress(const std::string& name) {
    GameObject* o = object(name);
    if (!o) return false;
    auto* b = o->getComponent<platform::Button>();
    return b && b->isInteractable();
}

bool UiScene::active(const std::string& name) {
    GameObject* o = object(name);
    return o && o->activeInHierarchy();
}

bool UiScene::shownSelf(const std::string& name) {
    GameObject* o = object(name);
    return o && o->activeSelf();
}

// Uses active(), so a screen under a hidden parent is left out; several can be listed at once.
std::vector<std::string> UiScene::shownScreens() {
    std::vector<std::string> out;
    for (const char* name : kSwitched)
        if (active(name)) out.emplace_back(name);
    return out;
}

std::string UiScene::text(const std::string& labelName) {
    GameObject* o = object(labelName);
    // The recorded failure tells a missing label apart from one whose text is empty, as both
    // return an empty string.
    if (!o || !o->getComponent<platform::Text>()) {
        ADD_FAILURE() << "no label " << labelName;
        return {};
    }
    return o->getComponent<platform::Text>()->text;
}

}  // namespace loghaul::test
