/*
 * Puts the game's behaviour onto a scene whose objects are already built. wire() creates the
 * masters, audio, weather, screens, winch and GameMaster and hands them the objects they work
 * with. The order carries the dependencies: the catalogue and prices come before the screens, the
 * screens before the truck, whose buttons are looked up by name, and the map before the
 * GameMaster, which collects the CheckPoint components added there. The prefab helpers wrap a
 * template's build function, so their rules go onto whatever that template builds later.
 */
#include "content/GameRules.h"

#include <string>

#include "content/CareerCatalogue.h"
#include "content/ContentNames.h"
#include "content/CrashReporter.h"
#include "content/Daylight.h"
#include "content/FogWiring.h"
#include "content/GameContent.h"
#include "content/GameScene.h"
#include "content/FocusPause.h"
#include "content/replay/GhostRun.h"
#include "content/replay/ReplayRecorder.h"
#include "content/CameraControls.h"
#include "content/Cameras.h"
#include "content/KeyboardControls.h"
#include "content/MastersSeam.h"
#include "ui/SettingsPanel.h"
#include "content/Prefabs.h"
#include "content/data/LevelCatalogueFile.h"
#include "content/outreach/OutreachBuilder.h"
#include "content/screens/MenuScreens.h"
#include "content/screens/Screens.h"
#include "data/DataContainer.h"
#include "data/DataMaster.h"
#include "data/FogMap.h"
#include "data/PlayerData.h"
#include "equipment/Manipulator.h"
#include "equipment/WinchLogic.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/GameMaster.h"
#include "gameplay/Log.h"
#include "gameplay/LogDestroy.h"
#include "gameplay/LogTrigger.h"
#include "gameplay/LogsLoadTrigger.h"
#include "gameplay/LogsSpawnPoint.h"
#include "gameplay/TargetArrow.h"
#include "outreach/QVAdsManager.h"
#include "outreach/QVSocialButtons.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/LineRenderer.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/ParticleEmitter.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/VehicleCameraRig.h"
#include "platform/vehicle/VehicleController.h"
#include "services/Deformable.h"
#include "services/Deformer.h"
#include "services/DirtTrigger.h"
#include "services/HeadLights.h"
#include "services/HornButton.h"
#include "services/ObjectBreaker.h"
#include "services/kostilBody.h"
#include "services/RainEffect.h"
#include "services/RefillStat.h"
#include "services/RescueCheckPoint.h"
#include "services/RescueLogic.h"
#include "services/RescueMaster.h"
#include "services/VehicleRules.h"
#include "ui/GuideMarker.h"
#include "ui/MapMarkers.h"
#include "world/AudioMaster.h"
#include "world/DayTimeMaster.h"
#include "world/Sounds.h"

