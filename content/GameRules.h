#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "content/data/LevelCatalogueFile.h"

namespace platform {
class Engine;
}

namespace loghaul {
class DataContainer;
class GameMaster;
}  // namespace loghaul

namespace loghaul::content {

struct GameSceneParts;
struct Screens;

// The rules components of the game scene, configured on the objects the builders made: the data
// and profile controllers, the ads, rescue, sound and day-and-night controllers, the screens,
// the winch and the weather, the game controller with every reference it is given in the scene,
// and the small components on the map and the truck (checkpoints, log spawn points, stations,
// rescue points, mud, trees, headlights, horn, grip and overturn rules).
class GameRules {
  public:
    // Creates them in the order the game's start-up relies on; the game controller is enabled last.
    static void wire(platform::Engine& engine, GameSceneParts& parts);

    // The career from the designer's levels.json and tutorials.json in `folder`; the copy of them
    // built into the game, with an error in the log naming the file, when one cannot be used.
    static std::shared_ptr<DataContainer> loadCatalogue(
        const std::filesystem::path& folder = LevelCatalogueFile::defaultDirectory());
};

}  // namespace loghaul::content
