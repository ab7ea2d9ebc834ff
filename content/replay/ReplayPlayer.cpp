/*
 * Replays a run by walking one cursor along each recorded channel. begin() checks the replay, puts
 * the start state in place and hooks the car's controls; after that each step() sets the frame's
 * time and scale and runs one engine frame, which calls back beginFrame(), fixedStep() and
 * endFrame(). Those hand out presses and winch inputs, compare hashes and keep the play clock, all
 * by the shared counters frame_, steps_ and stepsInFrame_. begin() must have succeeded before the
 * first step().
 */
#include "content/replay/ReplayPlayer.h"

#include <cstdio>
#include <ostream>

#include "content/replay/GhostRun.h"
#include "content/replay/ReplayCapture.h"
#include "content/replay/ReplayRecorder.h"
#include "data/DataContainer.h"
#include "data/Wallet.h"
#include "data/SettingsKeys.h"
#include "equipment/WinchLogic.h"
#include "gameplay/GameMaster.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/storage/Settings.h"
#include "platform/ui/UiSystem.h"
#include "platform/util/Random.h"
#include "platform/vehicle/VehicleController.h"
#include "services/RainEffect.h"
#include "ui/OverlayQueue.h"
#include "ui/UIMaster.h"

namespace loghaul::content {

namespace {

// Looked up anew at each use, and null when the game or its car is gone, so the destructor can run
// after the scene has changed.
platform::VehicleController* playerCar() {
    GameMaster* gm = GameMaster::instance;
    return gm && gm->playerCarGO ? gm->playerCarGO->getComponent<platform::VehicleController>() : nullptr;
}

// An input recorded at (frame, inFrame, stepsDone) against the moment the playback is at: due now,
// still to come, or passed (a frame that ran fewer steps).
enum class Moment { Now, Later, Passed };

// An input of frame 5 after 2 steps is Later while one step is done and Now after the second. If
// frame 5 runs only one step, it turns Passed at the first look in frame 6. Between frames
// stepsDone plays no part.
template <class Input>
Moment momentOf(const Input& in, std::uint32_t frame, bool inFrame, std::uint32_t stepsDone) {
    if (in.frame == frame && in.inFrame == inFrame && (!inFrame || in.stepsDone == stepsDone))
        return Moment::Now;
    if (in.frame < frame || (in.frame == frame && !in.inFrame && inFrame)) return Moment::Passed;
    return Moment::Later;
}

}  // namespace

ReplayPlayer::ReplayPlayer(platform::Engine& engine, Replay replay)
    : engine_(engine), replay_(std::move(replay)) {}

// Undoes only what begin() got to: each pointer stays null and system_ false until its part is
// set, so this also holds after a begin() that threw.
ReplayPlayer::~ReplayPlayer() {
    if (system_) engine_.removeSystem(*this);
    if (platform::VehicleController* vc = playerCar()) {
        vc->controlsTaken.removeOwner(this);
        vc->craneControlsTaken.removeOwner(this);
    }
    if (recorder_) recorder_->suspended = false;
    if (ghost_) ghost_->suspended = false;
    if (winch_) winch_->inputFromRecording = false;
    if (prompt_) prompt_->held = false;
}

// All checks come before the first change, so a refused replay leaves the game as it was. The
// sizes must agree because the controls are stored as raw struct bytes and copied back whole.
void ReplayPlayer::begin() {
    if (replay_.controlsSize != sizeof(platform::VehicleControls) ||
        replay_.craneSize != sizeof(platform::CraneControls))
        throw ReplayError("the replay's controls have another layout (" +
                          std::to_string(replay_.controlsSize) + " bytes; this game's have " +
                          std::to_string(sizeof(platform::VehicleControls)) + ")");
    GameMaster* gm = GameMaster::instance;
    DataContainer* dc = DataContainer::instance;
    platform::VehicleController* vc = playerCar();
    if (!gm || !dc || !vc || !UIMaster::instance)
        throw ReplayError("the game scene is not ready for a replay");
    const ReplayStart& s = replay_.start;
    // The cast turns a negative level into a huge number, so it is refused here too.
    if (!s.freeride && static_cast<std::size_t>(s.level) >= dc->levelSettings.size())
        throw ReplayError("the replay is of level " + std::to_string(s.level + 1) +
                          ", which this game does not have");

    // Must come before the level starts: a suspended recorder returns early from its begin(), so
    // the playback is not recorded as a new run.
    recorder_ = engine_.scene().findComponent<ReplayRecorder>(true);
    if (recorder_) recorder_->suspended = true;
    ghost_ = engine_.scene().findComponent<GhostRun>(true);
    if (ghost_) ghost_->suspended = true;
    // The winch takes the recorded hand input only, at its moments.
    winch_ = gm->winch.get();
    if (winch_) winch_->inputFromRecording = true;
    // No ad and no rate prompt over a playback.
    prompt_ = engine_.scene().findComponent<QueuedRatePrompt>(true);
    if (prompt_) prompt_->held = true;
    if (platform::AdSdk* sdk = engine_.find<platform::AdSdk>())
        if (auto* local = dynamic_cast<platform::LocalAdNetwork*>(sdk)) local->options.failDisplays = true;
    ui_ = engine_.find<platform::UiSystem>();

    // The start state goes back to the places ReplayRecorder::begin() read it from: the
    // DataContainer and the settings.
    dc->gameMode = s.freeride ? GameModes::FREERIDE : GameModes::CAREER;
    dc->currentLevel = s.level;
    if (!dc->upgradesData) dc->upgradesData = std::make_shared<UpgradesData>();
    dc->upgradesData->engine = s.upgrades[0];
    dc->upgradesData->brakes = s.upgrades[1];
    dc->upgradesData->tires = s.upgrades[2];
    Wallet(*dc).set(s.gold);
    platform::Settings& settings = platform::Settings::shared();
    // Values the recording did not have are deleted, not skipped, or those left by an earlier run
    // would count as stored.
    if (s.hasTank) {
        settings.setFloat(SettingsKeys::Fuel, s.fuel);
        settings.setFloat(SettingsKeys::Durability, s.durability);
    } else {
        settings.deleteKey(SettingsKeys::Fuel);
        settings.deleteKey(SettingsKeys::Durability);
    }
    const char* pose[6] = {SettingsKeys::PlayerPosX, SettingsKeys::PlayerPosY, SettingsKeys::PlayerPosZ,
                           SettingsKeys::PlayerRotX, SettingsKeys::PlayerRotY, SettingsKeys::PlayerRotZ};
    if (s.hasPose) {
        settings.setInt(SettingsKeys::HasFreeRidePos, 1);
        for (int k = 0; k < 3; ++k) {
            settings.setFloat(pose[k], s.position[k]);
            settings.setFloat(pose[k + 3], s.rotation[k]);
        }
    } else {
        // This key alone tells whether a pose is stored, so the six numbers may stay.
        settings.deleteKey(SettingsKeys::HasFreeRidePos);
    }

    // The world as long settled as the recording's was when its level started.
    platform::Time& t = engine_.time();
    // Whole frames of exactly one fixed step each. If the engine has already run as many steps as
    // the recording had, none are added.
    while (t.fixedStepCount < s.fixedStepCount && !engine_.quitRequested()) {
        t.timeScale = 1;
        engine_.runFrame(t.fixedDeltaTime);
    }
    // Hooked only after the settling frames, which must not use up recorded controls.
    vc->controlsTaken.add(
        [this](platform::VehicleControls& c) {
            // Only changes are recorded, so the last entry reached holds until the next: with
            // entries at 0 and 40, steps 0 to 39 get the first. The pointer stays good because
            // replay_ is not changed during playback.
            while (nextStep_ < replay_.steps.size() && replay_.steps[nextStep_].index <= steps_)
                stepControls_ = &replay_.steps[nextStep_++];
            if (stepControls_) structFromBytes(c, stepControls_->bytes);
        },
        this);
    // The crane goes by its own count of reads, not by steps. The count rises after use, so the
    // first read is number 0.
    vc->craneControlsTaken.add(
        [this](platform::CraneControls& c) {
            while (nextCrane_ < replay_.crane.size() && replay_.crane[nextCrane_].index <= craneReads_)
                craneControls_ = &replay_.crane[nextCrane_++];
            if (craneControls_) structFromBytes(c, craneControls_->bytes);
            ++craneReads_;
        },
        this);

    // Overwrites what the settling frames did to the clock. The accumulator belongs with it: it
    // decides how many fixed steps the first frame runs.
    takeClock(s, engine_.time());
    engine_.setFixedAccumulator(s.fixedAccumulator);
    engine_.addSystem(*this);
    system_ = true;
    // A level started by a click inside a frame waits for beginFrame() of the first played frame.
    if (s.startedInFrame)
        startPending_ = true;
    else
        startLevel();
}

void ReplayPlayer::startLevel() {
    const ReplayStart& s = replay_.start;
    GameMaster& gm = *GameMaster::instance;
    gm.gameState = GameState::StartLevel;
    UIMaster::current().StartGame();
    // Set after the UI's start and right before the game's, so that random numbers drawn by the
    // first cannot shift the sequence the level begins with.
    platform::Random::shared().setState(s.random);
    if (auto* rain = engine_.scene().findComponent<RainEffect>(true))
        rain->restoreWeather(s.rain, s.nextWeatherDraw);
    gm.StartGame();
}

// Merges two channels into their recorded order: before each press come the winch inputs due by
// then. An input with pressesBefore 1 waits until the first press is counted.
void ReplayPlayer::pressAt(bool inFrame, std::uint32_t stepsDone) {
    while (nextPress_ < replay_.presses.size()) {
        winchAt(inFrame, stepsDone);
        const ReplayPress& p = replay_.presses[nextPress_];
        const Moment m = momentOf(p, frame_, inFrame, stepsDone);
        if (m == Moment::Later) break;
        // Counted before it is carried out, and also when it has passed or fails, or the winch
        // inputs behind it would wait for good.
        ++nextPress_;
        if (m == Moment::Passed)
            platform::Log::warning("Replay: the press of " + p.name + " found no moment to fall in");
        else if (!ui_ || !ui_->press(p.name))
            platform::Log::warning("Replay: " + p.name + " could not be pressed as the recording did");
    }
    // Takes the winch inputs that follow the last press due, and those of a run with no presses
    // left.
    winchAt(inFrame, stepsDone);
}

void ReplayPlayer::winchAt(bool inFrame, std::uint32_t stepsDone) {
    while (nextWinch_ < replay_.winch.size()) {
        const ReplayWinch& w = replay_.winch[nextWinch_];
        const Moment m = momentOf(w, frame_, inFrame, stepsDone);
        // Stops at the first input not yet due, even if its moment has come but a press before it
        // has not.
        if (m == Moment::Later || w.pressesBefore > nextPress_) break;
        ++nextWinch_;
        if (m == Moment::Passed || !winch_) {
            platform::Log::warning("Replay: a winch input found no moment or no winch to fall in");
            continue;
        }
        WinchInput in;
        in.kind = static_cast<WinchInput::Kind>(w.kind);
        in.aim.origin = {w.origin[0], w.origin[1], w.origin[2]};
        in.aim.direction = {w.direction[0], w.direction[1], w.direction[2]};
        winch_->take(in);
    }
}

// Makes the same search as step() on a local copy, so asking does not move the cursor.
double ReplayPlayer::nextFrameSeconds() const {
    double seconds = frameSeconds_;
    for (std::size_t k = nextTime_; k < replay_.frameTimes.size() && replay_.frameTimes[k].frame <= frame_;
         ++k)
        seconds = replay_.frameTimes[k].seconds;
    return seconds;
}

bool ReplayPlayer::step() {
    if (over()) return false;
    // An entry holds from its frame on: with 0.016 at frame 0 and 0.033 at frame 30, frames 0 to
    // 29 take 0.016.
    while (nextTime_ < replay_.frameTimes.size() && replay_.frameTimes[nextTime_].frame <= frame_)
        frameSeconds_ = replay_.frameTimes[nextTime_++].seconds;
    while (nextScale_ < replay_.timeScales.size() && replay_.timeScales[nextScale_].frame <= frame_)
        frameScale_ = replay_.timeScales[nextScale_++].scale;
    pressAt(false, 0);
    // Set after the presses, since one of them may change the scale and the frame must start with
    // the recorded one.
    engine_.time().timeScale = frameScale_;
    stepsInFrame_ = 0;
    engine_.runFrame(frameSeconds_);
    ++frame_;
    // A run left between frames (a press that leaves the level) ends with that press.
    if (frame_ == replay_.frames) pressAt(false, 0);
    return !over();
}

void ReplayPlayer::beginFrame() {
    // The level has to be running before this frame's presses are given.
    if (startPending_) {
        startPending_ = false;
        startLevel();
    }
    // Added up in floats as the recorder does, so that both sums round alike and the outcome lines
    // can be equal.
    if (countsNext_) playSeconds_ += static_cast<float>(engine_.time().realDeltaTime);
    pressAt(true, 0);
}

void ReplayPlayer::fixedStep(float) {
    ++steps_;
    ++stepsInFrame_;
    // Counted first, so a hash of step 50 is compared when 50 steps are done. Hashes of steps
    // already behind are passed over.
    while (nextHash_ < replay_.hashes.size() && replay_.hashes[nextHash_].step <= steps_) {
        const ReplayHash& h = replay_.hashes[nextHash_++];
        if (h.step == steps_ && GameMaster::instance && truckStateHash(*GameMaster::instance) != h.hash &&
            divergence_.empty()) {
            char buf[64];
            // Step 150 at 0.02 s a step gives "3".
            std::snprintf(buf, sizeof buf, "%.0f",
                          static_cast<double>(h.step) * replay_.start.fixedDeltaTime);
            divergence_ = std::string("the playback parted from the recording ") + buf +
                          " s into the run: the truck is not where the recording has it";
        }
    }
    pressAt(true, stepsInFrame_);
}

void ReplayPlayer::endFrame() {
    // frame_ rises only after the engine's frame, so this is still the frame being played. The
    // recorder writes a change seen at the end of frame 9 as 10, and 9 + 1 meets it here.
    while (nextAd_ < replay_.adToggles.size() && replay_.adToggles[nextAd_] <= frame_ + 1) {
        adUp_ = !adUp_;
        ++nextAd_;
    }
    const bool play = GameMaster::instance && GameMaster::current().gameState == GameState::Play;
    // Uses entered_ from before this frame: if frame 3 is the first to end in play, frame 4 is not
    // counted and frame 5 is the first that can be.
    countsNext_ = entered_ && play && !adUp_;
    entered_ = entered_ || play;
}

std::string ReplayPlayer::outcome() const {
    if (!GameMaster::instance) return "no game";
    return outcomeLine(replay_.start, *GameMaster::instance, playSeconds_);
}

// The recorder builds its line with the same outcomeLine(), so comparing the text compares the
// whole outcome.
bool ReplayPlayer::matches() const {
    return divergence_.empty() && outcome() == replay_.outcome.line;
}

int ReplayPlayer::run(platform::Engine& engine, Replay replay, std::ostream& out) {
    ReplayPlayer player(engine, std::move(replay));
    player.begin();
    while (player.step() && !engine.quitRequested()) {
    }
    out << player.outcome() << "\n";
    // Checked first: a parted playback stops early, so its outcome line says little about the
    // recording's end.
    if (!player.divergence().empty()) {
        out << "replay: " << player.divergence() << "\n";
        return 1;
    }
    if (player.outcome() != player.replay().outcome.line) {
        out << "replay: the recording ended \"" << player.replay().outcome.line << "\"\n";
        return 1;
    }
    return 0;
}

}  // namespace loghaul::content
