// The cargo run's public face: the log triggers and the route's checkpoints call these.
#include "gameplay/GameMaster.h"

namespace loghaul {

void GameMaster::AddLog() {
    cargoRun.AddLog();
}

void GameMaster::RemoveLog() {
    cargoRun.RemoveLog();
}

void GameMaster::NextCheckPoint(CheckPoint& oldCP) {
    cargoRun.NextCheckPoint(oldCP);
}

}  // namespace loghaul
