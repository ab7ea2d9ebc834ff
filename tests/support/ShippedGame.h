#pragma once

// The game scene as the game builds it (content/GameScene), on the real engine, headless, at a
// 50 Hz frame and physics step, with its saves in a data folder of its own. A test may give the
// career its own levels (the one parameter the scene takes for tests); everything else is the
// shipped wiring, so a binding the game lacks fails here too.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/GameStatics.h"
#include "content/GameContent.h"
#include "content/GameRules.h"
#include "content/GameScene.h"
#include "content/screens/Screens.h"
#include "data/DataContainer.h"
#include "data/PlayerData.h"
#include "equipment/WinchLogic.h"
#include "gameplay/GameMaster.h"
#include "gameplay/Log.h"
#include "gameplay/LogDestroy.h"
#include "platform/EngineServices.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "platform/math/Ray.h"
#include "platform/physics/RaycastHit.h"
#include "platform/math/Angles.h"
#include "platform/net/UrlOpener.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/KeptAside.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/util/Random.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul::test {

constexpr float kShippedStep = 0.02f;

// A career level of a test's own catalogue (what levels.json holds for one level).
struct ShippedLevel {
    bool enableCrashes = false;
    int crashCount = 0;
    bool loadLogs = false;
    int logsCount = 0;
    bool enableCargo = false;
    bool barrels = false;
    bool night = false;
    int startPointNum = 1;
    int finishPointNum = 3;
    int bonus = 100;
    int timeLimit = 0;
    std::vector<int> checkPoints{};
    LevelSettings::LevelState state = LevelSettings::LevelState::Open;
    std::string tutorial = "Test level";
};

struct ShippedGameOptions {
    // Empty: the designer's catalogue (content/data/levels.json).
    std::vector<ShippedLevel> levels;
    // Empty: a fresh temporary folder, removed at the end (a restart passes the first one's).
    std::filesystem::path dataFolder;
    // The weather and the other draws of the run.
    unsigned seed = 1;
    // The scene as the game in a window builds it (the rules only such a game has).
    bool windowed = false;
    // Empty: content/data. Else the folder the career's levels.json and tutorials.json are read
    // from, as the game reads them (not used when `levels` is given).
    std::filesystem::path contentFolder;
};

class ShippedGame {
  public:
    explicit ShippedGame(ShippedGameOptions options = {}) {
        if (options.dataFolder.empty()) {
            std::random_device rd;
            folder_ = std::filesystem::temp_directory_path() /
                      ("loghaul-game-" + std::to_string(rd()) + "-" + std::to_string(rd()));
            std::filesystem::create_directories(folder_);
            ownFolder_ = true;
        } else {
            folder_ = options.dataFolder;
        }
        platform::Random::shared().setSeed(options.seed);
        platform::DataFolder::setOverride(folder_);
        resetGameStatics();
        platform::Log::clear();
        platform::Log::setEchoLevel(platform::LogLevel::Warning);
        platform::KeptAside::takeMessages();
        // Addresses are recorded, not opened.
        platform::UrlOpener::setHook([this](const std::string& url) {
            openedAddresses.push_back(url);
            return true;
        });
        GameMaster::addOnGameStateChange([this](GameState st) { broadcasts.push_back(st); }, this);

        engine.time().fixedDeltaTime = kShippedStep;
        auto services = platform::EngineServices::install(engine);
        ui = &services.ui;
        physics = &services.physics;
        content::GameSceneOptions scene;
        scene.windowed = options.windowed;
        if (!options.levels.empty()) {
            scene.catalogue = [levels = options.levels] { return catalogue(levels); };
        } else if (!options.contentFolder.empty()) {
            scene.catalogue = [dir = options.contentFolder] {
                return content::GameRules::loadCatalogue(dir);
            };
        }
        content::GameScene::registerScenes(engine, std::move(scene));
        engine.loadScene(content::GameScene::kName);
        parts = content::GameScene::parts(engine);
        screens = parts->screens;
        gm = parts->gameMaster.get();
        truck = parts->truck.controller.get();
        truckGO = parts->truck.car.get();
        trailerGO = parts->truck.trailer.get();
        loadBed = parts->truck.cargoSpawnPoint.get();
        menuCamera = parts->menuCamera.get();
        gameCamera = parts->gameCamera.get();
    }

