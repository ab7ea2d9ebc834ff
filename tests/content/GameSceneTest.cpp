#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/ContentNames.h"
#include "content/GameScene.h"
#include "content/Prefabs.h"
#include "content/TruckBuilder.h"
#include "content/data/LevelCatalogueFile.h"
#include "data/DataContainer.h"
#include "gameplay/GameMaster.h"
#include "gameplay/Log.h"
#include "platform/core/Engine.h"
#include "platform/graphics/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/Trailer.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/ShippedGame.h"

using namespace loghaul::content;
using namespace platform;

namespace {

// The shipped game scene, with the truck's height above the map's ground at hand.
struct Game : loghaul::test::ShippedGame {
    VehicleController& car() { return *truck; }
    // Height of the car's origin (the bottom of its wheels) above the ground below it.
    float clearance() {
        const glm::vec3 p = car().transform().position();
        return p.y - map().groundHeight(p.x, p.z);
    }
};

const std::vector<loghaul::LevelSettings>& catalogue() {
    static const std::vector<loghaul::LevelSettings> levels =
        LevelCatalogueFile::loadLevels(LevelCatalogueFile::defaultDirectory() / "levels.json");
    return levels;
}

}  // namespace

TEST(GameScene, BuildsEveryPartTheRulesReachFor) {
    Game w;
    ASSERT_NE(w.parts, nullptr);
    EXPECT_EQ(w.engine.sceneName(), "game");
    Scene& scene = w.engine.scene();
    GameObject* car = scene.find(names::PlayerCar);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car, w.parts->truck.car.get());
    EXPECT_EQ(car->tag, tags::Player);
    EXPECT_NE(car->getComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(w.car().wheels.size(), 6u);
    for (const Wheel& wheel : w.car().wheels) EXPECT_TRUE(wheel.model) << wheel.name;

    // The crane's joints, outermost last, each under the one before.
    for (const char* path :
         {"Crane/CraneBase", "Crane/CraneBase/Boom1", "Crane/CraneBase/Boom1/Boom2",
          "Crane/CraneBase/Boom1/Boom2/Rotator", "Crane/CraneBase/Boom1/Boom2/Rotator/JawTop",
          "Crane/CraneBase/Boom1/Boom2/Rotator/JawBottom"})
        EXPECT_NE(car->findChild(path), nullptr) << path;
    EXPECT_NE(w.parts->truck.crane.jawTop->getComponent<BoxCollider>(), nullptr);
    EXPECT_NE(w.parts->truck.crane.jawBottom->getComponent<BoxCollider>(), nullptr);

    // The bed carries a box trigger (the rescue service reads its size); the lid starts off.
    GameObject* bed = car->findChild(names::CargoSpawnPoint);
    ASSERT_NE(bed, nullptr);
    auto* bedBox = bed->getComponent<BoxCollider>();
    ASSERT_NE(bedBox, nullptr);
    EXPECT_TRUE(bedBox->isTrigger());
    GameObject* lid = car->findChild(names::TopCollider);
    ASSERT_NE(lid, nullptr);
    EXPECT_FALSE(lid->activeSelf());

    // "DirtParticles" has sprays and, last, a splash that a level start leaves off.
    GameObject* dirt = car->findChild(names::DirtParticles);
    ASSERT_NE(dirt, nullptr);
    ASSERT_GE(dirt->transform().childCount(), 2);
    EXPECT_EQ(w.car().exhaust.size(), 1u + static_cast<size_t>(dirt->transform().childCount()) - 1u);

    // The trailer hangs under the car where every spawn puts it back.
    GameObject* trailer = w.parts->truck.trailer.get();
    ASSERT_NE(trailer, nullptr);
    EXPECT_EQ(trailer->transform().parent(), &car->transform());
    EXPECT_NE(trailer->getComponent<Rigidbody>(), nullptr);
    EXPECT_NEAR(trailer->transform().localPosition().z, TruckBuilder::kTrailerOffset, 1e-4f);

    EXPECT_EQ(w.parts->truck.headlights.size(), 2u);
    EXPECT_TRUE(w.parts->truck.horn);
    EXPECT_NE(car->findChild(names::WinchPoint), nullptr);
    ASSERT_TRUE(w.parts->explosion);
    EXPECT_FALSE(w.parts->explosion->activeSelf());
    ASSERT_TRUE(w.parts->nightLights);
    EXPECT_FALSE(w.parts->nightLights->activeSelf());

    // One camera shows the game when the scene is built; both carry the main-camera tag.
    EXPECT_EQ(Camera::main(scene), w.parts->gameCamera.get());
    EXPECT_EQ(w.parts->menuCamera->gameObject().tag, tags::MainCamera);
}

