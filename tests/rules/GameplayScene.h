#pragma once

// A small game scene for the rules tests, wired the way the game scene is: flat terrain, a truck
// with its trailer, load bed, crane and dirt particles, seven spawn points with finish markers,
// twenty checkpoints, freeride log spots, a wall to crash into, and every controller the game
// controller reaches (catalogue, profile, HUD, rescue, sound, popup). Runs headless on the real
// engine and physics at a 50 Hz frame and physics step.

#include <filesystem>
#include <string>
#include <vector>

#include "data/DataContainer.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {
class Rigidbody;
class Slider;
class VehicleController;
}  // namespace platform

namespace loghaul::test {

constexpr float kStep = 0.02f;

// A level of the test catalogue.
struct TestLevel {
    bool enableCrashes = false;
    int crashCount = 0;
    bool loadLogs = false;
    int logsCount = 0;
    bool enableCargo = false;
    bool barrels = false;
    int startPointNum = 1;
    int finishPointNum = 3;
    int bonus = 100;
    int timeLimit = 0;
    std::vector<int> checkPoints{1, 2};
    LevelSettings::LevelState state = LevelSettings::LevelState::Open;
};

class GameplayScene {
  public:
    // The data folder is a fresh temporary one unless given (a restart reuses it).
    explicit GameplayScene(std::vector<TestLevel> levels, std::filesystem::path dataFolder = {});
    ~GameplayScene();
    GameplayScene(const GameplayScene&) = delete;
    GameplayScene& operator=(const GameplayScene&) = delete;

    platform::Engine engine;
    platform::PhysicsWorld& physics;
    GameMaster* gm = nullptr;
    platform::VehicleController* truck = nullptr;
    platform::GameObject* truckGO = nullptr;
    platform::GameObject* trailerGO = nullptr;
    platform::GameObject* loadBed = nullptr;
    platform::GameObject* wall = nullptr;
    std::vector<platform::GameObject*> spawnPoints;
    std::vector<platform::GameObject*> checkPoints;
    std::vector<platform::GameObject*> logSpots;
    std::vector<GameState> broadcasts;  // every state broadcast, in order

    platform::Scene& scene() { return engine.scene(); }
    DataContainer& data() { return *DataContainer::instance; }
    const std::filesystem::path& dataFolder() const { return folder_; }

    // Frames of kStep seconds.
    void run(float seconds);
    void frames(int n);

    // Chooses the level and the mode and starts the run, as the level button and the screen
    // switcher do; then lets the car settle for a moment.
    void startCareer(int level, float settleSeconds = 0.5f);
    void startFreeride(float settleSeconds = 0.5f);

    // Driving: the test is the driver.
    void drive(float throttle, float brake = 0, float steer = 0);
    platform::Rigidbody& truckBody();
    // Puts the truck (and so its trailer) at a pose; physics carries on from there.
    void teleport(const glm::vec3& position, const glm::quat& rotation = glm::quat(1, 0, 0, 0));
    // Logs and loads tagged "Cargo" now in the scene.
    std::vector<platform::GameObject*> cargoObjects();
    // A free log dropped at a world position.
    platform::GameObject& dropLog(const glm::vec3& position);

  private:
    void buildWorld();
    void buildTruck();
    void buildControllers(std::vector<TestLevel> levels);
    std::filesystem::path folder_;
    bool ownFolder_ = false;
};

}  // namespace loghaul::test
