#pragma once

#include <optional>
#include <string_view>

namespace loghaul {

// Why a level run was lost, recorded where the loss is requested so the lose screen can say it.
enum class LoseCause {
    None,          // lost without a rule (a request from outside the rules)
    TimeLimit,     // the clock ran out
    CrashLimit,    // a counted crash reached the level's limit
    Fall,          // a crash after a drop
    CrashAtSpeed,  // a crash above the crash speed limit
    Rollover,      // the truck lay on its side
    CargoLost,     // cargo left the load bed
    Broken,        // the truck broke down (career has no rescue)
    OutOfFuel,     // the tank ran dry (career has no rescue)
};

inline constexpr LoseCause kLoseCauses[] = {
    LoseCause::None,      LoseCause::TimeLimit,    LoseCause::CrashLimit,
    LoseCause::Fall,      LoseCause::CrashAtSpeed, LoseCause::Rollover,
    LoseCause::CargoLost, LoseCause::Broken,       LoseCause::OutOfFuel};

// The name a data file and a log line use: "timeLimit", "crashLimit", ...
constexpr const char* loseCauseName(LoseCause cause) {
    switch (cause) {
        case LoseCause::None:
            return "none";
        case LoseCause::TimeLimit:
            return "timeLimit";
        case LoseCause::CrashLimit:
            return "crashLimit";
        case LoseCause::Fall:
            return "fall";
        case LoseCause::CrashAtSpeed:
            return "crashAtSpeed";
        case LoseCause::Rollover:
            return "rollover";
        case LoseCause::CargoLost:
            return "cargoLost";
        case LoseCause::Broken:
            return "broken";
        case LoseCause::OutOfFuel:
            return "outOfFuel";
    }
    return "none";
}

inline std::optional<LoseCause> loseCauseFromName(std::string_view name) {
    for (LoseCause c : kLoseCauses)
        if (name == loseCauseName(c)) return c;
    return std::nullopt;
}

}  // namespace loghaul
