#pragma once

// What the screens share: the state change they ask the game controller for, and the
// interface sounds. The controllers themselves are reached by their `current()`.

#include <string>

#include "data/DataContainer.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Object.h"

namespace loghaul {

inline void requestState(GameState state) {
    GameMaster::current().ChangeGameState(state);
}

// The interface sounds; a scene without music still works, with one warning.
void playButtonClick();
void playGearShift();

}  // namespace loghaul
