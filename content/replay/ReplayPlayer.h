#pragma once

// Plays a recorded run back on the game scene: puts the start state in place, starts the level as
// the recording did, and runs its frames with the recorded frame times and time scale, feeding the
// recorded controls to each physics step and to the crane, pressing the recorded HUD buttons and
// giving the winch its recorded hand input.
// Every second it compares the truck's state hash with the recording's; at the first difference
// it stops and says where. The recorder is off meanwhile and no ad nor rate prompt comes up. It writes
// nothing itself; the game's own saves go to whatever data folder the engine runs on (the headless player and
// the game's playback give it a folder of its own).

#include <iosfwd>
#include <string>

#include "content/replay/ReplayFile.h"
#include "platform/core/Engine.h"

namespace platform {
class UiSystem;
}

namespace loghaul {
class QueuedRatePrompt;
class WinchLogic;
}  // namespace loghaul

namespace loghaul::content {

class GhostRun;
class ReplayRecorder;

class ReplayPlayer : public platform::EngineSystem {
  public:
    ReplayPlayer(platform::Engine& engine, Replay replay);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // The game scene loaded and past its first frames: the start state, and the level started
    // (or about to start in the first frame, as the recording's did). Throws ReplayError when the
    // game has no such level.
    void begin();
    // Plays one recorded frame; false once the recording is over or the playback parted from it.
    bool step();
    bool over() const { return frame_ >= replay_.frames || !divergence_.empty(); }
    std::uint32_t frame() const { return frame_; }
    // The recorded real time of the frame step() plays next.
    double nextFrameSeconds() const;
    const Replay& replay() const { return replay_; }
    double playSeconds() const { return playSeconds_; }
    // Where the playback parted from the recording, or empty.
    const std::string& divergence() const { return divergence_; }
    // The outcome line of the playback, as the autopilot prints it.
    std::string outcome() const;
    // Whether the playback ended as the recording did.
    bool matches() const;

    // Boots nothing: plays the whole replay on the engine (its game scene loaded), prints the
    // outcome line and any mismatch; 0 when it matches the recording, 1 otherwise.
    static int run(platform::Engine& engine, Replay replay, std::ostream& out);

    void beginFrame() override;
    void fixedStep(float dt) override;
    void endFrame() override;

  private:
    void startLevel();
    // The presses and winch inputs recorded at this moment of the current frame.
    void pressAt(bool inFrame, std::uint32_t stepsDone);
    void winchAt(bool inFrame, std::uint32_t stepsDone);

    platform::Engine& engine_;
    Replay replay_;
    ReplayRecorder* recorder_ = nullptr;
    GhostRun* ghost_ = nullptr;
    WinchLogic* winch_ = nullptr;
    QueuedRatePrompt* prompt_ = nullptr;
    platform::UiSystem* ui_ = nullptr;
    bool system_ = false;
    bool startPending_ = false;
    std::uint32_t frame_ = 0;
    std::uint32_t steps_ = 0;
    std::uint32_t stepsInFrame_ = 0;
    std::uint32_t craneReads_ = 0;
    std::size_t nextTime_ = 0, nextScale_ = 0, nextStep_ = 0, nextCrane_ = 0, nextPress_ = 0, nextHash_ = 0,
                nextWinch_ = 0;
    double frameSeconds_ = 0;
    float frameScale_ = 1;
    const ReplayControls* stepControls_ = nullptr;
    const ReplayControls* craneControls_ = nullptr;
    bool countsNext_ = false;
    bool adUp_ = false;
    bool entered_ = false;
    std::size_t nextAd_ = 0;
    double playSeconds_ = 0;
    std::string divergence_;
};

}  // namespace loghaul::content
