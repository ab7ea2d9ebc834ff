#pragma once

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {
class GameObject;
}

namespace loghaul {

class CheckPoint;
class GameMaster;

// What a run carries and where it goes, for the game controller that owns it: the career load on
// the bed, the logs counted on it, the freeride logs and their respawn timer, the route's
// checkpoints and the finish.
class CargoRun {
  public:
    explicit CargoRun(GameMaster& gm) : gm(gm) {}

    // The level's cargo rule; false in freeride.
    void setCargoEnabled(bool enabled) { enableCargo = enabled; }
    void clearCargo();
    void SpawnLogs();
    platform::Routine SpawnCargo();
    // The level's finish and its first checkpoint.
    void setupRoute();
    // Counts down to the next freeride log respawn.
    void onPlayFrame(float dt);
    void resetLogs() { logsCount = 0; }

    void AddLog();
    void RemoveLog();
    void NextCheckPoint(CheckPoint& oldCP);

    bool cargoEnabled() const { return enableCargo; }
    int loggedCount() const { return logsCount; }
    float spawnLogsTimer() const { return _spawnLogsTimer; }
    platform::GameObject* cargoObject() const { return cargo.get(); }
    platform::GameObject* finishPoint() const { return finishTransform.get(); }

  private:
    platform::Routine DisableTopCollider();

    GameMaster& gm;
    bool enableCargo = false;
    platform::Ref<platform::GameObject> cargo;
    float _spawnLogsTimer = 0;
    int logsCount = 0;
    platform::Ref<platform::GameObject> finishTransform;
};

}  // namespace loghaul
