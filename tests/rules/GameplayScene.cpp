/*
 * Assembles a playable level in code and runs it frame by frame for the rules tests. The
 * constructor first isolates the process-wide state (data folder, settings, profile statics, log),
 * then builds the world, the truck and the controllers, in that order, because each stage keeps
 * pointers that the next one wires up. A test then starts a run with startCareer() or
 * startFreeride(), acts through drive(), teleport() or dropLog(), and advances time with run() or
 * frames(). State changes collect in broadcasts, and the destructor undoes the process-wide setup
 * so the next scene starts afresh.
 */
#include "GameplayScene.h"

#include <cmath>
#include <random>

#include "data/DataMaster.h"
#include "platform/ui/RectTransform.h"
#include "data/PlayerData.h"
#include "equipment/Manipulator.h"
#include "equipment/WinchLogic.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/Log.h"
#include "gameplay/LogDestroy.h"
#include "gameplay/LogsLoadTrigger.h"
#include "gameplay/LogsSpawnPoint.h"
#include "outreach/QVAdsManager.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/DataFolder.h"
#include "data/FogMap.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/PedalControl.h"
#include "platform/vehicle/Trailer.h"
#include "platform/vehicle/VehicleCameraRig.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleFactory.h"
#include "services/RescueMaster.h"
#include "ui/PopupInfo.h"
#include "ui/UIMaster.h"
#include "world/AudioMaster.h"

