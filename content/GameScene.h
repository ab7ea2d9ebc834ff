#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "content/RoadsAndProps.h"
#include "content/TruckParts.h"
#include "content/map/MapLayout.h"
#include "platform/core/Object.h"

namespace platform {
class Camera;
class Engine;
class GameObject;
}  // namespace platform

namespace loghaul {
class DataContainer;
class GameMaster;
}  // namespace loghaul

namespace loghaul::content {

struct Screens;

// What one build of the game scene made, kept on the engine (GameScene::parts) for the rules'
// wiring, the runners and the tests.
struct GameSceneParts {
    TruckParts truck;
    // Numbered as the level catalogue numbers them: spawnPoints[k] is spawn point k + 1 (a finish
    // trigger with its marker "ArrowGO"); checkPoints in the map's fixed order (ind k + 1).
    std::vector<platform::Ref<platform::GameObject>> spawnPoints;
    std::vector<platform::Ref<platform::GameObject>> checkPoints;
    std::vector<platform::Ref<platform::GameObject>> logSpawnPoints;
    RoadsAndProps::Built props;
    platform::Ref<platform::GameObject> terrain, mud, forest, nightLights, environment, sun, explosion;
    platform::Ref<platform::Camera> menuCamera, gameCamera;
    // The rules: the screens (owned by their scene object) and the game controller.
    Screens* screens = nullptr;
    platform::Ref<GameMaster> gameMaster;
};

// What a build of the game scene may be given in place of the shipped defaults.
struct GameSceneOptions {
    std::uint64_t seed = MapLayout::kDefaultSeed;
    // Makes the career's levels in place of the designer's catalogue (tests play their own levels
    // on the shipped scene); null: the designer's.
    std::function<std::shared_ptr<DataContainer>()> catalogue;
    // The game runs in a window of the desktop: losing its focus pauses a level under way.
    bool windowed = false;
};

// The game scene, wired in code the way a level designer would in an editor.
class GameScene {
  public:
    static constexpr const char* kName = "game";

    // Registers "game" on the engine; the map is made from `seed` on the first load and kept.
    static void registerScenes(platform::Engine& engine, std::uint64_t seed = MapLayout::kDefaultSeed);
    static void registerScenes(platform::Engine& engine, GameSceneOptions options);
    // The options of the registration (defaults before one).
    static const GameSceneOptions& options(platform::Engine& engine);
    // Builds the scene into the engine's current scene (what loading "game" runs).
    static GameSceneParts& build(platform::Engine& engine);
    // The parts of the last build, or null before the first.
    static GameSceneParts* parts(platform::Engine& engine);
};

}  // namespace loghaul::content
