#pragma once

// The one reset of what outlives a scene between tests: the masters' registered instances, the
// profile's statics and the shared settings file. Every fixture that builds a game calls it first,
// so no test sees the controller or the balance another test left behind.

#include "data/DataContainer.h"
#include "data/PlayerData.h"
#include "gameplay/GameMaster.h"
#include "platform/storage/Settings.h"
#include "services/RescueMaster.h"
#include "ui/MenuMaster.h"
#include "ui/UIMaster.h"
#include "world/AudioMaster.h"
#include "world/DayTimeMaster.h"

namespace loghaul::test {

inline void resetGameStatics() {
    GameMaster::instance = nullptr;
    DataContainer::instance = nullptr;
    UIMaster::instance = nullptr;
    MenuMaster::instance = nullptr;
    RescueMaster::instance = nullptr;
    AudioMaster::instance = nullptr;
    DayTimeMaster::instance = nullptr;
    platform::Settings::closeShared();
    PlayerData::resetStatics();
}

}  // namespace loghaul::test