TEST(GameScene, HasTheSpawnPointsAndCheckPointsTheLevelsName) {
    Game w;
    const auto& spawns = w.parts->spawnPoints;
    const auto& checks = w.parts->checkPoints;
    EXPECT_GE(spawns.size(), 7u);
    EXPECT_GE(checks.size(), 20u);
    ASSERT_EQ(spawns.size(), w.map().spawnPoints().size());
    for (size_t k = 0; k < spawns.size(); ++k) {
        EXPECT_EQ(spawns[k]->name, "SpawnPoint" + std::to_string(k + 1));
        EXPECT_NE(spawns[k]->findChild(names::ArrowGO), nullptr);
        auto* zone = spawns[k]->getComponent<Collider>();
        ASSERT_NE(zone, nullptr);
        EXPECT_TRUE(zone->isTrigger());
    }
    std::set<std::string> checkNames;
    for (const auto& c : checks) {
        checkNames.insert(c->name);
        EXPECT_FALSE(c->activeSelf()) << c->name;
    }
    for (std::size_t k = 0; k < catalogue().size(); ++k) {
        const loghaul::LevelSettings& level = catalogue()[k];
        SCOPED_TRACE("level " + std::to_string(k + 1));
        EXPECT_GE(level.startPointNum, 1);
        EXPECT_LE(level.startPointNum, static_cast<int>(spawns.size()));
        EXPECT_GE(level.finishPointNum, 1);
        EXPECT_LE(level.finishPointNum, static_cast<int>(spawns.size()));
        for (int ind : level.checkPoints)
            EXPECT_TRUE(checkNames.count("CheckPoint" + std::to_string(ind))) << ind;
    }
    // checkPoints[18] is a place to refuel and [19] one to repair: each lies in such a station.
    auto insideAny = [&](const GameObject& point, const std::vector<Ref<GameObject>>& stations) {
        for (const auto& s : stations)
            if (glm::distance(s->transform().position(), point.transform().position()) < 9) return true;
        return false;
    };
    ASSERT_GE(checks.size(), 20u);
    EXPECT_TRUE(insideAny(*checks[18], w.parts->props.refuelStations));
    EXPECT_TRUE(insideAny(*checks[19], w.parts->props.repairStations));
    EXPECT_FALSE(w.parts->props.rescuePointList.empty());
    EXPECT_EQ(w.parts->logSpawnPoints.size(), w.map().logSpawnPoints().size());
}

TEST(GameScene, TruckSettlesOnTheGroundAtSpawnPointOne) {
    Game w;
    const SpawnPoint& start = w.map().spawnPoints().front();
    w.run(4.0);
    const glm::vec3 p = w.car().transform().position();
    EXPECT_LT(glm::distance(glm::vec2(p.x, p.z), glm::vec2(start.position.x, start.position.z)), 1.0f);
    // Origin at the bottom of the wheels: on the ground, neither sunk in nor floating.
    EXPECT_NEAR(w.clearance(), 0.0f, 0.35f);
    EXPECT_EQ(w.car().groundedWheels(), 6);
    EXPECT_EQ(w.parts->truck.trailerComponent->groundedWheels(), 4);
    EXPECT_LT(glm::length(w.car().velocity()), 0.2f);
    // Upright.
    EXPECT_GT(w.car().transform().up().y, 0.97f);
    // And it stays there: no slow sinking through the heightfield.
    const float before = p.y;
    w.run(3.0);
    EXPECT_NEAR(w.car().transform().position().y, before, 0.05f);
}

// Every spawn point and every checkpoint (a reset point too) is somewhere the truck can stand.
TEST(GameScene, TruckStandsAtEverySpawnAndResetPoint) {
    Game w;
    std::vector<std::pair<std::string, glm::vec3>> places;
    for (const SpawnPoint& s : w.map().spawnPoints()) places.emplace_back(s.name, s.position);
    for (const CheckPointSpot& c : w.map().checkPoints()) places.emplace_back(c.name, c.position);
    for (const auto& [name, at] : places) {
        w.car().placeUpright(at);
        w.parts->truck.trailer->transform().setLocalPosition({0, 0, TruckBuilder::kTrailerOffset});
        w.parts->truck.trailer->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
        w.run(3.0);
        EXPECT_NEAR(w.clearance(), 0.0f, 0.4f) << name;
        EXPECT_GE(w.car().groundedWheels(), 5) << name;
        EXPECT_GT(w.car().transform().up().y, 0.9f) << name;
    }
}

TEST(GameScene, TruckDrivesOffTheDepotUnderThrottle) {
    Game w;
    w.run(2.0);
    w.car().playerDriven = false;
    w.car().engineStartDelay = 0;
    if (!w.car().engineRunning) w.car().KillOrStartEngine();
    const glm::vec3 from = w.car().transform().position();
    w.car().controls.throttle = 1;
    w.run(6.0);
    EXPECT_GT(glm::distance(w.car().transform().position(), from), 15.0f);
    EXPECT_GT(w.car().speed, 10.0f);
    EXPECT_NEAR(w.clearance(), 0.0f, 0.6f);
}

