/*
 * Plays the game without a person, from the menus to a result, and prints what happens. run()
 * calls update() once before each engine frame, and phase_ decides who acts: the menu code, then
 * the crane if there are logs to load, then the driver. Outcomes are checked ahead of loading and
 * driving, and a result goes through finish(), after which update() does nothing. roads_ and
 * crane_ exist only once the menus are passed. plannedFor_ ties the driver's path to its target;
 * clearing it forces a new plan.
 */
#include "drivers/autopilot/Autopilot.h"

#include <cmath>
#include <cstdio>

#include "content/GameContent.h"
#include "content/GameScene.h"
#include "drivers/autopilot/CraneOperator.h"
#include "drivers/autopilot/PlayerHands.h"
#include "drivers/autopilot/RoadRoute.h"
#include "data/DataContainer.h"
#include "data/PlayerData.h"
#include "gameplay/GameMaster.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul::content {

namespace {

constexpr double kMenuSeconds = 120;  // frame time allowed to get into the level
constexpr float kReplanOffPath = 14;  // metres off the path before a new one is planned
// Stuck this many times within this many metres: RESET.
constexpr int kStuckTries = 4;
constexpr float kStuckPlace = 15;

std::string fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

Autopilot::Autopilot(platform::Engine& engine, AutopilotOptions options, std::ostream& out)
    : engine_(engine),
      options_(options),
      out_(out),
      probe_(engine),
      menu_(probe_, out, options.freeride, options.level),
      driver_(probe_) {}

Autopilot::~Autopilot() = default;

std::string Autopilot::levelName() const {
    return options_.freeride ? std::string("freeride") : "level " + std::to_string(options_.level);
}

// Records the result and prints its line. The callers return straight after it, so nothing else
// acts in that frame.
void Autopilot::finish(bool won, const std::string& line) {
    finished_ = true;
    won_ = won;
    phase_ = Phase::Done;
    out_ << line << "\n";
    out_.flush();
    // A run can also end in the menus, so the truck's controller is tested before it is used.
    if (probe_.parts().truck.controller) {
        platform::VehicleController& vc = probe_.car();
        // Clearing first lets go of whatever the driver or crane last held; the brake then keeps
        // the truck from rolling on.
        vc.controls = {};
        vc.controls.brake = 1;
    }
}

// The game's present target, or the finish point when it has none. The result may be null, and
// callers test for that.
platform::GameObject* Autopilot::currentTarget() const {
    GameMaster& gm = probe_.game();
    if (gm.target) return gm.target.get();
    return gm.finishPoint();
}

std::string Autopilot::cause() const {
    // The rules record why they ended the run.
    const LoseCause cause = probe_.game().loseCause;
    return cause == LoseCause::None ? "the level was lost without a rule's cause" : loseCauseName(cause);
}

void Autopilot::checkOutcome() {
    const GameState s = probe_.state();
    const std::string t = fixed(playTime_, 1);
    // In freeride the Win state does not end the run; the count of delivered logs does.
    if (s == GameState::Win && !options_.freeride)
        return finish(true, "WIN " + levelName() + " in " + t + " s");
    if (s == GameState::Lose) return finish(false, "LOSE " + levelName() + " after " + t + " s: " + cause());
    if (playTime_ > options_.maxSeconds)
        return finish(false, "LOSE " + levelName() + " after " + t +
                                 " s: the autopilot gave up (no win within " + fixed(options_.maxSeconds, 0) +
                                 " s)");
    // The count comes from deliver(), which runs later in a frame, so the last delivery is noticed
    // one frame on. The time limit is tested first and wins if both are reached.
    if (options_.freeride && deliveredLogs_ >= options_.freerideLogs)
        return finish(true,
                      "WIN freeride: " + std::to_string(deliveredLogs_) + " logs delivered in " + t + " s");
}

void Autopilot::progress() {
    if (playTime_ < nextProgress_) return;
    // Moves on from the time that was due, not from now, so late frames do not add up: with a 10 s
    // interval, a report due at 20 and printed at 20.02 leaves the next at 30.
    nextProgress_ += options_.progressEvery;
    platform::VehicleController& vc = probe_.car();
    const glm::vec3 p = vc.transform().position();
    std::string next = "none";
    if (phase_ == Phase::Loading && crane_) {
        next = crane_->activity();
    } else if (platform::GameObject* t = currentTarget()) {
        next = t->name + " " + fixed(driver_.remaining(), 0) + " m";
    } else if (driver_.hasPath()) {
        next = fixed(driver_.remaining(), 0) + " m to go";
    }
    out_ << "[" << fixed(playTime_, 1) << " s] at (" << fixed(p.x, 0) << ", " << fixed(p.y, 0) << ", "
         << fixed(p.z, 0) << ")  " << fixed(vc.speed, 0) << " km/h  next " << next << "  fuel "
         << fixed(PlayerData::Fuel(), 1) << "  condition " << fixed(PlayerData::Durability(), 0) << "\n";
    out_.flush();
}

// Plans by road from the rear axle, along the truck's heading, and hands the path to the driver in
// place of the one it had.
void Autopilot::planTo(const glm::vec3& goal, bool stopAtEnd) {
    platform::VehicleController& vc = probe_.car();
    const glm::vec3 f = vc.transform().forward();
    const glm::vec3 from = driver_.rearAxle();
    std::vector<glm::vec3> way = roads_->path(from, goal, {f.x, f.z});
    // Road points beside or behind the truck would make a kink it cannot drive: on from the first
    // one well ahead.
    size_t first = 1;
    while (first + 1 < way.size()) {
        // With points 4 m ahead, 5 m behind and 20 m ahead after the start, the first two are
        // dropped. The start and the goal stay, even if no point passes the test.
        const glm::vec3 d = way[first] - from;
        if (glm::length(glm::vec2(d.x, d.z)) > 6 && d.x * f.x + d.z * f.z > 0) break;
        ++first;
    }
    way.erase(way.begin() + 1, way.begin() + static_cast<std::ptrdiff_t>(first));
    driver_.follow(way, stopAtEnd);
}

void Autopilot::drive(float dt) {
    GameMaster& gm = probe_.game();
    // A load on the bed: gentler bends and a lower top speed, so it stays there.
    const bool load = gm.cargoEnabled() || carrying_;
    driver_.limits.cruise = load ? 30.0f : 45.0f;
    driver_.limits.lateralAccel = load ? 1.1f : 2.2f;
    driver_.limits.minSpeed = load ? 7.0f : 9.0f;
    driver_.limits.maxBrake = load ? 0.3f : 1.0f;
    driver_.limits.approachLength = 0;

    // In freeride deliver() has chosen the zone and planned the way; elsewhere the game's target
    // may change while driving.
    platform::GameObject* target = options_.freeride ? plannedFor_ : currentTarget();
    if (!target) {
        driver_.hold();
        return;
    }
    if (target != plannedFor_ || driver_.offPath() > kReplanOffPath) {
        // Only leaving the path counts as a replan, not a change of target.
        if (target == plannedFor_) ++replans_;
        plannedFor_ = target;
        planTo(target->transform().position(), false);
    }
    // The driver reports getting stuck only through this counter, so it is compared across the
    // update.
    const int before = driver_.recoveries();
    driver_.update(dt);
    if (driver_.recoveries() == before) return;
    out_ << "autopilot: stuck; backing up to try again\n";
    // Stuck again and again in one place: RESET, as a player would; not with a load on the bed,
    // which would stay behind, nor in freeride, where the button is the paid rescue.
    const glm::vec3 at = probe_.car().transform().position();
    // stuckAt_ stays at the first place of a run, so slow creeping does not keep the count alive:
    // getting stuck more than 15 m from it starts again at one.
    if (stuckRun_ == 0 || glm::distance(at, stuckAt_) > kStuckPlace) {
        stuckAt_ = at;
        stuckRun_ = 0;
    }
    // The count also rises with a load on the bed, so once the load is gone the next time stuck
    // here may press RESET at once.
    if (++stuckRun_ >= kStuckTries && !load && !options_.freeride) {
        out_ << "autopilot: stuck there for good; pressing RESET\n";
        probe_.press("RescueButton");
        stuckRun_ = 0;
        // The old path no longer fits after a reset; the next drive() plans from wherever the
        // truck then stands.
        plannedFor_ = nullptr;
    }
}

void Autopilot::load(float dt) {
    const CraneOperator::Status s = crane_->update(dt);
    if (s == CraneOperator::Status::Failed)
        return finish(false,
                      "LOSE " + levelName() + " after " + fixed(playTime_, 1) + " s: " + crane_->failure());
    if (s != CraneOperator::Status::Done) return;
    // In a level the phase stays Loading, and the run goes on until checkOutcome() sees a result.
    if (options_.freeride) {
        // Loaded: on to the nearest delivery zone.
        carrying_ = true;
        phase_ = Phase::Route;
    }
}

void Autopilot::deliver(float dt) {
    // The loads on the bed go into the nearest delivery zone, which takes them away.
    int gone = 0;
    // A loaded log that has been taken away leaves an empty entry. All entries are counted afresh
    // each frame, so the total is assigned, not added.
    for (const auto& log : crane_->loaded()) gone += log ? 0 : 1;
    deliveredLogs_ = gone;
    // Chosen once and then kept; drive() uses plannedFor_ as its target in freeride.
    if (!plannedFor_) {
        const MapLayout& map = GameContent::of(engine_).map();
        const glm::vec3 from = driver_.rearAxle();
        float best = 1e30f;
        for (int n : map.deliveryPoints()) {
            // Delivery points are numbered from 1 and the list from 0, so point 3 is
            // spawnPoints[2].
            platform::GameObject* zone = probe_.parts().spawnPoints[static_cast<size_t>(n - 1)].get();
            // Compared by length along the road, as a zone close by in a straight line may be a
            // long drive.
            const float d = RoadRoute::length(roads_->path(from, zone->transform().position()));
            if (d < best) {
                best = d;
                plannedFor_ = zone;
            }
        }
        if (!plannedFor_) return finish(false, "LOSE freeride: no delivery zone on the map");
        out_ << "autopilot: delivering to " << plannedFor_->name << " (" << fixed(best, 0) << " m)\n";
        planTo(plannedFor_->transform().position(), false);
    }
    drive(dt);
}

void Autopilot::update(float dt) {
    if (finished_) return;
    if (phase_ == Phase::Menu) {
        menuTime_ += dt;
        const bool in = menu_.update();
        if (!menu_.failure().empty()) return finish(false, "LOSE " + levelName() + ": " + menu_.failure());
        if (!in) {
            if (menuTime_ > kMenuSeconds)
                finish(false, "LOSE " + levelName() + ": the menus did not lead into it");
            return;
        }
        out_ << "autopilot: playing " << levelName() << "\n";
        roads_ = std::make_unique<RoadRoute>(GameContent::of(engine_).map().roads());
        // The crane operator is given the route object, so roads_ has to be made first.
        crane_ = std::make_unique<CraneOperator>(probe_, driver_, *roads_, out_);
        GameMaster& gm = probe_.game();
        if (options_.freeride) {
            crane_->start(options_.freerideLogs);
            phase_ = Phase::Loading;
        } else if (gm.loadLogs) {
            // Without gm.ls the crane is asked for one log.
            crane_->start(gm.ls ? gm.ls->logsCount : 1);
            phase_ = Phase::Loading;
        } else {
            phase_ = Phase::Route;
        }
        // The first step of play waits for the next frame.
        return;
    }
    // An interstitial holds the game's clock until it is closed, as a player closes it.
    if (platform::GameObject* ad = probe_.object(platform::LocalAdNetwork::kCloseButtonName);
        ad && ad->activeInHierarchy()) {
        probe_.press(ad->name);
        // Returning before the clock moves keeps the time an ad is open out of playTime_, and so
        // out of the time limit.
        return;
    }
    if (probe_.state() == GameState::Play) playTime_ += dt;
    // Must come before the test for Play below: Win and Lose are other states, and that test would
    // return without ending the run.
    checkOutcome();
    if (finished_) return;
    progress();
    if (probe_.state() != GameState::Play) {
        driver_.hold();
        return;
    }
    if (phase_ == Phase::Loading) return load(dt);
    if (options_.freeride) {
        deliver(dt);
        return;
    }
    drive(dt);
}

// Sends button presses and level opening through the given hands. The callbacks keep a reference,
// so the hands must outlive this autopilot.
void Autopilot::useHands(PlayerHands& hands) {
    probe_.presser = [&hands](const std::string& name) { return hands.press(name); };
    menu_.onOpenLevel = [&hands](int level) { hands.openLevel(level); };
}

int Autopilot::run(platform::Engine& engine, const AutopilotOptions& options, std::ostream& out,
                   double frameSeconds, PlayerHands* hands) {
    Autopilot pilot(engine, options, out);
    if (hands) pilot.useHands(*hands);
    while (!pilot.finished() && !engine.quitRequested()) {
        if (hands) hands->beforeUpdate();
        // The pilot acts before the frame runs, so the engine sees its controls in the same frame.
        // The hands' calls enclose first the update and then the frame, and their order matters to
        // them.
        pilot.update(static_cast<float>(frameSeconds));
        if (hands) hands->afterUpdate();
        engine.runFrame(frameSeconds);
        if (hands) hands->afterFrame();
    }
    if (!pilot.finished()) {
        out << "LOSE " << pilot.levelName() << ": the game quit first\n";
        // A game that quits early counts as a failure, though finish() was never called.
        return 1;
    }
    return pilot.exitCode();
}

}  // namespace loghaul::content
