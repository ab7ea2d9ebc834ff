/*
 * Drives a translucent truck copy from the level's best replay and times the player against it. A
 * starting level loads the replay and resets the counters, each physics step advances the step
 * count and watches the target, and each late frame builds the copy if needed and moves it. The
 * step count ties these together: it selects the recorded pose and gives the gap at a checkpoint.
 * Leaving the level hides the copy but keeps it for the next run.
 */
#include "content/replay/GhostRun.h"

#include <cmath>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>

#include "content/replay/ReplayStore.h"
#include "data/DataContainer.h"
#include "gameplay/GameMaster.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Text.h"
#include "ui/UIMaster.h"

namespace loghaul::content {

// Covers destruction without a prior onDestroy(). The flag `system_` keeps the engine from being
// asked twice to remove this object.
GhostRun::~GhostRun() {
    if (system_) engine().removeSystem(*this);
}

void GhostRun::onStart() {
    game_ = GameMaster::instance;
    if (!game_) {
        platform::Log::error("GhostRun: no GameMaster; no ghost runs");
        return;
    }
    // Passing `this` as owner is what lets onDestroy() take the listener off again; the lambda
    // captures `this` and must not outlive it.
    game_->levelStarting.add([this] { begin(); }, this);
    GameMaster::addOnGameStateChange(
        [this](GameState s) {
            // Not on StartLevel: that broadcast reaches this listener after the level started.
            if (on_ && (s == GameState::Win || s == GameState::Lose || s == GameState::StartMenu ||
                        s == GameState::LevelsMenu))
                end();
        },
        this);
    engine().addSystem(*this);
    system_ = true;
}

void GhostRun::onDestroy() {
    if (game_) game_->levelStarting.removeOwner(this);
    GameMaster::removeOnGameStateChangeOwner(this);
    if (system_) engine().removeSystem(*this);
    system_ = false;
}

void GhostRun::begin() {
    // Ending the previous run first means that each early return below leaves no ghost on screen.
    end();
    DataContainer& dc = DataContainer::current();
    if (suspended || dc.gameMode != GameModes::CAREER) return;
    if (platform::Settings::shared().getInt(kOffSetting) == 1) return;
    // A negative level turns into a huge unsigned number here and fails the range check below.
    const auto level = static_cast<std::size_t>(dc.currentLevel);
    if (level >= dc.levelSettings.size() ||
        dc.levelSettings[level]->state != LevelSettings::LevelState::Clear)
        return;
    const std::filesystem::path file = ReplayStore::shared().bestOf(dc.currentLevel);
    // With the error code, a failed lookup counts as no replay instead of throwing.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    try {
        best_ = ReplayFile::load(file.string());
    } catch (const ReplayError& e) {
        platform::Log::warning("No ghost on this level: " + file.string() + ": " + e.what());
        return;
    }
    // place() relies on this: with no poses its `size() - 1` would wrap around.
    if (best_.poses.empty()) return;
    steps_ = 0;
    passed_ = 0;
    lastTarget_ = nullptr;
    on_ = true;
}

void GhostRun::end() {
    on_ = false;
    if (ghost_) ghost_->setActive(false);
    if (deltaText) deltaText->gameObject().setActive(false);
}

// A copy of what the truck draws, no more: meshes at their places relative to the truck, blended.
void GhostRun::build() {
    // Runs on each late frame of a ghost run but works only once; if the truck does not exist yet,
    // the next frame tries again.
    if (ghost_ || !game_ || !game_->playerCarGO) return;
    platform::GameObject& truck = *game_->playerCarGO;
    platform::GameObject& root = scene().create("Ghost");
    // Parts are stored relative to the truck, so moving the ghost's root moves them all.
    const glm::mat4 toTruck = truck.transform().worldToLocal();
    const glm::quat truckRotation = glm::inverse(truck.transform().rotation());
    for (platform::MeshRenderer* r : truck.getComponentsInChildren<platform::MeshRenderer>()) {
        if (!r->drawable()) continue;
        const platform::Transform& t = r->transform();
        platform::GameObject& part = scene().create(r->gameObject().name, &root.transform());
        part.transform().setLocalPosition(glm::vec3(toTruck * glm::vec4(t.position(), 1)));
        part.transform().setLocalRotation(truckRotation * t.rotation());
        // The truck's hierarchy is flattened to one level under the root, so a part needs its full
        // world scale, not its local one.
        part.transform().setLocalScale(t.lossyScale());
        glm::vec4 tint = r->tint;
        tint.a = kAlpha;
        auto& copy = part.addComponent<platform::MeshRenderer>(r->mesh, tint);
        copy.vertexColours = r->vertexColours;
        copy.lit = r->lit;
    }
    ghost_ = root;
}