    ~ShippedGame() {
        engine.shutdown();
        GameMaster::removeOnGameStateChangeOwner(this);
        platform::Settings::closeShared();
        platform::DataFolder::setOverride({});
        platform::UrlOpener::setHook({});
        if (ownFolder_) {
            std::error_code ec;
            std::filesystem::remove_all(folder_, ec);
        }
    }
    ShippedGame(const ShippedGame&) = delete;
    ShippedGame& operator=(const ShippedGame&) = delete;

    platform::Engine engine;
    platform::UiSystem* ui = nullptr;
    platform::PhysicsWorld* physics = nullptr;
    content::GameSceneParts* parts = nullptr;
    content::Screens* screens = nullptr;
    GameMaster* gm = nullptr;
    platform::VehicleController* truck = nullptr;
    platform::GameObject* truckGO = nullptr;
    platform::GameObject* trailerGO = nullptr;
    platform::GameObject* loadBed = nullptr;
    platform::Camera* menuCamera = nullptr;
    platform::Camera* gameCamera = nullptr;
    std::vector<GameState> broadcasts;  // every state broadcast, in order
    std::vector<std::string> openedAddresses;

    platform::Scene& scene() { return engine.scene(); }
    DataContainer& data() { return *DataContainer::instance; }
    const std::filesystem::path& dataFolder() const { return folder_; }
    const content::MapLayout& map() { return content::GameContent::of(engine).map(); }

    void run(float seconds) {
        engine.runFrames(static_cast<int>(std::lround(seconds / kShippedStep)), kShippedStep);
    }
    void frames(int n) { engine.runFrames(n, kShippedStep); }

    // Chooses the level (its index in the catalogue, as DataContainer.currentLevel holds it) and
    // the mode and starts the run as the screen switcher does on StartLevel; then lets the truck
    // settle.
    void startCareer(int levelIndex, float settleSeconds = 0.5f) {
        boot();
        data().gameMode = GameModes::CAREER;
        data().currentLevel = levelIndex;
        gm->ChangeGameState(GameState::StartLevel);
        run(settleSeconds);
    }
    void startFreeride(float settleSeconds = 0.5f) {
        boot();
        data().gameMode = GameModes::FREERIDE;
        gm->ChangeGameState(GameState::StartLevel);
        run(settleSeconds);
    }

    // The test is the driver: the player's pedals and keys no longer reach the truck.
    void drive(float throttle, float brake = 0, float steer = 0) {
        truck->playerDriven = false;
        truck->controls.throttle = throttle;
        truck->controls.brake = brake;
        truck->controls.steer = steer;
    }
    platform::Rigidbody& truckBody() { return *truckGO->getComponent<platform::Rigidbody>(); }
    // Puts the truck (and its trailer with it) at a pose; physics carries on from there.
    void teleport(const glm::vec3& position, const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
        truckGO->transform().setPositionAndRotation(position, rotation);
    }
    // The map's ground height under a point.
    float groundAt(float x, float z) { return map().groundHeight(x, z); }
    std::vector<platform::GameObject*> cargoObjects() { return scene().findAllWithTag("Cargo"); }

