#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "data/LevelCatalogue.h"

namespace loghaul::content {

// The designer's levels.json and tutorials.json in the game's data folder (LevelCatalogue reads
// their text), and the checks of a catalogue against the map.
class LevelCatalogueFile {
  public:
    // LevelCatalogueError naming the file when it cannot be read or used.
    static std::vector<LevelSettings> loadLevels(const std::filesystem::path& file);
    static TutorialTexts loadTutorials(const std::filesystem::path& file);

    // The game's data folder (GameDataFolder): installed, unpacked or the build tree's.
    static std::filesystem::path defaultDirectory();

    // Problems a well-formed catalogue can still have against a map: spawn point numbers outside
    // 1..spawnPointCount, checkpoint numbers that are not among `checkpointInds`, counts and limits
    // that make no sense. Empty when the catalogue is playable on that map.
    static std::vector<std::string> check(const std::vector<LevelSettings>& levels, int spawnPointCount,
                                          const std::vector<int>& checkpointInds);
};

}  // namespace loghaul::content
