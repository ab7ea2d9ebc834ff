#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace loghaul {

enum class LevelState : std::int32_t { Close = 0, Open = 1, Clear = 2 };
enum class CargoType : std::int32_t { LOGS = 0, BARRELS = 1 };

// One career level: its lock state and its design values.
class LevelSettings {
  public:
    using LevelState = loghaul::LevelState;
    using CargoType = loghaul::CargoType;

    LevelState state = LevelState::Close;
    bool night = false;
    bool enableCrashes = false;
    std::int32_t crashCount = 0;
    bool loadLogs = false;
    std::int32_t logsCount = 0;
    bool enableCargo = false;
    CargoType cargoType = CargoType::LOGS;
    std::int32_t startPointNum = 1;   // 1-based spawn point
    std::int32_t finishPointNum = 1;  // 1-based spawn point that becomes the finish
    std::int32_t bonus = 0;
    std::int32_t timeLimit = 0;  // seconds; 0 or less is no limit
    std::vector<std::int32_t> checkPoints;
    std::string tutorial;

    // Every field but `state`: what a catalogue entry gives a level loaded from the file.
    void copyDesignFrom(const LevelSettings& o) {
        night = o.night;
        enableCrashes = o.enableCrashes;
        crashCount = o.crashCount;
        loadLogs = o.loadLogs;
        logsCount = o.logsCount;
        enableCargo = o.enableCargo;
        cargoType = o.cargoType;
        startPointNum = o.startPointNum;
        finishPointNum = o.finishPointNum;
        bonus = o.bonus;
        timeLimit = o.timeLimit;
        checkPoints = o.checkPoints;
        tutorial = o.tutorial;
    }

    bool operator==(const LevelSettings&) const = default;
};

}  // namespace loghaul
