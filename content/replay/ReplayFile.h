#pragma once

// A recorded run as it lies in memory, and its file: what decides the run (the start state, the
// controls of every fixed step, the crane's controls, the HUD presses, the frame times and time
// scale, the winch's hand input) and a hash of the truck's state every second to find where a playback parts
// from it. The layout is in docs/replays.md. Reading takes any bytes: a damaged, truncated or foreign file
// gives one ReplayError with one message and nothing else.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace loghaul::content {

// Bump by hand whenever a change to the game alters the outcome of the same controls (physics,
// rules, the map, the truck, the level catalogue): a replay of another version is refused, never
// played wrong.
inline constexpr std::uint32_t kRulesVersion = 1;
// The file layout's own version.
inline constexpr std::uint16_t kReplayFormatVersion = 2;
inline constexpr std::size_t kMaxReplayBytes = 64u << 20;

class ReplayError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class ReplayResult : std::uint8_t { Unfinished = 0, Win = 1, Lose = 2 };

// The state the run starts from, taken just before the level starts.
struct ReplayStart {
    bool freeride = false;
    std::int32_t level = 0;                // 0-based career level
    std::int32_t upgrades[3] = {0, 0, 0};  // engine, brakes, tires
    std::int32_t gold = 0;
    // Freeride: the tank, the condition and the pose it goes on from; each only when stored (a
    // first freeride starts full and at the freeride start).
    bool hasPose = false;
    bool hasTank = false;
    float fuel = 0;
    float durability = 0;
    float position[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};
    std::uint64_t random[4] = {0, 0, 0, 0};
    float rain = 0;              // the weather drawn
    double nextWeatherDraw = 0;  // game time of the next draw
    // The clock, so that timed waits and the fixed steps fall as they did.
    double time = 0;
    double unscaledTime = 0;
    double realtime = 0;
    double fixedTime = 0;
    std::int64_t frameCount = 0;
    std::int64_t fixedStepCount = 0;
    double fixedAccumulator = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    bool windowed = false;
    // Started by a click inside a frame: the clock above is the one before that frame, which is
    // the recording's first, and the level starts at the top of it.
    bool startedInFrame = false;
};

struct ReplayOutcome {
    ReplayResult result = ReplayResult::Unfinished;
    std::int32_t cause = 0;  // LoseCause
    double playSeconds = 0;  // frame time spent in Play
    std::int32_t goldEarned = 0;
    std::string line;  // as the headless player prints it
};

// Each channel in order of time, at absolute positions: frames since the start, fixed steps since
// the start, crane reads since the start.
struct ReplayFrameTime {
    std::uint32_t frame = 0;
    double seconds = 0;  // the frame's real time from this frame on
};
struct ReplayTimeScale {
    std::uint32_t frame = 0;
    float scale = 1;  // the scale this frame starts with
};
struct ReplayControls {
    std::uint32_t index = 0;          // step or crane read from which these hold
    std::vector<std::uint8_t> bytes;  // the struct, padding cleared
};
struct ReplayPress {
    std::uint32_t frame = 0;
    bool inFrame = false;         // pressed inside the frame (keys, pointer), else just before it
    std::uint32_t stepsDone = 0;  // fixed steps of that frame already run
    std::string name;
};
// The winch's hand input (WinchLogic's WinchInput), at its moment as a press has one.
struct ReplayWinch {
    std::uint32_t frame = 0;
    bool inFrame = false;
    std::uint32_t stepsDone = 0;
    std::uint32_t pressesBefore = 0;  // presses recorded before it: the order within a moment
    std::uint8_t kind = 0;            // 0 pull let go, 1 pull held, 2 aim
    float origin[3] = {0, 0, 0};      // aim only: the ray through the touch
    float direction[3] = {0, 0, 1};
};
inline constexpr std::uint8_t kWinchAim = 2;
struct ReplayHash {
    std::uint32_t step = 0;  // after this many fixed steps
    std::uint64_t hash = 0;
};

// The truck's pose after a step, for the ghost.
struct ReplayPose {
    std::uint32_t step = 0;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};  // x, y, z, w
};
inline constexpr std::uint32_t kPoseEverySteps = 10;
// The longest session a recorded run may start in: 12 hours of 50 Hz steps.
inline constexpr std::int64_t kMaxStepsBeforeStart = 12LL * 3600 * 50;

struct Replay {
    std::uint32_t rulesVersion = kRulesVersion;
    std::uint32_t controlsSize = 0;
    std::uint32_t craneSize = 0;
    ReplayStart start;
    ReplayOutcome outcome;
    std::uint32_t frames = 0;  // frames recorded in all
    std::vector<ReplayFrameTime> frameTimes;
    std::vector<ReplayTimeScale> timeScales;
    std::vector<ReplayControls> steps;
    std::vector<ReplayControls> crane;
    std::vector<ReplayPress> presses;
    std::vector<ReplayHash> hashes;
    // Frames from which an ad stands over the game, and from which it is gone again, in turn: a
    // playback shows none, but the play clock (the autopilot's) stands still under one.
    std::vector<std::uint32_t> adToggles;
    std::vector<ReplayPose> poses;
    // The steps after which the run's target moved on (a checkpoint passed), in order.
    std::vector<std::uint32_t> checkpoints;
    std::vector<ReplayWinch> winch;
};

struct ReplayFile {
    static std::vector<std::uint8_t> encode(const Replay& replay);
    // Throws ReplayError saying what is wrong. A file of another rules version is read only as
    // far as its version, and refused naming both.
    static Replay decode(std::span<const std::uint8_t> bytes);
    static Replay load(const std::string& path);
    // The CRC-32 the file ends with, over all that comes before it.
    static std::uint32_t checksum(std::span<const std::uint8_t> bytes);
};

}  // namespace loghaul::content
