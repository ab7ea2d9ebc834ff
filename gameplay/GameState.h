#pragma once

#include <cstdint>

#include "platform/core/Event.h"

namespace loghaul {

// The game's state; its numbers are those the screens and saved bindings use.
enum class GameState : int32_t {
    StartMenu = 0,
    GameTutorial = 1,
    LevelsMenu = 2,
    Play = 3,
    Pause = 4,
    Win = 5,
    Lose = 6,
    LevelTutorial = 7,
    ShowAd = 8,
    StartLevel = 9,
    ShowAdStart = 10,
};

// The state-change broadcast: one argument, the new state.
using onGameMaster = platform::Event<GameState>;

const char* toString(GameState state);

}  // namespace loghaul