    // An object by name (active or not), or by a path "Root/Child/..." from an object of that name.
    platform::GameObject* object(const std::string& path) {
        const auto slash = path.find('/');
        platform::GameObject* root = engine.scene().find(path.substr(0, slash), true);
        if (!root || slash == std::string::npos) return root;
        return root->findChild(path.substr(slash + 1));
    }
    // Presses the first active object of that name as a finger would; fails the test when it cannot.
    void press(const std::string& name) {
        EXPECT_TRUE(ui->press(name)) << "could not press " << name;
        frames(1);
    }
    bool canPress(const std::string& name) {
        platform::GameObject* o = object(name);
        if (!o || !o->activeInHierarchy()) return false;
        auto* b = o->getComponent<platform::Button>();
        return b && b->isInteractable();
    }
    bool active(const std::string& name) {
        platform::GameObject* o = object(name);
        return o && o->activeInHierarchy();
    }
    bool shownSelf(const std::string& name) {
        platform::GameObject* o = object(name);
        return o && o->activeSelf();
    }
    // Which of the switched screens are shown.
    std::vector<std::string> shownScreens() {
        static const char* const kSwitched[] = {
            "UIGame",      "UIGameCrane", "UIStartMenu", "UILevelsMenu",  "TutorialPanel",
            "PauseScreen", "WinScreen",   "LoseScreen",  "LoadingScreen", "ChangeModeMenu"};
        std::vector<std::string> out;
        for (const char* name : kSwitched)
            if (active(name)) out.emplace_back(name);
        return out;
    }
    std::string text(const std::string& labelName) {
        platform::GameObject* o = object(labelName);
        if (!o || !o->getComponent<platform::Text>()) {
            ADD_FAILURE() << "no label " << labelName;
            return {};
        }
        return o->getComponent<platform::Text>()->text;
    }
    // Closes the ad of the local network on screen as the player would; false when none shows.
    bool closeAd() {
        platform::LocalAdNetwork* network = platform::LocalAdNetwork::of(engine);
        if (!network || !network->isShowing()) return false;
        press(platform::LocalAdNetwork::kCloseButtonName);
        return true;
    }

    // A loose log of the game's freeride kind (its log rules on it), dropped at a world position.
    platform::GameObject& dropLog(const glm::vec3& position) {
        platform::GameObject& log = scene().instantiate(gm->logFreerideTemplate);
        log.transform().setPosition(position);
        return log;
    }
    // A plain solid box, a test's own object: a wall to drive into, a stand to rest things on.
    platform::GameObject& obstacle(const glm::vec3& centre, const glm::vec3& size) {
        platform::GameObject& o = scene().create("TestObstacle");
        o.transform().setPosition(centre);
        o.addComponent<platform::BoxCollider>().setSize(size);
        return o;
    }
    // The truck at rest on the ground at (x, z), facing `yaw` degrees (0 faces +Z).
    void park(float x, float z, float yaw = 0) {
        teleport({x, groundAt(x, z) + content::MapLayout::kSpawnClearance, z},
                 platform::angles::fromEuler({0, yaw, 0}));
        truckBody().setVelocity(glm::vec3(0));
        trailerGO->getComponent<platform::Rigidbody>()->setVelocity(glm::vec3(0));
    }
    // The depot yard: flat ground around spawn point 1, open for 25 m along its heading.
    glm::vec3 yard() const { return parts->spawnPoints[0]->transform().position(); }
    float yardYaw() const { return parts->spawnPoints[0]->transform().eulerAngles().y; }
    // A wall across the yard, 6 m ahead of spawn point 1.
    platform::GameObject& yardWall(float height = 3) {
        const glm::vec3 at = yard() + content::forwardFromYaw(yardYaw()) * 6.0f;
        platform::GameObject& wall =
            obstacle({at.x, groundAt(at.x, at.z) + height / 2, at.z}, {12, height, 1});
        wall.transform().setRotation(platform::angles::fromEuler({0, yardYaw(), 0}));
        return wall;
    }
    // The truck at spawn point 1, settled on its wheels, truck and trailer sent off at `speed` m/s
    // along its heading (the trailer goes along, or the hitch would hold the truck back). Launched
    // while still dropping from the spawn clearance, its crash would come after a fall.
    void launchFromYard(float speed) {
        park(yard().x, yard().z, yardYaw());
        run(1);
        const glm::vec3 v = content::forwardFromYaw(yardYaw()) * speed;
        truckBody().setVelocity(v);
        trailerGO->getComponent<platform::Rigidbody>()->setVelocity(v);
    }

