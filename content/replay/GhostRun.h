#pragma once

// The ghost: on a career level already won, the level's best run drives a see-through copy of the
// truck beside the player's, from the poses its replay recorded; when the player passes a
// checkpoint, a line says how far ahead or behind the best run they are. It has no collider and
// no body, and nothing of the rules reads it. The stored setting "ghostOff" (1) turns it off.

#include <vector>

#include "content/replay/ReplayFile.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace platform {
class GameObject;
class Text;
}  // namespace platform

namespace loghaul {
class GameMaster;
}

namespace loghaul::content {

class GhostRun : public platform::Component, public platform::EngineSystem {
  public:
    static constexpr const char* kOffSetting = "ghostOff";
    static constexpr float kAlpha = 0.35f;
    static constexpr double kDeltaSeconds = 3;  // how long the checkpoint line shows

    ~GhostRun() override;

    // Off while a replay plays.
    bool suspended = false;
    // The see-through truck while a ghost runs, else null.
    platform::GameObject* ghost() const { return ghost_.get(); }
    // The checkpoint line's label.
    platform::Ref<platform::Text> deltaText;

    void onStart() override;
    void onLateFrame() override;
    void onDestroy() override;
    void fixedStep(float dt) override;

  private:
    void begin();
    void end();
    void build();
    void place();
    void checkpointPassed();

    platform::Ref<GameMaster> game_;
    platform::Ref<platform::GameObject> ghost_;
    bool system_ = false;
    bool on_ = false;
    Replay best_;
    std::uint32_t steps_ = 0;
    std::size_t passed_ = 0;
    const platform::GameObject* lastTarget_ = nullptr;
    double deltaUntil_ = 0;
};

}  // namespace loghaul::content
