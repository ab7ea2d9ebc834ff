#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace loghaul::content {

// One career level as the designer wrote it in levels.json. Field names and meanings are those of
// the game's LevelSettings, so a loaded entry copies across field by field.
struct CatalogueLevel {
    enum class LevelState : std::int32_t { Close = 0, Open = 1, Clear = 2 };
    enum class CargoType : std::int32_t { LOGS = 0, BARRELS = 1 };

    LevelState state = LevelState::Close;
    bool night = false;
    bool enableCrashes = false;
    std::int32_t crashCount = 0;
    bool loadLogs = false;
    std::int32_t logsCount = 0;
    bool enableCargo = false;
    CargoType cargoType = CargoType::LOGS;
    std::int32_t startPointNum = 1;
    std::int32_t finishPointNum = 1;
    std::int32_t bonus = 0;
    std::int32_t timeLimit = 0;
    std::vector<std::int32_t> checkPoints;
    std::string tutorial;

    // The designer's name for the level; not part of the saved level record.
    std::string title;
};

// The texts of the main and the freeride tutorial, one page per entry.
struct TutorialTexts {
    std::vector<std::string> gameTutorialMessages;
    std::vector<std::string> freerideTutorialMessages;
};

}  // namespace loghaul::content
