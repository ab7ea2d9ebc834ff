/*
 * Records each run the game starts and saves it when it ends. onStart() listens for the level
 * start; begin() then takes the start state and hooks the car, the buttons and the winch, whose
 * listeners fill replay_ together with beginFrame(), fixedStep() and endFrame(). finish() closes
 * the run on a win, a loss, a menu, a restart or a quit and hands it to the store. on_ tells
 * whether a run is being recorded, and ReplayPlayer relies on the same counting of frames, steps
 * and crane reads.
 */
#include "content/replay/ReplayRecorder.h"

#include "content/replay/ReplayCapture.h"
#include "content/replay/ReplayStore.h"
#include "content/replay/ReplayWatch.h"
#include "data/DataContainer.h"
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

namespace loghaul::content {

// The kind is stored as the enum's number and cast back in playback, so the numbers must agree.
static_assert(static_cast<std::uint8_t>(WinchInput::Kind::Aim) == kWinchAim);

ReplayRecorder::~ReplayRecorder() {
    stopListening();
    if (system_) engine().removeSystem(*this);
}

void ReplayRecorder::onStart() {
    game_ = GameMaster::instance;
    if (!game_) {
        platform::Log::error("ReplayRecorder: no GameMaster; runs are not recorded");
        return;
    }
    game_->levelStarting.add([this] { begin(); }, this);
    GameMaster::addOnGameStateChange(
        [this](GameState s) {
            // A run is saved once: after a win on_ is false, so going on to the menu does nothing.
            if (!on_) return;
            if (s == GameState::Win || s == GameState::Lose || s == GameState::StartMenu ||
                s == GameState::LevelsMenu)
                finish();
        },
        this);
    engine().addSystem(*this);
    system_ = true;
    ReplayStore::shared().sweep();
}

// A run still going at quit is saved as well, with the result Unfinished.
void ReplayRecorder::onQuit() {
    if (on_) finish();
}

void ReplayRecorder::onDestroy() {
    stopListening();
    if (game_) game_->levelStarting.removeOwner(this);
    GameMaster::removeOnGameStateChangeOwner(this);
    if (system_) engine().removeSystem(*this);
    system_ = false;
}

// Clears the pointers too, so it can be called again from finish(), onDestroy() and the
// destructor.
void ReplayRecorder::stopListening() {
    if (car_) {
        car_->controlsTaken.removeOwner(this);
        car_->craneControlsTaken.removeOwner(this);
    }
    if (ui_) ui_->buttonClicked.removeOwner(this);
    if (winch_) winch_->inputGiven.removeOwner(this);
    winch_ = nullptr;
    car_ = nullptr;
    ui_ = nullptr;
}

// The run's first frame is 0. Between a start outside a frame and that first frame the difference
// is -1, which wraps to 4294967295; placeInput() adds 1 and gets 0 again.
std::uint32_t ReplayRecorder::frameIndex() const {
    return static_cast<std::uint32_t>(engine().time().frameCount - firstFrame_);
}

// An input between frames belongs to the frame about to come. If no step has run in this frame
// yet, stepsInFrame_ is still an earlier frame's count, so 0 is given.
void ReplayRecorder::placeInput(std::uint32_t& frame, bool& inFrame, std::uint32_t& stepsDone) const {
    const platform::Engine& en = engine();
    inFrame = en.inFrame();
    frame = inFrame ? frameIndex() : frameIndex() + 1;
    stepsDone = inFrame && stepsFrame_ == en.time().frameCount ? stepsInFrame_ : 0;
}

void ReplayRecorder::begin() {
    // Must come before replay_ is emptied below, or the earlier run would be lost unsaved.
    if (on_) finish();  // a restart ends the run before
    if (suspended || !game_) return;
    platform::Engine& e = engine();
    const platform::Time& t = e.time();
    DataContainer& dc = DataContainer::current();
    platform::Settings& settings = platform::Settings::shared();

    replay_ = Replay{};
    replay_.controlsSize = sizeof(platform::VehicleControls);
    replay_.craneSize = sizeof(platform::CraneControls);
    ReplayStart& s = replay_.start;
    s.freeride = dc.gameMode == GameModes::FREERIDE;
    s.level = dc.currentLevel;
    if (dc.upgradesData) {
        s.upgrades[0] = dc.upgradesData->engine;
        s.upgrades[1] = dc.upgradesData->brakes;
        s.upgrades[2] = dc.upgradesData->tires;
    }
    s.gold = dc.userCash;
    s.hasTank = settings.has(SettingsKeys::Fuel);
    s.fuel = settings.getFloat(SettingsKeys::Fuel);
    s.durability = settings.getFloat(SettingsKeys::Durability);
    s.hasPose = settings.has(SettingsKeys::HasFreeRidePos);
    const char* pose[6] = {SettingsKeys::PlayerPosX, SettingsKeys::PlayerPosY, SettingsKeys::PlayerPosZ,
                           SettingsKeys::PlayerRotX, SettingsKeys::PlayerRotY, SettingsKeys::PlayerRotZ};
    for (int k = 0; k < 3; ++k) {
        s.position[k] = settings.getFloat(pose[k]);
        s.rotation[k] = settings.getFloat(pose[k + 3]);
    }
    // Taken as the level starts; the player puts it back just before it starts the game.
    platform::Random::shared().state(s.random);
    if (auto* rain = scene().findComponent<RainEffect>()) {
        s.rain = rain->RainIntensity;
        s.nextWeatherDraw = rain->nextDrawAt();
    }
    // Started inside a frame (a click): the run takes that frame in, from the clock before it.
    s.windowed = false;
    if (e.inFrame()) {
        putClock(s, endOfFrame_, endAccumulator_);
        firstFrame_ = t.frameCount;
        s.startedInFrame = true;
        // Written here because the frame is already under way; beginFrame() skips a frame that is
        // already counted.
        frameTime(0, t.realDeltaTime, t.frameTimeScale);
    } else {
        putClock(s, t, e.fixedAccumulator());
        // The run begins with the next frame, as this one is over.
        firstFrame_ = t.frameCount + 1;
    }
    steps_ = 0;
    stepsInFrame_ = 0;
    // No frame has this number, so the first step of the run starts a new count.
    stepsFrame_ = -1;
    craneReads_ = 0;
    playSeconds_ = 0;
    countsNext_ = false;
    adUp_ = false;
    entered_ = false;
    lastTarget_ = nullptr;
    goldAtStart_ = dc.userCash;
    perSecond_ = stepsPerSecond(t.fixedDeltaTime);
    // Empty bytes differ from any controls, so the first ones read are stored and the playback has
    // something to hold from the start.
    lastSteps_.clear();
    lastCrane_.clear();

    car_ = game_->playerCarGO ? game_->playerCarGO->getComponent<platform::VehicleController>() : nullptr;
    if (car_) {
        car_->controlsTaken.add(
            [this](platform::VehicleControls& c) {
                std::vector<std::uint8_t> b = structBytes(c);
                // Only changes are stored, with the steps done so far; a playback holds each entry
                // until the next.
                if (b != lastSteps_) {
                    lastSteps_ = b;
                    replay_.steps.push_back({steps_, std::move(b)});
                }
            },
            this);
        car_->craneControlsTaken.add(
            [this](platform::CraneControls& c) {
                std::vector<std::uint8_t> b = structBytes(c);
                if (b != lastCrane_) {
                    lastCrane_ = b;
                    replay_.crane.push_back({craneReads_, std::move(b)});
                }
                // Counts each read, changed or not, as the player does, or later entries would
                // fall on the wrong read.
                ++craneReads_;
            },
            this);
    } else {
        platform::Log::error(
            "ReplayRecorder: the player's car has no VehicleController; the run is not recorded");
        return;
    }
    ui_ = e.find<platform::UiSystem>();
    if (ui_)
        ui_->buttonClicked.add(
            [this](platform::GameObject& o) {
                // Ads do not come up in a playback, nor their buttons; a click inside another
                // click's listeners is part of that one.
                if (ui_->clicksUnderway > 0 || o.name == platform::LocalAdNetwork::kCloseButtonName) return;
                ReplayPress p;
                placeInput(p.frame, p.inFrame, p.stepsDone);
                p.name = o.name;
                replay_.presses.push_back(std::move(p));
            },
            this);
    winch_ = game_->winch;
    if (winch_)
        winch_->inputGiven.add(
            [this](const WinchInput& in) {
                ReplayWinch w;
                placeInput(w.frame, w.inFrame, w.stepsDone);
                // With two presses stored this is 2, and the playback holds the input back until
                // it has gone through both.
                w.pressesBefore = static_cast<std::uint32_t>(replay_.presses.size());
                w.kind = static_cast<std::uint8_t>(in.kind);
                for (int k = 0; k < 3; ++k) {
                    w.origin[k] = in.aim.origin[k];
                    w.direction[k] = in.aim.direction[k];
                }
                replay_.winch.push_back(w);
            },
            this);
    // Set last, so a start that found no VehicleController leaves nothing recording.
    on_ = true;
}

// Stores a time or scale only when it differs from the last: frames 0 to 2 at 0.016 and frame 3 at
// 0.033 give two entries, while the frame count becomes 4.
void ReplayRecorder::frameTime(std::uint32_t frame, double seconds, float scale) {
    if (replay_.frameTimes.empty() || replay_.frameTimes.back().seconds != seconds)
        replay_.frameTimes.push_back({frame, seconds});
    if (replay_.timeScales.empty() || replay_.timeScales.back().scale != scale)
        replay_.timeScales.push_back({frame, scale});
    replay_.frames = frame + 1;
}

void ReplayRecorder::beginFrame() {
    if (!on_) return;
    const platform::Time& t = engine().time();
    // Frames before the first have no index; the subtraction would wrap.
    if (t.frameCount < firstFrame_) return;
    const std::uint32_t f = frameIndex();
    if (f + 1 > replay_.frames) frameTime(f, t.realDeltaTime, t.frameTimeScale);
    if (countsNext_) playSeconds_ += static_cast<float>(t.realDeltaTime);
}

void ReplayRecorder::fixedStep(float) {
    if (!on_ || !game_) return;
    const std::int64_t frame = engine().time().frameCount;
    // The first step of a new frame restarts the count placeInput() uses.
    if (stepsFrame_ != frame) {
        stepsFrame_ = frame;
        stepsInFrame_ = 0;
    }
    ++stepsInFrame_;
    ++steps_;
    // The step is counted already, so the hash is of the state after steps_ steps, the same point
    // at which the player compares it.
    if (steps_ % perSecond_ == 0) replay_.hashes.push_back({steps_, truckStateHash(*game_)});
    if (steps_ % kPoseEverySteps == 0 && car_) {
        ReplayPose pose;
        pose.step = steps_;
        const glm::vec3 p = car_->transform().position();
        const glm::quat q = car_->transform().rotation();
        pose.position[0] = p.x;
        pose.position[1] = p.y;
        pose.position[2] = p.z;
        pose.rotation[0] = q.x;
        pose.rotation[1] = q.y;
        pose.rotation[2] = q.z;
        pose.rotation[3] = q.w;
        replay_.poses.push_back(pose);
    }
    // The first target only sets the mark. A change from one target to another, or to none, after
    // step 500 stores 500; going from none to a target stores nothing.
    if (game_->target.get() != lastTarget_) {
        if (lastTarget_) replay_.checkpoints.push_back(steps_);
        lastTarget_ = game_->target.get();
    }
}

void ReplayRecorder::endFrame() {
    if (on_) {
        const bool ad = adShowing(engine());
        if (ad != adUp_) {
            adUp_ = ad;
            // An ad seen at the end of frame 9 counts from frame 10 on.
            replay_.adToggles.push_back(frameIndex() + 1);
        }
        // The autopilot's clock: from the frame after the first one that ends in play, the frames
        // that start in play without an ad over them.
        const bool play = game_ && game_->gameState == GameState::Play;
        // Worked out before entered_ is updated, in the same order as in ReplayPlayer::endFrame();
        // the two must stay alike or the play times differ.
        countsNext_ = entered_ && play && !ad;
        entered_ = entered_ || play;
    }
    // Kept even when nothing is recorded: a run started by a click inside the next frame needs the
    // clock from before that frame.
    endOfFrame_ = engine().time();
    endAccumulator_ = engine().fixedAccumulator();
}

void ReplayRecorder::finish() {
    // Cleared first, so a state change during the saving cannot end the run a second time.
    on_ = false;
    stopListening();
    if (!game_) return;
    ReplayOutcome& o = replay_.outcome;
    o.result = game_->gameState == GameState::Win    ? ReplayResult::Win
               : game_->gameState == GameState::Lose ? ReplayResult::Lose
                                                     : ReplayResult::Unfinished;
    o.cause = static_cast<std::int32_t>(game_->loseCause);
    o.playSeconds = playSeconds_;
    // The change in cash over the run, below zero if more was spent than earned.
    o.goldEarned = DataContainer::current().userCash - goldAtStart_;
    o.line = outcomeLine(replay_.start, *game_, playSeconds_);
    replay_.start.windowed = windowed;
    const int kept =
        platform::Settings::shared().getInt(ReplayStore::kKeptSetting, ReplayStore::kDefaultKept);
    lastFile_ = ReplayStore::shared().save(replay_, kept);
    // The latest replay is replaced only when saving gave a file; otherwise the earlier one stays.
    if (lastFile_) ReplayWatch::latest() = lastFile_;
}

}  // namespace loghaul::content
