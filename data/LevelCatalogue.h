#pragma once

// The career's catalogue as the designer writes it: levels.json, read straight into the game's
// LevelSettings, and tutorials.json. The copies of both built into the game (the files as they
// were at build time) are the catalogue a DataContainer starts with.
//
// levels.json: {"levels": [{...}, ...]} with every LevelSettings field per level ("state" as
// "Close"/"Open"/"Clear", "cargoType" as "LOGS"/"BARRELS") and an optional "title", the
// designer's name for the level, which the game does not keep. Unknown keys, missing fields and
// wrong types are errors, so a typo cannot silently turn a rule off.
// tutorials.json: {"gameTutorialMessages": [...], "freerideTutorialMessages": [...]}.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/LevelSettings.h"

namespace loghaul {

// A levels.json or tutorials.json that cannot be used; the message names the text, the level and
// the field.
class LevelCatalogueError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The texts of the main and the freeride tutorial, one page per entry.
struct TutorialTexts {
    std::vector<std::string> gameTutorialMessages;
    std::vector<std::string> freerideTutorialMessages;
};

class LevelCatalogue {
  public:
    // `source` names the text in error messages.
    static std::vector<LevelSettings> parseLevels(std::string_view json,
                                                  std::string_view source = "levels.json");
    static TutorialTexts parseTutorials(std::string_view json, std::string_view source = "tutorials.json");

    // The built-in copies, parsed; LevelCatalogueError when the build embedded a broken file.
    static std::vector<LevelSettings> builtInLevels();
    static TutorialTexts builtInTutorials();
};

}  // namespace loghaul
