#pragma once

// The older level flow's scene names and stored-setting keys. It shares nothing else with the
// current game.

#include <string>

namespace loghaul::legacy_keys {

inline constexpr const char* MenuScene = "menu";
inline constexpr const char* GameScene = "game";

inline constexpr const char* LevelCurrent = "LevelCurrent";
inline constexpr const char* LevelEnded = "LevelEnded";
inline constexpr const char* Score = "Score";
// 1 tells the menu scene to open on the level list, once.
inline constexpr const char* ParamLevel = "param_level";

// The stars won in a level: "lvl" followed by its number.
inline std::string starKey(int level) {
    return "lvl" + std::to_string(level);
}

}  // namespace loghaul::legacy_keys