namespace loghaul::content {

using namespace platform;

namespace {

// The load templates with the log rules on every log.
Prefab withLogRules(Prefab p, bool destroyWhenDisabled) {
    // Taken out first, because p.build is replaced below by a wrapper that calls it. Capturing
    // p.build through p itself would make the wrapper call itself.
    auto build = p.build;
    p.build = [build, destroyWhenDisabled](Scene& scene, Transform* parent) -> GameObject& {
        GameObject& root = build(scene, parent);
        std::vector<GameObject*> logs;
        // An explicit stack walks the whole tree, root included, so it does not matter whether the
        // body sits on the template's root or deeper down.
        std::vector<Transform*> open{&root.transform()};
        while (!open.empty()) {
            Transform* t = open.back();
            open.pop_back();
            // Having a Rigidbody is what makes an object count as a log; a parent that merely
            // groups the logs is passed over.
            if (t->gameObject().getComponent<Rigidbody>()) logs.push_back(&t->gameObject());
            for (Transform* c : t->children()) open.push_back(c);
        }
        for (GameObject* log : logs) {
            // This is the game's log component, not platform::Log, the logger used further down.
            log->addComponent<loghaul::Log>();
            // The caller decides by template: wire() passes false for the level's log load and
            // true for the freeride log.
            if (destroyWhenDisabled) log->addComponent<LogDestroy>();
        }
        return root;
    };
    return p;
}

// The logs the crane handles are kept from sudden kicks: one dropped from the grapple lands on the
// bed or the ground without bouncing off. Not the truck (the winch pulls it by setting its
// velocity) nor a load stacked on the bed (it would keep the stack from settling and spill it).
Prefab withStabilisers(Prefab p) {
    auto build = p.build;
    // Wraps whatever build function the prefab has by now. Around withLogRules, the inner wrapper
    // runs first and this one then walks the finished tree, so both sets of components end up on
    // the same log.
    p.build = [build](Scene& scene, Transform* parent) -> GameObject& {
        GameObject& root = build(scene, parent);
        std::vector<Transform*> open{&root.transform()};
        while (!open.empty()) {
            Transform* t = open.back();
            open.pop_back();
            if (auto* body = t->gameObject().getComponent<Rigidbody>())
                t->gameObject().addComponent<kostilBody>(*body);
            for (Transform* c : t->children()) open.push_back(c);
        }
        return root;
    };
    return p;
}

// Adds a new source at every call and returns it, so that the caller can set its volume or keep
// its address. With playOnAwake off, switching the object on does not start the sound; something
// has to play it.
AudioSource& soundOn(GameObject& o, const AudioClipPtr& clip, bool loop) {
    auto& s = o.addComponent<AudioSource>();
    s.setClip(clip);
    s.loop = loop;
    s.playOnAwake = false;
    return s;
}

void wireMap(GameSceneParts& parts, GameContent& content) {
    const MapLayout& map = content.map();
    // The objects and the map's check points are matched by index: object k takes the ind of entry
    // k. Both lists must therefore keep the same order, and the map needs at least as many entries
    // as there are objects.
    for (size_t k = 0; k < parts.checkPoints.size(); ++k)
        parts.checkPoints[k]->addComponent<CheckPoint>().ind = map.checkPoints()[k].ind;
    for (auto& spot : parts.logSpawnPoints) {
        auto& where = spot->addComponent<LogsSpawnPoint>();
        // Logs lie along the spot's length (its Z), a little above the ground.
        where.spawnPos = {0, Prefabs::kLogRadius + 0.15f, 0};
        where.spawnRot = {0, 90, 0};
    }
    // Both kinds of station use the same component, and carStat alone decides what is refilled.
    for (auto& s : parts.props.refuelStations) s->addComponent<RefillStat>().carStat = CarStats::Fuel;
    for (auto& s : parts.props.repairStations) s->addComponent<RefillStat>().carStat = CarStats::Breaking;
    // These two are static, shared by all stations, while the sources belong to this scene's
    // truck. They have to be set again at every wiring, or they would still refer to the truck of
    // the scene before.
    RefillStat::refuelSound = parts.truck.refuelSound;
    RefillStat::repairSound = parts.truck.repairSound;
    for (auto& r : parts.props.rescuePointList) r->addComponent<RescueCheckPoint>();
    // Mud: each patch presses under the wheels, and its zone tells the rules the truck is in it.
    for (Transform* patch : parts.mud->transform().children()) {
        GameObject& p = patch->gameObject();
        auto& d = p.addComponent<Deformable>();
        d._meshFilter = p.getComponent<MeshRenderer>();
        d._meshCollider = p.getComponent<MeshCollider>();
        d._deformMagnifier = 0.35f;
        d._effectRange = 1.2f;
        // Called once the renderer, the collider and the press settings are in place; keep it
        // after them.
        d.TakeMesh();
        // A patch without a "MudZone" child still gives way under the wheels, but gets no
        // DirtTrigger.
        if (GameObject* zone = p.findChild("MudZone")) zone->addComponent<DirtTrigger>();
    }
}

// Needs finished screens, since the buttons are fetched by name, and a truck whose controller,
// bed, breaker and manipulator exist, as they are used without a check.
void wireTruck(TruckParts& truck, Screens& screens) {
    GameObject& car = *truck.car;
    VehicleController& vc = *truck.controller;
    car.addComponent<VehicleRules>().controller = vc;
    // Each wheel presses the mud and throws its own spray.
    for (size_t k = 0; k < truck.wheelModels.size(); ++k) {
        auto& d = truck.wheelModels[k]->addComponent<Deformer>();
        // The spacing follows the wheel's size: a radius of 0.5 gives 0.3. Wheel models and the
        // controller's wheels share the index k, so both lists must be in the same order.
        d.setSpacing(vc.wheels[k].radius * 0.6f);
        // There may be fewer sprays than wheels; a wheel beyond the end of the list still presses
        // the mud but is given no spray.
        if (k < truck.wheelSprays.size()) d.dirt = truck.wheelSprays[k];
    }
    // The bed: counts logs put in, carries what lies on it.
    GameObject& bed = *truck.cargoSpawnPoint;
    // The bed is the same object that the GameMaster gets as its cargo spawn point and that the
    // map markers and the guide arrow get as the load bed.
    bed.addComponent<LogsLoadTrigger>().fallSound = Sounds::shared().treeCrack;
    bed.addComponent<LogTrigger>();
    truck.directionArrow->addComponent<TargetArrow>();
    auto& breaker = truck.breaker->addComponent<ObjectBreaker>();
    breaker.winchButtonClose = &screens.button("StopDragging");

    // Headlights on the HUD's light button; the horn on its button.
    GameObject& lightButton = screens.button("ChangeLight").gameObject();
    auto& lights = lightButton.addComponent<HeadLights>();
    lights.lights = truck.headlights;
    // The three pictures are found by child name, so these names must match those the HUD gives
    // its light button.
    lights.lightOff = lightButton.findChild("LightOff");
    lights.lightNear = lightButton.findChild("LightNear");
    lights.lightFar = lightButton.findChild("LightFar");
    // The click handler runs long after this function has returned, so it holds its own Ref by
    // value.
    Ref<HeadLights> l = lights;
    screens.button("ChangeLight").onClick.add([l] { l->ChangeLight(); });
    GameObject& hornButton = screens.button("HornButton").gameObject();
    soundOn(hornButton, Sounds::shared().horn, false);
    hornButton.addComponent<HornButton>().hornBtn = &screens.button("HornButton");

    Ref<VehicleCameraRig> rig = vc.cameraRig;
    screens.button("NextView").onClick.add([rig] {
        // Tested at each click, as the controller may have no rig; the button then does nothing.
        if (rig) rig->NextView();
    });

    connectCarControls(screens, vc);
    connectCrane(screens, *truck.manipulator, car);
}

}  // namespace

std::shared_ptr<DataContainer> GameRules::loadCatalogue(const std::filesystem::path& folder) {
    return loadCareerCatalogue(folder);
}

// Runs once for each scene load, after the parts are built. It fills in parts.screens and
// parts.gameMaster for the caller.
void GameRules::wire(Engine& engine, GameSceneParts& parts) {
    Scene& scene = engine.scene();
    GameContent& content = GameContent::of(engine);
    TruckParts& truck = parts.truck;
    const Sounds& sounds = Sounds::shared();

    // Start-up order: the level data, the profile, the ads; then the game controller.
    GameObject& masters = scene.create("Masters");
    // The options may carry a function that makes the catalogue; when it is empty, the catalogue
    // is loaded from the data folder.
    const auto& makeCatalogue = GameScene::options(engine).catalogue;
    auto container = makeCatalogue ? makeCatalogue() : loadCatalogue();
    // The catalogue is checked against this map before the DataMaster is given it.
    checkCareerCatalogue(*container, content.map());
    const std::vector<int> garagePrices =
        loadGaragePrices((LevelCatalogueFile::defaultDirectory() / "garage.json").string());
    // Levels count from zero, so five prices make 4 the top level. An empty list leaves the
    // container's own value, where the subtraction would have given -1.
    if (!garagePrices.empty()) container->topUpgradeLevel = static_cast<int>(garagePrices.size()) - 1;
    const int levelCount = static_cast<int>(container->levelSettings.size());
    scene.create("DataMaster", &masters.transform())
        .addComponent<DataMaster>(std::vector<std::shared_ptr<BaseDataContainer>>{container});
    // The profile and the ad manager outlive the scene: each keeps its whole tree, so they stand at
    // the root.
    scene.create("PlayerData").addComponent<PlayerData>();
    const OutreachConfig outreach = loadOutreachConfig(Settings::shared());
    buildAdsManager(scene, outreach.ads);
    auto& rescue = scene.create("RescueMaster", &masters.transform()).addComponent<RescueMaster>();
    auto& fog = scene.create("FogMap", &masters.transform()).addComponent<FogMap>();

    auto& audio = scene.create("AudioMaster", &masters.transform()).addComponent<AudioMaster>();
    audio.menuBGClip = sounds.menuMusic;
    audio.levelBGClip = sounds.levelMusic;
    audio.levelCompleteClip = sounds.levelComplete;
    audio.levelFailedClip = sounds.levelFailed;
    audio.buttonClickClip = sounds.buttonClick;
    audio.gearShiftClip = sounds.gearShift;
    // The forest around the level, heard everywhere on the map; the screens start and stop it.
    GameObject& scenery = scene.create("SceneryAudio", &masters.transform());
    // The order matters: the volumes below are set by index, 0 for the wind and 1 for the birds.
    audio.basesAudios = {&soundOn(scenery, sounds.forestWind, true),
                         &soundOn(scenery, sounds.forestBirds, true)};
    audio.basesAudios[0]->volume = 0.45f;
    audio.basesAudios[1]->volume = 0.35f;

    auto& day = scene.create("DayTimeMaster", &masters.transform()).addComponent<DayTimeMaster>();
    day.directLight = parts.sun->getComponent<Light>();
    day.cam = parts.gameCamera;
    day.nightLights = parts.nightLights;

    // Rain falls as streaks out of a sheet above and ahead of the game camera.
    GameObject& rain = scene.create("Rain", &parts.gameCamera->transform());
    // As a child of the camera the emitter moves and turns with it, so this position and the tilt
    // are relative to the view: 9 up and 10 ahead.
    rain.transform().setLocalPosition({0, 9, 10});
    rain.transform().setLocalEulerAngles({80, 0, 0});
    auto& drops = rain.addComponent<ParticleEmitter>();
    // No drops at the start: the rate is zero and playOnAwake is off. RainEffect holds the emitter
    // and the full rate.
    drops.emissionRate = 0;
    drops.emitArea = {16, 14};
    drops.lifetime = 0.9f;
    // In its 0.9 seconds a drop covers 16 * 0.9 = 14.4 even before gravity adds to it, more than
    // the 9 it starts above the camera.
    drops.startSpeed = 16;
    drops.startSize = 0.035f;
    drops.endSizeFactor = 1;
    drops.startColour = {0.80f, 0.84f, 0.90f, 0.55f};
    drops.endColour = {0.80f, 0.84f, 0.90f, 0.35f};
    drops.coneAngle = 4;
    drops.gravity = 1;
    // Leaves room for the heaviest rain: 3000 drops a second living 0.9 seconds make about 2700 at
    // once. Raising the rate or the lifetime means raising this too.
    drops.maxParticles = 3000;
    drops.playOnAwake = false;
    drops.shape = ParticleEmitter::Shape::Streak;
    drops.streakSeconds = 0.05f;
    auto& weather = scene.create("Weather", &masters.transform()).addComponent<RainEffect>();
    weather.rainParticles = drops;
    weather.fullEmissionRate = 3000;
    weather.terrainMaterial.emplace_back(parts.terrain->getComponent<Collider>());
    // The sky, the light and the ground follow the weather.
    if (auto* daylight = scene.findComponent<Daylight>()) {
        daylight->rain = weather;
        daylight->camera = parts.gameCamera;
    } else {
        platform::Log::warning("GameRules: no Daylight, rain leaves the sky and the ground as they are");
    }

    ScreenRefs refs;
    refs.menuCamera = parts.menuCamera.get();
    refs.gameCamera = parts.gameCamera.get();
    refs.rescueCheckPoints = parts.props.rescuePoints.get();
    refs.levelCount = levelCount;
    refs.storeAddress =
        QVSocialButtons::storePage(outreach.social.storeSite, platform::DataFolder::packageIdentifier());
    refs.garagePrices = garagePrices;
    // From here on the buttons exist. Whatever looks one up, such as the rescue, winch, truck and
    // GameMaster wiring, has to come later.
    Screens& screens = buildScreens(scene, refs);
    auto& markers = fog.gameObject().addComponent<MapMarkerSource>();
    markers.refuelStations = parts.props.refuelStations;
    markers.repairStations = parts.props.repairStations;
    markers.rescuePoints = parts.props.rescuePointList;
    markers.loadBed = parts.truck.cargoSpawnPoint;
    // The first load draws the minimap picture here; later loads get the one kept in GameContent.
    wireFog(fog, content.map(), content.minimapPicture(), screens, markers);
    parts.screens = &screens;

    // The start menu carries the cross-promotion banner and the share and privacy buttons.
    buildCrossPromoBanner(scene, screens.startMenu, outreach.crossPromo);
    buildSocialButtons(scene, *screens.startMenu, outreach.social);

    // The RescueMaster was created before the screens, so its popup, button and price text are
    // filled in now.
    rescue.rescuePopup = screens.rescuePopup;
    rescue.callButton = screens.rescueCall;
    rescue.rescuePriceText = screens.rescuePrice;
    Ref<RescueMaster> r = rescue;
    screens.button("ShowPopup").onClick.add([r] { r->ShowPopup(); });
    screens.rescueCall->onClick.add([r] { r->CallBtnClick(); });
    screens.rescueCancel->onClick.add([r] { r->CancelBtnClick(); });
    screens.rescueCall->gameObject().addComponent<RescueLogic>().callButton = screens.rescueCall;

    // The winch: its rope is a line renderer on its own object.
    GameObject& winchGO = scene.create("Winch", &masters.transform());
    // Held inactive while its components and fields go in, and switched on by the last line of
    // this function, when the GameMaster has been wired as well.
    winchGO.setActive(false);
    auto& rope = winchGO.addComponent<LineRenderer>();
    rope.setWidth(WinchLogic::kRopeWidth);
    rope.setColour({0.12f, 0.12f, 0.12f, 1});
    // A straight rope, with one point for each end.
    rope.setPositionCount(2);
    auto& winch = winchGO.addComponent<WinchLogic>();
    winch._playerWinchPoint = truck.winchPoint;
    winch.inputMask = layers::WinchTargets;
    winch.groundMask = layers::WinchGround;
    winch.winchSound = truck.winchSound;
    connectWinch(screens, winch);

    // Has to run before the GameMaster is filled below, which asks the check point objects for the
    // CheckPoint added here.
    wireMap(parts, content);
    wireTruck(truck, screens);
    auto& guide = truck.guideArrow->addComponent<GuideMarker>();
    guide.loadBed = truck.cargoSpawnPoint;
    guide.refuelStations = parts.props.refuelStations;
    guide.repairStations = parts.props.repairStations;
    scene.create("KeyboardControls", &masters.transform())
        .addComponent<KeyboardControls>()
        .setCar(*truck.controller.get());
    auto& cameraControls =
        scene.create("CameraControls", &masters.transform()).addComponent<CameraControls>();
    cameraControls.rig = truck.controller->cameraRig;
    cameraControls.craneBase = truck.manipulator->rotTransform;
    cameraControls.craneView = Cameras::craneView();
    cameraControls.settings = screens.settings;
    // FocusPause is added for windowed runs alone; the recorder below is always made and is told
    // which kind of run it is.
    if (GameScene::options(engine).windowed)
        scene.create("FocusPause", &masters.transform()).addComponent<FocusPause>();
    scene.create("ReplayRecorder", &masters.transform()).addComponent<ReplayRecorder>().windowed =
        GameScene::options(engine).windowed;
    scene.create("GhostRun", &masters.transform()).addComponent<GhostRun>().deltaText = screens.ghostDelta;

    GameObject& gmGO = scene.create("GameMaster", &masters.transform());
    // Inactive until every field below is set, so that the GameMaster does not start with half of
    // its references.
    gmGO.setActive(false);
    auto& gm = gmGO.addComponent<GameMaster>();
    for (auto& s : parts.spawnPoints) gm.spawnPoints.emplace_back(s);
    // Keeps the order of parts.checkPoints, so position k here is still the map's check point k.
    for (auto& c : parts.checkPoints) gm.checkPoints.emplace_back(c->getComponent<CheckPoint>());
    for (auto& l : parts.logSpawnPoints) gm.freerideCargoSpawnPoints.emplace_back(l);
    // The first use reads truck.json, or falls back to the defaults; the next line gets the stored
    // result.
    gm.defaultEngineTorque = content.truckTuning().engineTorque;
    gm.defaultBrakeTorque = content.truckTuning().brakeTorque;
    gm.playerCarGO = truck.car;
    gm.explosionGO = parts.explosion;
    gm.cargoSpawnPoint = truck.cargoSpawnPoint;
    gm.topCollider = truck.topCollider;
    gm.trailer = truck.trailer;
    // The three templates differ on purpose. The level's load gets the log rules without
    // LogDestroy or stabilisers, the barrels get neither, and the freeride log, which the crane
    // handles, gets all of them.
    gm.logsTemplate = withLogRules(Prefabs::logLoad(), false);
    gm.barrelsTemplate = Prefabs::barrelLoad();
    gm.logFreerideTemplate = withStabilisers(withLogRules(Prefabs::freerideLog(), true));
    gm.fogMap = fog;
    gm.treeBreak = &soundOn(gmGO, sounds.treeCrack, false);
    gm.MudAudioSource = truck.mud;
    gm.winch = winch;
    gm.seam = std::make_shared<MastersSeam>();
    // Capturing the terrain by reference works because it belongs to GameContent, which the engine
    // keeps from one scene to the next. Outside the terrain the answer is nullopt, so the caller
    // can tell missing ground from ground at height 0.
    gm.groundAt = [&terrain = content.map().terrain()](float x, float z) -> std::optional<float> {
        if (!terrain.contains(x, z)) return std::nullopt;
        return terrain.height(x, z);
    };
    // Needs both sides: the screens with their buttons and the GameMaster, whose references are
    // set by now.
    wireScreensToGame(screens, gm);
    parts.gameMaster = gm;
    truck.car->addComponent<CrashReporter>(
        *truck.controller, gm, std::vector<Ref<GameObject>>{truck.car, truck.trailer}, truck.crane.root);
    // The GameMaster is switched on first and the winch after it, once all the wiring above is
    // done. New wiring for either belongs above this line.
    gmGO.setActive(true);
    winchGO.setActive(true);
}

}  // namespace loghaul::content
