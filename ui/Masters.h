#pragma once

// The game-wide controllers the screens reach through their instances. A
// missing one is a scene that was wired wrongly: reaching it throws, and the
// frame loop or the widget system logs it.

#include <string>

#include "data/DataContainer.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Object.h"

namespace loghaul {

inline GameMaster& gameMaster() {
    if (!GameMaster::instance) throw platform::MissingObjectError("no GameMaster in the scene");
    return *GameMaster::instance;
}

inline DataContainer& dataContainer() {
    if (!DataContainer::instance) throw platform::MissingObjectError("no DataContainer registered");
    return *DataContainer::instance;
}

inline void requestState(GameState state) {
    gameMaster().ChangeGameState(state);
}

// The interface sounds; a scene without music still works, with one warning.
void playButtonClick();
void playGearShift();

}  // namespace loghaul
