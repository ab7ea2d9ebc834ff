#pragma once

// Records every career and freeride run from the moment it starts to its win, its loss or its end:
// the start state, the controls of each physics step and of the crane, the HUD presses, the
// winch's hand input, the frame
// times and the time scale, a hash of the truck's state every second. Writes it to the data
// folder's replays when the run ends (ReplayStore).

#include <filesystem>
#include <optional>
#include <vector>

#include "content/replay/ReplayFile.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace platform {
class GameObject;
class UiSystem;
class VehicleController;
}  // namespace platform

namespace loghaul {
class GameMaster;
class WinchLogic;
}  // namespace loghaul

namespace loghaul::content {

class ReplayRecorder : public platform::Component, public platform::EngineSystem {
  public:
    ~ReplayRecorder() override;

    // Off while a replay plays: the playback is not a run of its own.
    bool suspended = false;
    // A run in a window (its frame times vary); set by the scene.
    bool windowed = false;
    bool recording() const { return on_; }
    // The last run's file, once written.
    const std::optional<std::filesystem::path>& lastFile() const { return lastFile_; }
    // The run so far (tests, the benchmark).
    const Replay& current() const { return replay_; }

    void onStart() override;
    void onQuit() override;
    void onDestroy() override;

    void beginFrame() override;
    void fixedStep(float dt) override;
    void endFrame() override;

  private:
    void begin();
    void finish();
    void stopListening();
    void frameTime(std::uint32_t frame, double seconds, float scale);
    std::uint32_t frameIndex() const;
    // Where in the run an input falls: its frame, whether inside it, the steps of it already run.
    void placeInput(std::uint32_t& frame, bool& inFrame, std::uint32_t& stepsDone) const;

    platform::Ref<GameMaster> game_;
    platform::Ref<platform::VehicleController> car_;
    platform::UiSystem* ui_ = nullptr;
    platform::Ref<WinchLogic> winch_;
    bool system_ = false;
    bool on_ = false;
    Replay replay_;
    std::int64_t firstFrame_ = 0;
    std::uint32_t steps_ = 0;
    std::uint32_t stepsInFrame_ = 0;
    std::int64_t stepsFrame_ = -1;
    std::uint32_t craneReads_ = 0;
    std::uint32_t perSecond_ = 50;
    double playSeconds_ = 0;
    bool countsNext_ = false;
    bool adUp_ = false;
    bool entered_ = false;
    const platform::GameObject* lastTarget_ = nullptr;
    std::int32_t goldAtStart_ = 0;
    std::vector<std::uint8_t> lastSteps_, lastCrane_;
    // The clock as the last frame left it: a run started inside a frame starts from there.
    platform::Time endOfFrame_;
    double endAccumulator_ = 0;
    std::optional<std::filesystem::path> lastFile_;
};

}  // namespace loghaul::content