TEST(GameScene, ReloadingBuildsTheSameSceneWithoutLeftoversAndKeepsTheMap) {
    Game w;
    const size_t objects = w.engine.scene().objects().size();
    const int colliders = w.engine.get<PhysicsWorld>().colliderCount();
    const MapLayout* map = &w.map();
    w.run(0.5);
    w.engine.loadScene(GameScene::kName);
    w.run(0.5);
    EXPECT_EQ(w.engine.scene().objects().size(), objects);
    EXPECT_EQ(w.engine.get<PhysicsWorld>().colliderCount(), colliders);
    EXPECT_EQ(&w.map(), map);
    EXPECT_EQ(GameScene::parts(w.engine)->truck.car.get(), w.engine.scene().find(names::PlayerCar));
}

TEST(GameScene, BreakableTreesAreStaticAndTagged) {
    Game w;
    int trees = 0;
    for (GameObject* t : w.engine.scene().findAllWithTag(tags::Tree)) {
        ++trees;
        EXPECT_EQ(t->getComponent<Rigidbody>(), nullptr);
        EXPECT_NE(t->getComponent<Collider>(), nullptr);
        ASSERT_NE(t->transform().parent(), nullptr);
        // The tree's other parts are its siblings.
        EXPECT_GE(t->transform().parent()->childCount(), 2);
    }
    EXPECT_GT(trees, 50);
    EXPECT_GT(w.engine.scene().findAllWithTag(tags::RopeTree).size(), 100u);
}

// The rules run on the scene as it was built: the catalogue the designer wrote, the game controller
// with its references, and a level start places the car where the level says.
TEST(GameSceneRules, TheCatalogueIsTheDesignersAndTheStartMenuComesFirst) {
    Game w;
    ASSERT_TRUE(w.parts->gameMaster);
    ASSERT_NE(loghaul::DataContainer::instance, nullptr);
    EXPECT_EQ(loghaul::DataContainer::current().levelSettings.size(), catalogue().size());
    w.run(0.5);
    // The screen switcher asked for the start menu on its first frame.
    EXPECT_EQ(w.parts->gameMaster->gameState, loghaul::GameState::StartMenu);
}

TEST(GameSceneRules, ACareerLevelStartsAtItsSpawnPointOnItsRoute) {
    Game w;
    w.run(0.2);
    // A level that starts away from the depot, with a route of several checkpoints.
    int index = -1;
    for (size_t k = 0; k < catalogue().size(); ++k)
        if (catalogue()[k].startPointNum != 1 && catalogue()[k].checkPoints.size() > 1 &&
            !catalogue()[k].loadLogs) {
            index = static_cast<int>(k);
            break;
        }
    ASSERT_GE(index, 0);
    const loghaul::LevelSettings& level = catalogue()[index];
    w.startCareer(index, 3.0f);
    EXPECT_EQ(w.parts->gameMaster->gameState, loghaul::GameState::Play);
    const glm::vec3 start = w.map().spawnPoints()[level.startPointNum - 1].position;
    const glm::vec3 p = w.car().transform().position();
    EXPECT_LT(glm::distance(glm::vec2(p.x, p.z), glm::vec2(start.x, start.z)), 1.5f) << index;
    EXPECT_NEAR(w.clearance(), 0.0f, 0.4f);
    EXPECT_EQ(w.car().groundedWheels(), 6);
    EXPECT_EQ(w.parts->truck.trailerComponent->groundedWheels(), 4);
    // Only the route's first checkpoint shows, and the arrow points at it.
    for (const auto& c : w.parts->checkPoints)
        EXPECT_EQ(c->activeSelf(), c->name == "CheckPoint" + std::to_string(level.checkPoints[0])) << c->name;
    ASSERT_TRUE(w.parts->gameMaster->target);
    EXPECT_EQ(w.parts->gameMaster->target->name, "CheckPoint" + std::to_string(level.checkPoints[0]));
}

TEST(GameSceneRules, FreerideFillsEveryLogSpawnPointWithALogOnTheGround) {
    Game w;
    w.run(0.2);
    w.startFreeride(3.0f);
    const auto logs = w.engine.scene().findComponents<loghaul::Log>();
    EXPECT_EQ(logs.size(), w.parts->logSpawnPoints.size());
    for (const loghaul::Log* log : logs) {
        const glm::vec3 p = log->transform().position();
        EXPECT_NEAR(p.y - w.map().groundHeight(p.x, p.z), Prefabs::kLogRadius, 0.3f);
        EXPECT_EQ(log->gameObject().tag, tags::Cargo);
    }
    // In freeride the car starts at the sixth spawn point.
    const glm::vec3 start = w.map().spawnPoints()[5].position;
    const glm::vec3 p = w.car().transform().position();
    EXPECT_LT(glm::distance(glm::vec2(p.x, p.z), glm::vec2(start.x, start.z)), 1.5f);
}
