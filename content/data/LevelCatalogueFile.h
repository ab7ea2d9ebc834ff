#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "content/data/CatalogueLevel.h"

namespace loghaul::content {

// A levels.json or tutorials.json that cannot be used; the message names the file, the level and
// the field.
class LevelCatalogueError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads the level catalogue and the tutorial texts from the designer's JSON files.
//
// levels.json: {"levels": [{...}, ...]} with every LevelSettings field per level ("state" as
// "Close"/"Open"/"Clear", "cargoType" as "LOGS"/"BARRELS") and an optional "title". Unknown keys,
// missing fields and wrong types are errors, so a typo cannot silently turn a rule off.
// tutorials.json: {"gameTutorialMessages": [...], "freerideTutorialMessages": [...]}.
class LevelCatalogueFile {
  public:
    // `source` names the text in error messages.
    static std::vector<CatalogueLevel> parseLevels(std::string_view json,
                                                   std::string_view source = "levels.json");
    static TutorialTexts parseTutorials(std::string_view json, std::string_view source = "tutorials.json");

    static std::vector<CatalogueLevel> loadLevels(const std::filesystem::path& file);
    static TutorialTexts loadTutorials(const std::filesystem::path& file);

    // The game's data folder (GameDataFolder): installed, unpacked or the build tree's.
    static std::filesystem::path defaultDirectory();

    // Problems a well-formed catalogue can still have against a map: spawn point numbers outside
    // 1..spawnPointCount, checkpoint numbers that are not among `checkpointInds`, counts and limits
    // that make no sense. Empty when the catalogue is playable on that map.
    static std::vector<std::string> check(const std::vector<CatalogueLevel>& levels, int spawnPointCount,
                                          const std::vector<int>& checkpointInds);
};

}  // namespace loghaul::content
