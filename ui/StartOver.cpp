#include "ui/StartOver.h"

#include "data/FogMap.h"
#include "data/PlayerData.h"
#include "platform/core/Log.h"
#include "ui/Masters.h"

namespace loghaul {

void startOver() {
    GameMaster& game = GameMaster::current();
    DataContainer& data = DataContainer::current();
    if (!PlayerData::instance) throw platform::MissingObjectError("no PlayerData to start over");
    PlayerData& profile = *PlayerData::instance;

    game.DeleteSave();
    profile.ClearData();
    // ClearData keeps the counters and the explored map in memory, and the profile is written
    // again at quit: a first start's values go in, so what is written is a new profile.
    profile.LoadDefault();
    PlayerData::fogOfWar.reset();
    if (platform::FogMap::active) platform::FogMap::active->SetFogValues(nullptr);
    data.resetAllToInitialValues();

    data.saveContainer();
    game.SavePlayerMoney();
    profile.SaveData();
    platform::Log::info("Started over: progress, gold, upgrades and the profile are cleared");
}

}  // namespace loghaul