namespace loghaul::test {

using platform::GameObject;
using platform::Ref;

namespace {

// Spawn points stand on a line across the map, facing +Z; the truck's origin rests about 1.5 m
// above the ground.
constexpr float kSpawnHeight = 1.6f;
// The index counts from zero while the game's point numbers count from one: i = 0 is spawn point 1
// at x = -150, and i = 6 is spawn point 7 at x = 150.
glm::vec3 spawnPosition(int i) {
    return {-150.0f + 50.0f * static_cast<float>(i), kSpawnHeight, 0};
}
// Checkpoints stand along the road straight ahead of spawn point 1, 15 m apart from z = 40.
glm::vec3 checkPointPosition(int i) {
    // Also zero-based: checkpoint 1 is at z = 40, checkpoint 4 at z = 85 and checkpoint 20 at z =
    // 325, still on the ground, which ends at z = 400.
    return {-150.0f, 1.5f, 40.0f + 15.0f * static_cast<float>(i)};
}

// A trigger reports overlaps without blocking, so the truck can drive through these volumes. With
// no parent the object stands at the root of the scene.
GameObject& trigger(platform::Scene& scene, const std::string& name, const glm::vec3& size,
                    platform::Transform* parent = nullptr) {
    GameObject& o = scene.create(name, parent);
    auto& box = o.addComponent<platform::BoxCollider>();
    box.setSize(size);
    box.setTrigger(true);
    return o;
}

// The "Cargo" tag is what cargoObjects() searches for, so logs, loads and barrels made here are
// all found by it.
GameObject& logBody(platform::Scene& scene, const std::string& name, const glm::vec3& size, float mass,
                    platform::Transform* parent) {
    GameObject& o = scene.create(name, parent);
    o.tag = "Cargo";
    o.addComponent<platform::BoxCollider>().setSize(size);
    o.addComponent<platform::Rigidbody>().setMass(mass);
    return o;
}

// Two random numbers in the name keep scenes from sharing a folder, even when several test
// processes run at once.
std::filesystem::path freshFolder() {
    std::random_device rd;
    auto p = std::filesystem::temp_directory_path() /
             ("loghaul-rules-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(p);
    return p;
}

}  // namespace

// The engine member is declared before physics, so it is already constructed when the physics
// world is emplaced in it.
GameplayScene::GameplayScene(std::vector<TestLevel> levels, std::filesystem::path dataFolder)
    : physics(engine.emplace<platform::PhysicsWorld>(engine)) {
    engine.addSystem(physics);
    // The physics step equals the frame length that run() and frames() pass, so a frame advances
    // physics by one step.
    engine.time().fixedDeltaTime = kStep;
    if (dataFolder.empty()) {
        folder_ = freshFolder();
        // Marks the folder for deletion in the destructor. A folder passed in by the caller is
        // left on disk, which lets a second scene read what the first one saved.
        ownFolder_ = true;
    } else {
        folder_ = std::move(dataFolder);
    }
    platform::DataFolder::setOverride(folder_);
    // Settings, profile statics and log entries outlive a scene, so they are dropped before
    // anything is built. The folder override is already in place by then, so settings opened later
    // come from this scene's folder.
    platform::Settings::closeShared();
    PlayerData::resetStatics();
    platform::Log::clear();
    platform::Log::setEchoLevel(platform::LogLevel::Warning);
    buildWorld();
    buildTruck();
    buildControllers(std::move(levels));
}

// The engine shuts down first, while the listener, the broadcasts vector and the data folder still
// exist for anything that runs during shutdown. Settings are closed before the folder is deleted.
GameplayScene::~GameplayScene() {
    engine.shutdown();
    GameMaster::removeOnGameStateChangeOwner(this);
    platform::Settings::closeShared();
    platform::DataFolder::setOverride({});
    if (ownFolder_) {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing, which
        // would end the process from inside a destructor.
        std::filesystem::remove_all(folder_, ec);
    }
}

void GameplayScene::run(float seconds) {
    // Rounding keeps a quotient just below a whole number from losing a frame. 0.5 s gives 25
    // frames; less than half a step gives none.
    engine.runFrames(static_cast<int>(std::lround(seconds / kStep)), kStep);
}

void GameplayScene::frames(int n) {
    engine.runFrames(n, kStep);
}

void GameplayScene::buildWorld() {
    platform::Scene& s = scene();
    // Flat ground, 800 m square, its top at y = 0.
    GameObject& ground = s.create("Terrain");
    auto& hf = ground.addComponent<platform::HeightfieldCollider>();
    // 81 samples 10 m apart span 80 cells, which is 800 m; the -400 offset then puts the middle of
    // the field at the world origin.
    constexpr int n = 81;
    constexpr float spacing = 10;
    hf.setCenter({-400, 0, -400});
    hf.setHeights(std::vector<float>(n * n, 0.0f), n, n, spacing, spacing);

    // A wall to drive into, across the road ahead of spawn point 2.
    wall = &s.create("Wall");
    // The box is 3 m high and centred at 1.5, so it stands on the ground. It covers x from -106 to
    // -94 and leaves the road of spawn point 1, at x = -150, clear.
    wall->transform().setPosition({spawnPosition(1).x, 1.5f, 40});
    wall->addComponent<platform::BoxCollider>().setSize({12, 3, 1});

    for (int i = 0; i < 8; ++i) {
        // Names count from one and the vector from zero: spawnPoints[2] is "SpawnPoint3", the
        // point a level calls finish number 3.
        GameObject& sp = trigger(s, "SpawnPoint" + std::to_string(i + 1), {10, 4, 10});
        // The eighth is a finish on the road, past checkpoint 4.
        sp.transform().setPosition(i < 7 ? spawnPosition(i) : glm::vec3(-150, kSpawnHeight, 110));
        // The marker is looked up by this child name, so renaming it breaks those lookups. It
        // starts hidden.
        GameObject& arrow = s.create("ArrowGO", &sp.transform());
        arrow.transform().setLocalPosition({0, 4, 0});
        arrow.setActive(false);
        spawnPoints.push_back(&sp);
    }
    for (int i = 0; i < 20; ++i) {
        GameObject& cp = trigger(s, "CheckPoint" + std::to_string(i + 1), {8, 4, 2});
        cp.transform().setPosition(checkPointPosition(i));
        // ind carries the one-based number that a level's checkPoints list uses, so checkPoints[3]
        // has ind 4. The points start inactive and become active as the route calls for them.
        cp.addComponent<CheckPoint>().ind = i + 1;
        cp.setActive(false);
        checkPoints.push_back(&cp);
    }
    // Freeride log spots under a parent under the forest: new logs go to the forest.
    GameObject& forest = s.create("Forest");
    GameObject& spots = s.create("LogSpots", &forest.transform());
    for (int i = 0; i < 3; ++i) {
        GameObject& spot = trigger(s, "LogSpot" + std::to_string(i + 1), {4, 3, 6}, &spots.transform());
        // Set as a world position after parenting, so the spots stand at x = 60, 80 and 100
        // whatever the parents' poses are.
        spot.transform().setPosition({60.0f + 20.0f * static_cast<float>(i), 1.5f, -60});
        auto& where = spot.addComponent<LogsSpawnPoint>();
        where.spawnPos = {0, 0, 0};
        where.spawnRot = {0, 90, 0};
        logSpots.push_back(&spot);
    }

    GameObject& cam = s.create("MainCamera");
    cam.tag = platform::Camera::kMainCameraTag;
    cam.addComponent<platform::Camera>();
    cam.addComponent<platform::VehicleCameraRig>();
}

void GameplayScene::buildTruck() {
    platform::Scene& s = scene();
    platform::TruckSpec spec;
    truck = &platform::buildTruck(s, spec, spawnPosition(0));
    truckGO = &truck->gameObject();
    truckGO->tag = "Player";
    // The test supplies the controls itself, through drive().
    truck->playerDriven = false;
    platform::Trailer& trailer = platform::buildTrailer(s, *truck, spec);
    trailerGO = &trailer.gameObject();
    // The trailer hangs under the truck, so the spawn places it by its local pose.
    trailerGO->transform().setParent(&truckGO->transform(), true);

    // The load bed on top of the chassis (its top is 0.75 m above the origin), with the cargo
    // volume; the counting volume of the log-loading levels; the lid that holds a fresh load.
    loadBed = &trigger(s, "LoadBed", {2.4f, 1.6f, 3.8f}, &truckGO->transform());
    // The volume is 1.6 m high around y = 1.55, so it reaches from 0.75, the top of the bed, up to
    // 2.35.
    loadBed->transform().setLocalPosition({0, 1.55f, -1.4f});
    // Same size and pose as the load bed, but a separate object, so the log counting has a trigger
    // volume of its own.
    GameObject& counter = trigger(s, "LogCounter", {2.4f, 1.6f, 3.8f}, &truckGO->transform());
    counter.transform().setLocalPosition({0, 1.55f, -1.4f});
    counter.addComponent<LogsLoadTrigger>().fallSound =
        platform::AudioClip::create("thud", 22050, 1, std::vector<float>(2205, 0.1f));
    GameObject& lid = s.create("TopCollider", &truckGO->transform());
    // The lid is 0.2 m thick around y = 2.5, so its underside is at 2.4, 0.05 m above the cargo
    // volume. Unlike the two volumes it is a solid collider.
    lid.transform().setLocalPosition({0, 2.5f, -1.4f});
    lid.addComponent<platform::BoxCollider>().setSize({2.4f, 0.2f, 3.8f});

    GameObject& dirt = s.create("DirtParticles", &truckGO->transform());
    for (int i = 0; i < 3; ++i) s.create("Dirt" + std::to_string(i), &dirt.transform()).setActive(false);

    // The crane: base, two booms, rotator and the two jaws, one under the other.
    auto& crane = truckGO->addComponent<Manipulator>();
    GameObject& base = s.create("CraneBase", &truckGO->transform());
    base.transform().setLocalPosition({0, 0.75f, 0.4f});
    GameObject& boom1 = s.create("Boom1", &base.transform());
    GameObject& boom2 = s.create("Boom2", &boom1.transform());
    GameObject& rotator = s.create("Rotator", &boom2.transform());
    GameObject& jawTop = s.create("JawTop", &rotator.transform());
    GameObject& jawBottom = s.create("JawBottom", &rotator.transform());
    crane.rotTransform = &base;
    crane.unit1 = &boom1;
    crane.unit2 = &boom2;
    crane.unit3 = &rotator;
    crane.unit4_top = &jawTop;
    crane.unit4_bottom = &jawBottom;
}

void GameplayScene::buildControllers(std::vector<TestLevel> levels) {
    platform::Scene& s = scene();
    // Registered before the GameMaster is created, so its earliest broadcasts are recorded too.
    // The this pointer is the owner key by which the destructor removes the listener.
    GameMaster::addOnGameStateChange([this](GameState st) { broadcasts.push_back(st); }, this);

    auto container = std::make_shared<DataContainer>();
    // Drops any levels the container starts with, so that level i in the catalogue is exactly
    // levels[i] as given to the constructor.
    container->levelSettings.clear();
    for (const TestLevel& l : levels) {
        auto ls = std::make_shared<LevelSettings>();
        ls->state = l.state;
        ls->enableCrashes = l.enableCrashes;
        ls->crashCount = l.crashCount;
        ls->loadLogs = l.loadLogs;
        ls->logsCount = l.logsCount;
        ls->enableCargo = l.enableCargo;
        // Set for every level, even one without cargo; enableCargo is a separate flag.
        ls->cargoType = l.barrels ? LevelSettings::CargoType::BARRELS : LevelSettings::CargoType::LOGS;
        ls->startPointNum = l.startPointNum;
        ls->finishPointNum = l.finishPointNum;
        ls->bonus = l.bonus;
        ls->timeLimit = l.timeLimit;
        ls->checkPoints = l.checkPoints;
        ls->tutorial = "Test level";
        container->levelSettings.push_back(ls);
    }
    s.create("DataMaster")
        .addComponent<DataMaster>(std::vector<std::shared_ptr<BaseDataContainer>>{container});
    s.create("PlayerData").addComponent<PlayerData>();
    s.create("RescueMaster").addComponent<RescueMaster>();
    auto& audio = s.create("AudioMaster").addComponent<AudioMaster>();
    audio.RecreateSources();

    // The HUD: what the game controller touches, and what its win and lose screens fill.
    GameObject& hud = s.create("HUD");
    // The HUD stays inactive until its fields are filled, so nothing that runs on activation finds
    // an unset widget.
    hud.setActive(false);
    auto& ui = hud.addComponent<UIMaster>();
    auto widget = [&](const std::string& name) -> GameObject& { return s.create(name, &hud.transform()); };
    ui.bonusText = &widget("BonusText").addComponent<platform::Text>();
    ui.crashCounter = &widget("CrashCounter").addComponent<platform::Text>();
    ui.nextLevelButton = &widget("NextLevel").addComponent<platform::Button>();
    ui.gearBoxScrollbar = &widget("GearLever").addComponent<platform::Scrollbar>();
    ui.gearBoxButton = &widget("GearButton").addComponent<platform::Button>();
    ui.steeringWheel = &widget("SteeringWheel").addComponent<platform::RectTransform>();
    ui.craneButton = &widget("CraneButton");
    ui.CraneUI = &widget("CraneUI");
    // The order matters to code that indexes inputs: gas is entry 0 and brake is entry 1.
    ui.inputs.push_back(&widget("Gas").addComponent<platform::PedalControl>());
    ui.inputs.push_back(&widget("Brake").addComponent<platform::PedalControl>());
    hud.setActive(true);

    GameObject& popupGO = s.create("Popup");
    auto& popup = popupGO.addComponent<PopupInfo>();
    popup.label = &s.create("PopupText", &popupGO.transform()).addComponent<platform::Text>();
    popupGO.setActive(false);

    GameObject& winchGO = s.create("Winch");
    auto& winch = winchGO.addComponent<WinchLogic>();
    GameObject& fogGO = s.create("FogMap");
    auto& fog = fogGO.addComponent<platform::FogMap>();

    GameObject& gmGO = s.create("GameMaster");
    // Inactive for the same reason as the HUD: the controller needs its points, templates and
    // widgets in place before it wakes up.
    gmGO.setActive(false);
    gm = &gmGO.addComponent<GameMaster>();
    for (GameObject* sp : spawnPoints) gm->spawnPoints.emplace_back(sp);
    for (GameObject* cp : checkPoints) gm->checkPoints.emplace_back(cp->getComponent<CheckPoint>());
    gm->playerCarGO = truckGO;
    gm->explosionGO = &s.create("Explosion");
    gm->cargoSpawnPoint = loadBed;
    for (GameObject* spot : logSpots) gm->freerideCargoSpawnPoints.emplace_back(spot);
    gm->topCollider = truckGO->findChild("TopCollider");
    // The templates are factories that build a new object on each call. A freeride log carries
    // both Log and LogDestroy, a full log load only Log, and barrels neither.
    gm->logFreerideTemplate = {"Log", [](platform::Scene& sc, platform::Transform* parent) -> GameObject& {
                                   GameObject& log = logBody(sc, "Log", {0.5f, 0.5f, 3.5f}, 250, parent);
                                   log.addComponent<Log>();
                                   log.addComponent<LogDestroy>();
                                   return log;
                               }};
    gm->logsTemplate = {"LogsLoad", [](platform::Scene& sc, platform::Transform* parent) -> GameObject& {
                            // One body stands for the whole load. At 2.0 by 0.8 by 3.4 m it fits
                            // inside the 2.4 by 1.6 by 3.8 m cargo volume.
                            GameObject& load = logBody(sc, "LogsLoad", {2.0f, 0.8f, 3.4f}, 1500, parent);
                            load.addComponent<Log>();
                            return load;
                        }};
    gm->barrelsTemplate = {"Barrels", [](platform::Scene& sc, platform::Transform* parent) -> GameObject& {
                               return logBody(sc, "Barrels", {2.0f, 1.0f, 2.0f}, 800, parent);
                           }};
    gm->trailer = trailerGO;
    gm->GearBoxButton = &s.create("GearBoxButton");
    gm->fogMap = &fog;
    gm->popupInfo = &popup;
    // Fills both references passed in. The main text is a child of the button, while the sub text
    // is a sibling under the HUD, so hiding the button alone does not hide the sub text.
    auto serviceButton = [&](const std::string& name, Ref<GameObject>& buttonGO, Ref<GameObject>& subText) {
        GameObject& b = widget(name);
        b.addComponent<platform::Button>();
        s.create(name + "Text", &b.transform()).addComponent<platform::Text>();
        buttonGO = &b;
        subText = &widget(name + "SubText");
    };
    serviceButton("RefuelButton", gm->interactionButtonGO, gm->interactionSubTextGO);
    serviceButton("RepairButton", gm->interactionRepairButtonGO, gm->interactionRepairSubTextGO);
    gm->fuelSlider = &widget("FuelGauge").addComponent<platform::Slider>();
    gm->breakingSlider = &widget("DurabilityGauge").addComponent<platform::Slider>();
    gm->winch = &winch;
    // Activation comes after every assignment above; add new GameMaster fields before this line.
    gmGO.setActive(true);

    // What counts as a crash is configuration: every impact the truck reports but the trailer's.
    truck->onImpact.add(
        [this](const platform::VehicleImpact& impact) {
            // The trailer hangs on the truck and can knock against it, so its impacts are ignored.
            // The call is made whatever the level's enableCrashes says.
            if (impact.other != trailerGO) gm->AddCrash();
        },
        this);
}

// The level is a zero-based index into the constructor's list. Mode and level must be set before
// StartGame(). With settleSeconds at 0 no frame runs, so the caller sees the state exactly as
// StartGame() left it.
void GameplayScene::startCareer(int level, float settleSeconds) {
    data().gameMode = GameModes::CAREER;
    data().currentLevel = level;
    gm->StartGame();
    run(settleSeconds);
}

// currentLevel is left as it was; only the mode changes.
void GameplayScene::startFreeride(float settleSeconds) {
    data().gameMode = GameModes::FREERIDE;
    gm->StartGame();
    run(settleSeconds);
}

platform::Rigidbody& GameplayScene::truckBody() {
    return *truckGO->getComponent<platform::Rigidbody>();
}

// Writes all three controls each time, so leaving out brake or steer sets them back to 0 rather
// than keeping the earlier value.
void GameplayScene::drive(float throttle, float brake, float steer) {
    truck->controls.throttle = throttle;
    truck->controls.brake = brake;
    truck->controls.steer = steer;
}

// Writes only the pose. Velocity is not reset here; a test that needs the truck at rest must see
// to that through truckBody().
void GameplayScene::teleport(const glm::vec3& position, const glm::quat& rotation) {
    truckGO->transform().setPositionAndRotation(position, rotation);
}

std::vector<GameObject*> GameplayScene::cargoObjects() {
    return scene().findAllWithTag("Cargo");
}

// Has the same size, mass and components as the freeride log template, so the delivery rules meet
// the same kind of object. It has no parent, so the position is a world one from the start.
GameObject& GameplayScene::dropLog(const glm::vec3& position) {
    GameObject& log = logBody(scene(), "LooseLog", {0.5f, 0.5f, 3.5f}, 250, nullptr);
    log.addComponent<Log>();
    log.addComponent<LogDestroy>();
    log.transform().setPosition(position);
    return log;
}

}  // namespace loghaul::test
