/*
 * Registers the game scene with the engine and builds it on each load: environment, terrain,
 * forest and props first, then finish zones, checkpoints and log spots from the map, then the
 * truck, the cameras and the rules. The steps' results are gathered in one GameSceneParts held by
 * the engine, which the rules' wiring then works from. The options are likewise stored on the
 * engine at registration and read back at build time. The order in build matters: the explosion
 * needs the truck's car, the game camera its controller, and the wiring the filled parts.
 */
#include "content/GameScene.h"

#include <string>
#include <chrono>

#include "content/Cameras.h"
#include "content/ContentNames.h"
#include "content/ForestBuilder.h"
#include "content/GameContent.h"
#include "content/GameRules.h"
#include "content/Lights.h"
#include "content/MeshBuilder.h"
#include "content/Prefabs.h"
#include "content/RoadsAndProps.h"
#include "content/TerrainBuilder.h"
#include "content/TruckBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/ParticleEmitter.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "ui/Rotate.h"
#include "world/Sounds.h"

namespace loghaul::content {

using namespace platform;

namespace {

// The engine keeps the options asked for at registration for every load of the scene.
struct SceneOptions {
    GameSceneOptions options;
};

// The shaft's foot lies at 1.6 - 1.8 / 2 = 0.7, the height the cone is placed at, so the two
// pieces meet there; change one and the other must follow.
std::shared_ptr<Mesh> finishArrowMesh() {
    MeshBuilder b;
    const glm::vec4 c(1.0f, 0.82f, 0.10f, 1);
    b.box(MeshBuilder::place({0, 1.6f, 0}), {0.7f, 1.8f, 0.7f}, c);
    b.frustum(MeshBuilder::place({0, 0.7f, 0}, glm::vec3(180, 0, 0)), 1.3f, 0, 1.4f, 8, c);
    return b.build("FinishArrow");
}

// The posts are 7 high and centred at 3.5, so they stand on the object's origin; the band starts
// just above them, at 7.6 - 0.5 = 7.1.
std::shared_ptr<Mesh> checkPointMesh() {
    MeshBuilder b;
    const glm::vec4 post(0.20f, 0.85f, 0.95f, 1), band(0.20f, 0.85f, 0.95f, 0.45f);
    for (float x : {-5.6f, 5.6f}) b.box(MeshBuilder::place({x, 3.5f, 0}), {0.35f, 7.0f, 0.35f}, post);
    b.box(MeshBuilder::place({0, 7.6f, 0}), {11.6f, 1.0f, 0.25f}, band);
    return b.build("CheckPointGate");
}

// Appends in the map's order, which the numbering of parts.spawnPoints depends on. One arrow mesh
// serves all the markers.
void buildSpawnPoints(Scene& scene, const MapLayout& map, GameSceneParts& parts) {
    GameObject& group = scene.create(names::SpawnPoints);
    auto arrow = finishArrowMesh();
    for (const SpawnPoint& s : map.spawnPoints()) {
        GameObject& o = scene.create("SpawnPoint" + std::to_string(s.number), &group.transform());
        o.layer = layers::IgnoreRaycast;
        o.transform().setPosition(s.position);
        o.transform().setEulerAngles({0, s.yawDegrees, 0});
        auto& zone = o.addComponent<SphereCollider>();
        zone.setRadius(MapLayout::kFinishZoneRadius);
        zone.setTrigger(true);
        GameObject& marker = scene.create(names::ArrowGO, &o.transform());
        marker.transform().setLocalPosition({0, 4.0f, 0});
        auto& r = marker.addComponent<MeshRenderer>(arrow);
        r.lit = false;
        // The finish arrow turns, so it catches the eye.
        marker.addComponent<Rotate>();
        // Only the marker child is hidden; the zone object itself stays active with its trigger.
        marker.setActive(false);
        parts.spawnPoints.emplace_back(o);
    }
}

// The trigger and the gate's renderer share one object, so switching it on or off takes both
// together, unlike a finish zone, whose marker is a separate child.
void buildCheckPoints(Scene& scene, const MapLayout& map, GameSceneParts& parts) {
    GameObject& group = scene.create(names::CheckPoints);
    auto gate = checkPointMesh();
    for (const CheckPointSpot& c : map.checkPoints()) {
        GameObject& o = scene.create("CheckPoint" + std::to_string(c.ind), &group.transform());
        o.layer = layers::IgnoreRaycast;
        o.transform().setPosition(c.position);
        o.transform().setEulerAngles({0, c.yawDegrees, 0});
        auto& box = o.addComponent<BoxCollider>();
        // The posts stand at x = -5.6 and 5.6, so a width of 11 fills the opening between them.
        // With the centre at 3.5 the box reaches from 0.5 below the origin to 7.5 above it.
        box.setSize({11, 8, 4});
        box.setCenter({0, 3.5f, 0});
        box.setTrigger(true);
        auto& r = o.addComponent<MeshRenderer>(gate);
        r.lit = false;
        // The route shows only its next checkpoint.
        o.setActive(false);
        parts.checkPoints.emplace_back(o);
    }
}

// The counter runs on across the sites, so spot names stay unique: places 1, 1, 2 give
// LogSpawnPoint1 and LogSpawnPoint2 under LogSite1, and LogSpawnPoint3 under LogSite2.
void buildLogSpawnPoints(Scene& scene, const MapLayout& map, GameSceneParts& parts) {
    GameObject& group = scene.create(names::LogSpawnPoints);
    int n = 0;
    for (const LogSpawnSpot& s : map.logSpawnPoints()) {
        // Each spot hangs under its site, so a new log lands under the group (its grandparent).
        const std::string site = "LogSite" + std::to_string(s.place);
        GameObject* siteObject = group.findChild(site);
        // The first spot of a place creates its site; later spots with the same place reuse it, in
        // whatever order the map lists them.
        if (!siteObject) siteObject = &scene.create(site, &group.transform());
        GameObject& o = scene.create("LogSpawnPoint" + std::to_string(++n), &siteObject->transform());
        o.layer = layers::IgnoreRaycast;
        o.transform().setPosition(s.position);
        o.transform().setEulerAngles({0, s.yawDegrees, 0});
        auto& box = o.addComponent<BoxCollider>();
        box.setSize(s.boxSize);
        // Raised by half its height, so the box stands on the spot: a height of 3 puts the centre
        // at 1.5 and the box from 0 to 3.
        box.setCenter({0, s.boxSize.y / 2, 0});
        box.setTrigger(true);
        parts.logSpawnPoints.emplace_back(o);
    }
}

// The fire hangs under the car and so moves with it, and the smoke hangs under the fire, so
// activating the returned object starts both. The scene owns them.
GameObject& buildExplosion(Scene& scene, Transform& car) {
    GameObject& o = scene.create(names::Explosion, &car);
    o.transform().setLocalPosition({0, 2.5f, 1.0f});
    o.transform().setLocalEulerAngles({-90, 0, 0});
    auto& fire = o.addComponent<ParticleEmitter>();
    fire.emissionRate = 120;
    fire.lifetime = 1.2f;
    fire.startSpeed = 7;
    fire.startSize = 1.4f;
    fire.endSizeFactor = 2.5f;
    fire.startColour = {1.0f, 0.62f, 0.15f, 1};
    fire.endColour = {0.25f, 0.2f, 0.18f, 0};
    fire.coneAngle = 60;
    fire.drag = 1.5f;
    GameObject& smoke = scene.create("Smoke", &o.transform());
    auto& s = smoke.addComponent<ParticleEmitter>();
    s.emissionRate = 30;
    s.lifetime = 4;
    s.startSpeed = 3;
    s.startSize = 2;
    s.endSizeFactor = 3;
    s.startColour = {0.15f, 0.15f, 0.15f, 0.8f};
    s.endColour = {0.4f, 0.4f, 0.4f, 0};
    s.coneAngle = 25;
    o.setActive(false);
    return o;
}

}  // namespace

// Sets the seed alone; the other options keep their defaults, so no catalogue is given and the
// game counts as not windowed.
void GameScene::registerScenes(Engine& engine, std::uint64_t seed) {
    GameSceneOptions o;
    o.seed = seed;
    registerScenes(engine, std::move(o));
}

void GameScene::registerScenes(Engine& engine, GameSceneOptions options) {
    // A second registration overwrites the stored options in place. They are read when the scene
    // is built, so the next load uses the new ones.
    if (SceneOptions* s = engine.find<SceneOptions>())
        s->options = std::move(options);
    else
        engine.emplace<SceneOptions>().options = std::move(options);
    engine.registerScene(kName, [](Engine& e) { build(e); });
}

// The static defaults let a reference be returned even before any registration.
const GameSceneOptions& GameScene::options(Engine& engine) {
    static const GameSceneOptions defaults;
    const SceneOptions* s = engine.find<SceneOptions>();
    return s ? s->options : defaults;
}

GameSceneParts* GameScene::parts(Engine& engine) {
    return engine.find<GameSceneParts>();
}

GameSceneParts& GameScene::build(Engine& engine) {
    // Starts the sounds' background synthesis now, so it runs while the scene is made.
    Sounds::shared();
    GameContent& content = GameContent::of(engine, options(engine).seed);
    // The same object is reused for each build, so a pointer got from parts() stays valid over a
    // reload, though its contents are replaced.
    GameSceneParts* kept = engine.find<GameSceneParts>();
    if (!kept) kept = &engine.emplace<GameSceneParts>();
    GameSceneParts& parts = *kept;
    // Clears the last build's references. Without this the builders would append behind the old
    // entries, and index 0 would still mean an object of the previous load.
    parts = GameSceneParts{};
    Scene& scene = engine.scene();
    const MapLayout& map = content.map();

    // Started after the content has been fetched, so the logged time covers building the scene and
    // not making the map.
    const auto started = std::chrono::steady_clock::now();
    GameObject& env = Lights::buildEnvironment(scene);
    parts.environment = &env;
    parts.sun = env.findChild(names::Sun);
    parts.terrain = &TerrainBuilder::build(scene, content);
    parts.mud = &TerrainBuilder::buildMud(scene, content);
    parts.forest = &ForestBuilder::build(scene, content);
    parts.props = RoadsAndProps::build(scene, content);
    parts.nightLights = &Lights::buildNightLamps(scene, content);
    buildSpawnPoints(scene, map, parts);
    buildCheckPoints(scene, map, parts);
    buildLogSpawnPoints(scene, map, parts);

    // The truck starts at the map's first spawn point, so the map must hold at least one: front()
    // on an empty vector is undefined.
    const SpawnPoint& start = map.spawnPoints().front();
    parts.truck = TruckBuilder::build(scene, start.position, start.yawDegrees, content.truckTuning());
    parts.explosion = &buildExplosion(scene, parts.truck.car->transform());

    parts.menuCamera = &Cameras::buildMenuCamera(scene, content);
    parts.gameCamera = &Cameras::buildGameCamera(scene, *parts.truck.controller);
    GameRules::wire(engine, parts);
    // The map's colliders join Bullet now, while the level loads, and their boxes settle: the
    // first step of play finds them in place (same objects, in the same order).
    if (auto* physics = engine.find<PhysicsWorld>()) physics->prepareFirstStep();

    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // The cast drops the fraction, so 812.9 is logged as 812 ms.
    Log::info("Game scene built in " + std::to_string(static_cast<int>(ms)) +
              " ms: " + std::to_string(scene.objects().size()) + " objects, " +
              std::to_string(scene.componentCount()) + " components");
    return parts;
}

}  // namespace loghaul::content