    // A rope tree the winch can be aimed at: the truck, standing at its place, is turned toward
    // each rope tree 12 to 30 m away, nearest first, until the game camera shows one clear of the
    // HUD whose anchor is the first thing a ray through it meets. The truck is left facing it.
    struct RopeTreeInView {
        platform::GameObject* tree = nullptr;
        glm::vec3 truckAt{};
        float yaw = 0;      // degrees, the truck's heading toward it
        glm::vec2 touch{};  // where to touch it
    };
    std::optional<RopeTreeInView> faceRopeTree() {
        const glm::vec3 from = truckGO->transform().position();
        std::vector<platform::GameObject*> trees;
        for (platform::GameObject* t : scene().findAllWithTag(WinchLogic::kRopeTreeTag)) {
            const float d = glm::distance(t->transform().position(), from);
            if (d > 12 && d < 30) trees.push_back(t);
        }
        std::sort(trees.begin(), trees.end(), [&](platform::GameObject* a, platform::GameObject* b) {
            return glm::distance(a->transform().position(), from) <
                   glm::distance(b->transform().position(), from);
        });
        for (platform::GameObject* t : trees) {
            const glm::vec3 to = t->transform().position() - from;
            const float yaw = glm::degrees(std::atan2(to.x, to.z));
            teleport(from, platform::angles::fromEuler({0, yaw, 0}));
            run(1.5f);
            if (const std::optional<glm::vec2> at = touchPointOf(*t))
                return RopeTreeInView{t, from, yaw, *at};
        }
        return std::nullopt;
    }
    // Where a touch aims the winch at this rope tree through the game camera, if it shows it clear.
    std::optional<glm::vec2> touchPointOf(platform::GameObject& tree) {
        const glm::vec3 anchor = tree.transform().position() + glm::vec3(0, 1, 0);
        const glm::vec3 s = gameCamera->worldToScreenPoint(anchor);
        const glm::vec2 p{s.x, s.y};
        if (s.z <= 0 || p.x < 100 || p.y < 100 || p.x > 1180 || p.y > 620 || ui->widgetAt(p))
            return std::nullopt;
        const platform::Ray ray = gameCamera->screenPointToRay(p);
        platform::RaycastHit hit;
        WinchLogic* winch = WinchLogic::instance(scene());
        if (!winch ||
            !physics->raycast(ray.origin, ray.direction, hit, WinchLogic::kMaxDistance, winch->inputMask))
            return std::nullopt;
        if (!hit.collider ||
            (&hit.collider->gameObject() != &tree && !hit.collider->transform().isChildOf(tree.transform())))
            return std::nullopt;
        return p;
    }

  private:
    // The game's first frame opens the start menu; a level started before it would be left at once.
    void boot() {
        if (engine.time().frameCount == 0) frames(1);
    }

    static std::shared_ptr<DataContainer> catalogue(const std::vector<ShippedLevel>& levels) {
        auto container = content::GameRules::loadCatalogue();
        container->levelSettings.clear();
        for (const ShippedLevel& l : levels) {
            auto ls = std::make_shared<LevelSettings>();
            ls->state = l.state;
            ls->night = l.night;
            ls->enableCrashes = l.enableCrashes;
            ls->crashCount = l.crashCount;
            ls->loadLogs = l.loadLogs;
            ls->logsCount = l.logsCount;
            ls->enableCargo = l.enableCargo;
            ls->cargoType = l.barrels ? LevelSettings::CargoType::BARRELS : LevelSettings::CargoType::LOGS;
            ls->startPointNum = l.startPointNum;
            ls->finishPointNum = l.finishPointNum;
            ls->bonus = l.bonus;
            ls->timeLimit = l.timeLimit;
            ls->checkPoints = l.checkPoints;
            ls->tutorial = l.tutorial;
            container->levelSettings.push_back(ls);
        }
        return container;
    }

    std::filesystem::path folder_;
    bool ownFolder_ = false;
};

// The options of a run on a test's own career levels.
inline ShippedGameOptions withLevels(std::vector<ShippedLevel> levels) {
    ShippedGameOptions o;
    o.levels = std::move(levels);
    return o;
}

}  // namespace loghaul::test
