#pragma once

// A replay watched in the game's window: plays its frames at 1x, 2x or 4x of their recorded time
// or holds them, behind the truck (the chase camera the run had) or from a free camera that turns
// round the truck, with a line along the top saying how it plays and, at the end, how it ended.

#include <string>

#include "content/replay/ReplayPlayer.h"
#include "ui/HudTexts.h"

namespace platform {
class Text;
}

namespace loghaul::content {

struct ReplayViewerKeys {
    int speed = 0;  // 1, 2 or 4 when one was chosen this frame
    bool pause = false;
    bool camera = false;        // chase <-> free
    float turn = 0, raise = 0;  // free camera: -1..1 each
    float zoom = 0;             // free camera: + closer
};

class ReplayViewer {
  public:
    // The game scene loaded and booted; throws ReplayError as ReplayPlayer::begin does.
    ReplayViewer(platform::Engine& engine, Replay replay);

    void update(double realSeconds, const ReplayViewerKeys& keys);
    int speed() const { return speed_; }
    bool paused() const { return paused_; }
    bool freeCamera() const { return free_; }
    const ReplayPlayer& player() const { return player_; }
    std::string statusLine() const;

  private:
    void placeFreeCamera();

    platform::Engine& engine_;
    ReplayPlayer player_;
    platform::Text* status_ = nullptr;
    HudTexts::Replay texts_;
    int speed_ = 1;
    bool paused_ = false;
    bool free_ = false;
    double budget_ = 0;
    float yaw_ = 200, pitch_ = 25, distance_ = 22;
};

}  // namespace loghaul::content