void GhostRun::fixedStep(float) {
    if (!on_ || !game_) return;
    ++steps_;
    if (game_->target.get() != lastTarget_) {
        // The first target is only remembered. A later change counts as a passed checkpoint, also
        // when the target becomes null. The stored pointer is compared and never dereferenced.
        if (lastTarget_) checkpointPassed();
        lastTarget_ = game_->target.get();
    }
}

void GhostRun::checkpointPassed() {
    // Counted before the early return, so the index stays in line with the recorded checkpoints
    // even when no text can be shown.
    const std::size_t k = passed_++;
    if (k >= best_.checkpoints.size() || !deltaText || !UIMaster::instance) return;
    // Positive means behind. At 1500 steps against a recorded 1450, with a step of 0.02 s, the
    // player is 1.0 s behind; an exact tie takes the ahead text.
    const double seconds = (static_cast<double>(steps_) - best_.checkpoints[k]) *
                           static_cast<double>(best_.start.fixedDeltaTime);
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", std::fabs(seconds));
    const HudTexts& texts = UIMaster::current().texts;
    std::string line = seconds > 0 ? texts.ghostBehind : texts.ghostAhead;
    const std::size_t at = line.find("{t}");
    if (at != std::string::npos) line.replace(at, 3, number);
    deltaText->text = line;
    deltaText->gameObject().setActive(true);
    // Unscaled time lets the line expire even while the game's time scale is zero.
    deltaUntil_ = engine().time().unscaledTime + kDeltaSeconds;
}

void GhostRun::onLateFrame() {
    if (deltaText && deltaText->gameObject().activeSelf() && engine().time().unscaledTime > deltaUntil_)
        deltaText->gameObject().setActive(false);
    if (!on_) return;
    build();
    if (ghost_) {
        if (!ghost_->activeSelf()) ghost_->setActive(true);
        place();
    }
}

void GhostRun::place() {
    const std::vector<ReplayPose>& poses = best_.poses;
    // Finds the first pose at or after the current step. With poses at steps 10 and 20 and the run
    // at step 14, the blend is 0.4. Before the first pose or after the last one, both ends are the
    // same pose, the span is 0 and the ghost stands still there.
    std::size_t hi = 0;
    while (hi < poses.size() && poses[hi].step < steps_) ++hi;
    const ReplayPose& b = poses[std::min(hi, poses.size() - 1)];
    const ReplayPose& a = hi == 0 ? b : poses[hi - 1];
    const float span = static_cast<float>(b.step) - static_cast<float>(a.step);
    const float f = span > 0 ? std::clamp((static_cast<float>(steps_) - a.step) / span, 0.0f, 1.0f) : 0.0f;
    const glm::vec3 pa(a.position[0], a.position[1], a.position[2]),
        pb(b.position[0], b.position[1], b.position[2]);
    // glm's constructor takes w first, while the recorded order is x, y, z, w.
    const glm::quat qa(a.rotation[3], a.rotation[0], a.rotation[1], a.rotation[2]);
    const glm::quat qb(b.rotation[3], b.rotation[0], b.rotation[1], b.rotation[2]);
    ghost_->transform().setPositionAndRotation(glm::mix(pa, pb, f), glm::slerp(qa, qb, f));
}

}  // namespace loghaul::content
