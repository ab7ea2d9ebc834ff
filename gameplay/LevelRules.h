#pragma once

#include <deque>
#include <utility>

#include "gameplay/LoseCause.h"
#include "platform/core/Routine.h"

namespace platform {
class VehicleController;
}

namespace loghaul {

class GameMaster;

// The level rules while a level runs (the crash count, falls, rollover, the time limit) and the
// two ends of a level, for the game controller that owns them.
class LevelRules {
  public:
    explicit LevelRules(GameMaster& gm) : gm(gm) {}

    // A new run: no crash is being ignored, the car is not rolling, no cause of a loss.
    void reset();
    // The per-frame rules while the state is Play: the countdowns, the time limit, the height
    // samples and the rollover test.
    void onPlayFrame(float dt, platform::VehicleController& vc);

    void AddCrash();
    void CargoLost();
    void WinCareer();
    void Lose();
    void resetCameraView();
    // Records the cause unless the run is already lost (the first request wins), then asks for Lose.
    void loseBecause(LoseCause cause);
    platform::Routine LogsWin();

    float crashTimeoutLeft() const { return _crashTimeout; }
    bool rolling() const { return carIsRolling; }

  private:
    platform::Routine ExplodeCar(LoseCause cause);
    platform::Routine LostCargo();

    GameMaster& gm;
    float _crashTimeout = 0;
    float fallTime = 0.2f;
    float _fallTimer = 0;
    float oldPosY = 0;
    // The car's heights in the last fallTime of play while no wheel was on the ground (play clock,
    // height). After a fall the suspension takes a few frames to bottom out before the body
    // touches, and a height sample taken in those frames alone would hide the fall.
    std::deque<std::pair<float, float>> _airborneHeights;
    float _heightClock = 0;
    bool carIsRolling = false;
};

}  // namespace loghaul
