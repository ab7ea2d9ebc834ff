#include "drivers/autopilot/CraneOperator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <glm/glm.hpp>

#include "content/GameScene.h"
#include "content/Prefabs.h"
#include "content/TruckBuilder.h"
#include "drivers/autopilot/CraneArm.h"
#include "drivers/autopilot/Driver.h"
#include "drivers/autopilot/PathArc.h"
#include "drivers/autopilot/RoadRoute.h"
#include "content/map/RoadNetwork.h"
#include "content/screens/Screens.h"
#include "drivers/scenario/GameProbe.h"
#include "equipment/Manipulator.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/math/Angles.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul::content {

namespace {

// Where the truck stands to load a log: across the log's end, the pillar this far from its middle.
constexpr float kParkOffset = 4.0f;
// How far from its middle the grapple may take a log.
constexpr float kGripMax = 1.2f;
// Kept inside the crane's reach, so a small error in the booms' pose still reaches.
constexpr float kReachMargin = 0.25f;
// The grapple comes down no nearer the truck's centreline than this.
constexpr float kClearOfTruck = 1.8f;
// The truck and its trailer from above, in the car's space (m), to keep them off the logs.
constexpr float kTruckHalfWidth = 1.35f;
constexpr float kTruckFront = 3.8f;
constexpr float kTrailerBack = -7.8f;
// Edging straight on (or back) to bring a log within reach: at most this far.
constexpr float kNudgeMax = 12;
constexpr float kNudgeBackMax = 16;
// A straight run onto the parking line, so the truck and its trailer stand straight: as long as
// the pad allows, from the longest down to the shortest.
constexpr float kRunIn = 26;
constexpr float kShortRunIn = 12;
// The turn onto the run-in, as wide as the legs allow and no tighter than the truck turns.
constexpr float kTurnRadius = 10;
constexpr float kLeastTurnRadius = 7;
// The arc off the road onto a run-in starts from the road point at least this far before it.
constexpr float kArcLead = 10;
// Farther than this from a log, the way there goes along the roads.
constexpr float kByRoad = 70;
// Jaws this far (m) across from the log's line as they close: it rolled away.
constexpr float kRolledAway = 0.45f;
// A held log that has not turned for this long is carried on as it hangs.
constexpr float kTurnStall = 3;
// Held up this long at a crawl on the way to a log, the truck stops and plans again from there.
constexpr float kPushingSeconds = 5;
// Parking moves and failed steps for one log before the crane gives up.
constexpr int kMaxAttempts = 10;
// Times one log may fail before it is left where it lies.
constexpr int kTriesPerLog = 3;

glm::vec2 flat(const glm::vec3& v) {
    return {v.x, v.z};
}

glm::vec3 horizontal(glm::vec3 v) {
    v.y = 0;
    const float l = glm::length(v);
    return l > 1e-5f ? v / l : glm::vec3(0, 0, 1);
}

float angleBetween(glm::vec2 a, glm::vec2 b) {
    if (glm::length(a) < 1e-4f || glm::length(b) < 1e-4f) return 0;
    return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f));
}

}  // namespace

CraneOperator::CraneOperator(GameProbe& probe, Driver& driver, const RoadRoute& roads, std::ostream& out)
    : probe_(probe),
      driver_(driver),
      roads_(roads),
      out_(out),
      trace_(std::getenv("LOGHAUL_AUTOPILOT_TRACE") != nullptr) {
    Manipulator* m = probe.parts().truck.manipulator.get();
    if (!m) throw platform::MissingObjectError("the truck has no crane");
    arm_ = std::make_unique<CraneArm>(probe.engine(), *m);
}

CraneOperator::~CraneOperator() = default;

int CraneOperator::loadedCount() const {
    int n = 0;
    for (const auto& l : loaded_)
        if (l && onBed(*l)) ++n;
    return n;
}

int CraneOperator::failures(const platform::GameObject& log) const {
    for (const auto& [l, count] : failed_)
        if (l.get() == &log) return count;
    return 0;
}

void CraneOperator::start(int logs) {
    wanted_ = loadedCount() + logs;
    done_ = false;
    tasks_.clear();
    planNext();
}

void CraneOperator::add(std::string what, float timeout, std::function<bool(float)> step) {
    tasks_.push_back({std::move(what), std::move(step), timeout});
}

bool CraneOperator::inCraneMode() const {
    GameSceneParts& parts = probe_.parts();
    return parts.screens && parts.screens->crane && parts.screens->crane->activeInHierarchy();
}

bool CraneOperator::onBed(const platform::GameObject& log) const {
    const platform::Transform& car = probe_.car().transform();
    const glm::vec3 p = car.inverseTransformPoint(log.transform().position());
    return std::abs(p.x) < TruckBuilder::kBedWidth / 2 + 0.2f && p.z > TruckBuilder::kBedBack - 1.2f &&
           p.z < TruckBuilder::kBedFront + 0.5f && p.y > TruckBuilder::kBedFloor - 0.3f &&
           p.y < TruckBuilder::kBedFloor + 2.0f;
}

std::vector<platform::GameObject*> CraneOperator::freeLogs() const {
    std::vector<platform::GameObject*> out;
    for (platform::GameObject* o : probe_.engine().scene().findAllWithTag("Cargo")) {
        if (!o->activeInHierarchy() || !o->getComponent<platform::Rigidbody>() || onBed(*o)) continue;
        if (failures(*o) < kTriesPerLog) out.push_back(o);
    }
    return out;
}

glm::vec3 CraneOperator::bedSpot(int index, const glm::vec3& heldOffset) const {
    // Side by side on the bed floor, the later ones dropped on top between them.
    static constexpr float kX[] = {-0.55f, 0.55f, 0.0f, -0.3f, 0.3f, 0.0f};
    static constexpr float kUp[] = {0.26f, 0.26f, 0.62f, 0.95f, 0.95f, 1.3f};
    const int k = std::clamp(index, 0, 5);
    const platform::Transform& car = probe_.car().transform();
    // As near the middle of the bed as the crane reaches (from above too) with the log it holds.
    const float middle = (TruckBuilder::kBedFront + TruckBuilder::kBedBack) / 2;
    glm::vec3 last(0);
    for (float z = middle; z > TruckBuilder::kBedBack + 0.5f; z -= 0.1f) {
        const glm::vec3 g = car.transformPoint({kX[k], TruckBuilder::kBedFloor + kUp[k], z}) - heldOffset;
        last = g;
        if (arm_->reachable(g) && arm_->reachable(g + glm::vec3(0, 1.2f, 0))) return g;
    }
    return last;
}

void CraneOperator::planNext() {
    if (loadedCount() >= wanted_) {
        add("back to driving", 5, [this](float) {
            arm_->letGoAll();
            if (inCraneMode()) probe_.press("CloseCraneControls");
            driver_.hold();
            return !inCraneMode();
        });
        add("loaded", 1, [this](float) {
            done_ = true;
            return true;
        });
        return;
    }
    std::vector<platform::GameObject*> logs = freeLogs();
    if (logs.empty()) {
        failure_ = "no log left to load (" + std::to_string(loadedCount()) + " of " +
                   std::to_string(wanted_) + " on the bed)";
        return;
    }
    const glm::vec3 pillar = arm_->pillar();
    std::sort(logs.begin(), logs.end(), [&](auto* a, auto* b) {
        return glm::distance(flat(a->transform().position()), flat(pillar)) <
               glm::distance(flat(b->transform().position()), flat(pillar));
    });
    const bool standing = probe_.car().speed < 1.0f;
    // Within the crane's reach from where the truck stands: straight to it.
    float along = 0;
    if (standing) {
        for (platform::GameObject* log : logs) {
            if (!gripAlong(*log, pillar, along)) continue;
            current_ = *log;
            planPick(*log, along);
            return;
        }
    }
    if (trace_) {
        const glm::vec3 c = logs.front()->transform().position();
        float n0 = 0, f0 = 0, n1 = 0, f1 = 0;
        arm_->reachBand(c.y + 0.05f, n0, f0);
        arm_->reachBand(c.y + 1.2f, n1, f1);
        out_ << "  crane: out of reach: nearest log " << glm::length(flat(c - pillar)) << " m off, "
             << (standing ? "standing" : "moving") << ", reach " << n0 << "-" << f0 << " m (" << n1 << "-"
             << f1 << " m above)\n";
    }
    if (++attempts_ > kMaxAttempts) {
        failure_ = "the crane could not load the logs (no way to park within reach, " +
                   std::to_string(loadedCount()) + " of " + std::to_string(wanted_) + " loaded)";
        return;
    }
    // A few metres straight on or back puts one within reach: as a player edges up to a log.
    const glm::vec3 fwd = horizontal(probe_.car().transform().forward());
    if (standing) {
        for (float step = 0.25f; step <= kNudgeMax; step += 0.25f) {
            for (float by : {step, -step}) {
                if ((by < 0 && step > kNudgeBackMax) || !clearToEdge(by, logs)) continue;
                for (size_t k = 0; k < logs.size() && k < 3; ++k) {
                    if (!gripAlong(*logs[k], pillar + fwd * by, along)) continue;
                    current_ = *logs[k];
                    planNudge(by);
                    return;
                }
            }
        }
    }
    planPark(logs);
}

bool CraneOperator::clearToEdge(float by, const std::vector<platform::GameObject*>& logs) const {
    const platform::Transform& car = probe_.car().transform();
    for (platform::GameObject* log : logs) {
        const glm::vec3 c = log->transform().position();
        const glm::vec3 a = horizontal(log->transform().right());
        for (float t = -Prefabs::kLogLength / 2; t <= Prefabs::kLogLength / 2 + 1e-3f; t += 0.4f) {
            const glm::vec3 p = car.inverseTransformPoint(c + a * t);
            if (std::abs(p.x) > kTruckHalfWidth) continue;
            // In the strip the truck's front (or its trailer's back) sweeps on the way.
            if (by > 0 && p.z > kTruckFront - 0.3f && p.z < kTruckFront + by + 0.2f) return false;
            if (by < 0 && p.z < kTrailerBack + 0.3f && p.z > kTrailerBack + by - 0.2f) return false;
        }
    }
    return true;
}

bool CraneOperator::gripAlong(const platform::GameObject& log, const glm::vec3& pillar, float& along) const {
    const glm::vec3 c = log.transform().position();
    const glm::vec3 a = horizontal(log.transform().right());
    // Both where the grapple closes and where it comes down from.
    float n0 = 0, f0 = 0, n1 = 0, f1 = 0;
    if (!arm_->reachBand(c.y + 0.05f, n0, f0) || !arm_->reachBand(c.y + 1.2f, n1, f1)) return false;
    const float nearest = std::max(n0, n1) + kReachMargin, farthest = std::min(f0, f1) - kReachMargin;
    if (nearest > farthest) return false;
    const float middle = (nearest + farthest) / 2;
    const platform::Transform& car = probe_.car().transform();
    const glm::vec3 shift = pillar - arm_->pillar();
    float best = 1e30f;
    for (float s = -kGripMax; s <= kGripMax + 1e-3f; s += 0.1f) {
        const glm::vec3 p = c + a * s;
        const float r = glm::length(flat(p - pillar));
        if (r < nearest || r > farthest) continue;
        // Not down onto the truck or its trailer.
        if (std::abs(car.inverseTransformPoint(p - shift).x) < kClearOfTruck) continue;
        // Near the middle of the reach, and of the log so it hangs level.
        const float score = std::abs(r - middle) + 0.3f * std::abs(s);
        if (score < best) {
            best = score;
            along = s;
        }
    }
    return best < 1e29f;
}

void CraneOperator::leaveCrane() {
    // A grapple left down on the ground (or a log) holds the truck back: up first.
    add("raise the grapple to drive", 15, [this](float) {
        const float clear = probe_.car().transform().position().y + TruckBuilder::kBedFloor + 1.0f;
        const glm::vec3 g = arm_->grapple();
        if (g.y > clear) {
            arm_->letGoAll();
            return true;
        }
        driver_.hold();
        if (!inCraneMode()) {
            if (probe_.car().speed < 0.3f) probe_.press("CraneButton");
            return false;
        }
        glm::vec3 up = g;
        up.y = arm_->highestReachable(g, g.y, clear + 1.5f);
        if (up.y < g.y + 0.1f) {
            arm_->letGoAll();
            return true;
        }
        return arm_->moveGrappleTo(up);
    });
    add("leave the crane", 5, [this](float) {
        arm_->letGoAll();
        if (inCraneMode()) probe_.press("CloseCraneControls");
        driver_.hold();
        return !inCraneMode();
    });
}

void CraneOperator::planNudge(float by) {
    leaveCrane();
    struct Nudge {
        bool begun = false;
        glm::vec3 from{0}, fwd{0};
    };
    auto n = std::make_shared<Nudge>();
    if (trace_) out_ << "  crane: edge " << (by >= 0 ? "on " : "back ") << std::abs(by) << " m\n";
    add(std::string(by >= 0 ? "edge on" : "edge back") + " to the log", 10 + 3 * std::abs(by),
        [this, n, by](float) {
            if (!n->begun) {
                n->begun = true;
                n->from = arm_->pillar();
                n->fwd = horizontal(probe_.car().transform().forward());
            }
            const float moved = glm::dot(arm_->pillar() - n->from, n->fwd);
            return edge(by >= 0 ? by - moved : moved - by, by < 0);
        });
}

bool CraneOperator::edge(float left, bool reverse) {
    platform::VehicleController& vc = probe_.car();
    vc.playerDriven = false;
    // Fresh pedals; a tap on its way to the gear selector stays.
    const platform::DrivetrainTaps taps = vc.controls.taps;
    vc.controls = {};
    vc.controls.taps = taps;
    if (left < 0.08f) {
        vc.controls.brake = 1;
        if (vc.speed > 0.3f) return false;
        // Back into drive with the selector, as a player does, once standing.
        if (probe_.reverseAsked()) probe_.tap(&platform::DrivetrainTaps::gearSelector);
        return !probe_.reverseAsked();
    }
    if (probe_.reverseAsked() != reverse) {
        vc.controls.brake = 1;
        if (vc.speed < 0.3f) probe_.tap(&platform::DrivetrainTaps::gearSelector);
        return false;
    }
    // A walking pace that brakes down to nothing at the spot.
    const float want = std::clamp(std::sqrt(2 * 0.5f * left), 0.3f, 1.6f) * 3.6f;
    if (vc.speed < want) {
        vc.controls.throttle = std::clamp(0.3f + 0.1f * (want - vc.speed), 0.0f, 0.7f);
    } else if (vc.speed > want + 0.5f) {
        vc.controls.brake = std::clamp(0.15f * (vc.speed - want), 0.1f, 1.0f);
    }
    return false;
}

void CraneOperator::planPark(const std::vector<platform::GameObject*>& logs) {
    leaveCrane();
    auto logRef = std::make_shared<platform::Ref<platform::GameObject>>();
    auto made = std::make_shared<bool>(false);
    auto slow = std::make_shared<float>(0);
    add("drive to a log", 90,
        [this, logs = std::vector<platform::Ref<platform::GameObject>>(logs.begin(), logs.end()), logRef,
         made, slow](float dt) {
            platform::VehicleController& vc = probe_.car();
            if (!*made) {
                *made = true;
                std::vector<platform::GameObject*> alive;
                for (const auto& l : logs)
                    if (l) alive.push_back(l.get());
                if (alive.empty()) return true;
                *logRef = makeParkPlan(alive);
                current_ = *logRef;
                // Time for the way at a crawl, however far the log is.
                tasks_.front().timeout = 60 + RoadRoute::length(driver_.path()) / 2.5f;
            }
            if (!*logRef) return true;
            // Pushing against something at a crawl (a log, a bank): stop and look again from here.
            if (vc.controls.throttle > 0.25f && vc.speed < 2.5f && driver_.activity() == "driving")
                *slow += dt;
            else
                *slow = 0;
            if (*slow > kPushingSeconds) {
                driver_.hold();
                if (vc.speed > 0.3f) return false;
                if (trace_) out_ << "  crane: held up on the way; looking again\n";
                return true;
            }
            const bool arrived = driver_.update(dt) == Driver::Status::Arrived && vc.speed < 0.3f;
            if (arrived && trace_) {
                const glm::vec3 r = driver_.rearAxle(), f = vc.transform().forward();
                out_ << "  crane: arrived: rear axle (" << r.x << ", " << r.z << ") facing (" << f.x << ", "
                     << f.z << ")\n";
            }
            return arrived;
        });
}

platform::GameObject& CraneOperator::makeParkPlan(const std::vector<platform::GameObject*>& logs) {
    platform::VehicleController& vc = probe_.car();
    const glm::vec3 rear = driver_.rearAxle();
    const glm::vec3 fwd = horizontal(vc.transform().forward());
    const float pillarZ = probe_.parts().truck.crane.root->transform().localPosition().z;
    const float rearZ = vc.transform().inverseTransformPoint(rear).z;
    std::vector<glm::vec3> bestPath;
    platform::GameObject* bestLog = logs.front();
    float bestCost = 1e30f;
    glm::vec3 bestPillar(0);
    for (platform::GameObject* log : logs) {
        const glm::vec3 L = log->transform().position();
        if (glm::distance(flat(L), flat(rear)) > kByRoad && log != logs.front()) continue;
        const glm::vec3 a = horizontal(log->transform().right());
        // Stand off the log's end toward the open pad (the nearest place's centre).
        float side = 1;
        float best = 1e30f;
        glm::vec2 padCentre(L.x, L.z);
        float padRadius = 1e6f;
        for (const Place& p : roads_.roads().places()) {
            const float d = glm::distance(p.centre, flat(L));
            if (d < best) {
                best = d;
                side = glm::dot(glm::vec2(p.centre.x - L.x, p.centre.y - L.z), flat(a)) >= 0 ? 1.0f : -1.0f;
                padCentre = p.centre;
                padRadius = d < p.padRadius + 10 ? p.padRadius : 1e6f;
            }
        }
        const glm::vec3 pillarAt = L + a * (side * kParkOffset);
        for (float sign : {1.0f, -1.0f}) {
            const glm::vec3 u = glm::vec3(-a.z, 0, a.x) * sign;
            const glm::vec3 stop = pillarAt - u * pillarZ + u * rearZ;
            // Logs lying in a row beside this one, behind it along this way: first those, so
            // the next log is straight on each time.
            int behind = 0;
            for (platform::GameObject* other : logs) {
                const glm::vec3 d = other->transform().position() - L;
                if (other != log && glm::length(flat(d)) < 30 && std::abs(glm::dot(d, a)) < 3 &&
                    glm::dot(d, u) < -2)
                    ++behind;
            }
            const glm::vec3 rel = stop - rear;
            const float ahead = glm::dot(rel, u);
            const float across = glm::length(flat(rel - u * ahead));
            std::vector<glm::vec3> path;
            float c = 60.0f * static_cast<float>(behind);
            // A log that rolled off the pad lies among the trees or down a bank: the last choice.
            if (glm::distance(padCentre, flat(L)) > padRadius - 3) c += 150;
            if (across < 3 && glm::dot(fwd, u) > 0.8f && ahead > 3 && ahead < 30) {
                // Near the row already: on along its line.
                path = {stop - u * (ahead + 8), stop};
                c += ahead + 10 * across;
            } else {
                float runLength = kRunIn;
                while (runLength > kShortRunIn &&
                       glm::distance(padCentre, flat(stop - u * runLength)) > padRadius - 4)
                    runLength -= 2;
                const glm::vec3 runIn = stop - u * runLength;
                if (glm::distance(flat(rear), flat(L)) > kByRoad) {
                    path = roads_.path(rear, runIn, flat(fwd));
                    path.push_back(stop);
                    c += RoadRoute::length(path) +
                         20 * angleBetween(flat(runIn - path[path.size() - 3]), flat(u));
                    // Off the road onto the run-in along an arc, from a point some way back.
                    size_t from = path.size() - 2;
                    while (from > 0 && glm::distance(flat(path[from]), flat(runIn)) < kArcLead) --from;
                    if (from + 2 <= path.size() - 1) {
                        const std::vector<glm::vec3> arc =
                            roundedCorner(path[from], runIn, stop, kTurnRadius, kLeastTurnRadius);
                        path.resize(from);
                        path.insert(path.end(), arc.begin(), arc.end());
                    }
                } else {
                    path = roundedCorner(rear, runIn, stop, kTurnRadius, kLeastTurnRadius);
                    c += 40 + glm::distance(rear, runIn) +
                         30 * (angleBetween(flat(fwd), flat(runIn - rear)) +
                               angleBetween(flat(runIn - rear), flat(u)));
                }
                // A run-in off the pad is through the trees.
                if (glm::distance(padCentre, flat(runIn)) > padRadius - 4) c += 300;
            }
            if (c < bestCost) {
                bestCost = c;
                bestPath = path;
                bestLog = log;
                bestPillar = pillarAt;
            }
        }
    }
    // Along the roads at a road speed (gentler with logs on the bed), slow on the pad.
    const bool load = loadedCount() > 0;
    driver_.limits.cruise = load ? 30.0f : 45.0f;
    driver_.limits.minSpeed = 5;
    driver_.limits.lateralAccel = load ? 1.1f : 1.5f;
    driver_.limits.maxBrake = load ? 0.3f : 1.0f;
    // Wet ground grips a quarter as well: the whole way at the pad's crawl.
    if (probe_.game().rain) driver_.limits.cruise = 16;
    driver_.limits.approachCruise = 16;
    driver_.limits.approachLength = kRunIn + 30;
    driver_.follow(bestPath, true);
    if (trace_) {
        const glm::vec3 L = bestLog->transform().position(), e = bestPath.back();
        out_ << "  crane: park for log (" << L.x << ", " << L.z << ") pillar at (" << bestPillar.x << ", "
             << bestPillar.z << ") rear axle stop (" << e.x << ", " << e.z << ") path points "
             << bestPath.size() << " cost " << bestCost << "\n";
    }
    return *bestLog;
}

void CraneOperator::planPick(platform::GameObject& log, float along) {
    const size_t first = tasks_.size();
    platform::Ref<platform::GameObject> target(log);
    auto pickedAt = std::make_shared<glm::vec3>(0);
    auto timer = std::make_shared<float>(0);
    auto logAxis = [target] { return target ? horizontal(target->transform().right()) : glm::vec3(1, 0, 0); };
    // The grapple takes the log `along` from its middle, where the crane reaches it well.
    auto logPos = [target, logAxis, along] {
        if (!target) return glm::vec3(0);
        return target->transform().position() + logAxis() * along;
    };
    // Where the grapple goes so that the held log's middle comes to the bed spot.
    auto forLogAt = [this](int spot) {
        platform::GameObject* held = arm_->held();
        glm::vec3 off(0);
        if (held) {
            off = held->transform().position() - arm_->grapple();
            off.y = 0;
        }
        return bedSpot(spot, off);
    };
    add("open the crane", 6, [this](float) {
        if (trace_) {
            const platform::Transform& t = probe_.car().transform();
            const glm::vec3 p = arm_->pillar(), r = driver_.rearAxle(), f = t.forward();
            out_ << "  crane: parked: pillar (" << p.x << ", " << p.z << ") rear axle (" << r.x << ", " << r.z
                 << ") facing (" << f.x << ", " << f.z << ")\n";
        }
        driver_.hold();
        if (!inCraneMode() && probe_.car().speed < 0.3f) probe_.press("CraneButton");
        auto* body = probe_.car().getComponent<platform::Rigidbody>();
        return inCraneMode() && body && body->isKinematic();
    });
    // Clear of the logs on the bed before the base swings (a low grapple sweeps them off).
    add("raise the grapple", 15, [this](float) {
        const float clear = probe_.car().transform().position().y + TruckBuilder::kBedFloor + 2.6f;
        const glm::vec3 g = arm_->grapple();
        if (g.y > clear - 0.3f) {
            arm_->letGoAll();
            return true;
        }
        glm::vec3 up = g;
        up.y = arm_->highestReachable(g, g.y, clear + 0.3f);
        if (up.y < g.y + 0.1f) {
            arm_->letGoAll();
            return true;
        }
        return arm_->moveGrappleTo(up);
    });
    add("swing out to " + log.name, 20, [this, logPos, target](float) {
        if (!target) return true;
        return arm_->turnBase(arm_->baseYawToward(logPos()));
    });
    add("turn the grapple across the log", 20,
        [this, logAxis](float) { return arm_->alignGrapple(logAxis()); });
    add("reach over the log", 20, [this, logPos](float) {
        const bool aimed = arm_->turnBase(arm_->baseYawToward(logPos()));
        return arm_->moveGrappleTo(logPos() + glm::vec3(0, 1.2f, 0)) && aimed;
    });
    add("lower the grapple", 20, [this, logPos, logAxis](float) {
        const bool aligned = arm_->alignGrapple(logAxis());
        return arm_->moveGrappleTo(logPos() + glm::vec3(0, 0.05f, 0)) && aligned;
    });
    add("close the grapple", 8, [this, pickedAt, timer, target, logAxis](float dt) {
        if (!arm_->held()) {
            // The log rolled away from the closing jaws: open, and aim at it again.
            if (target) {
                const glm::vec3 d = arm_->grapple() - target->transform().position();
                const glm::vec3 a = logAxis();
                if (glm::length(flat(d - a * glm::dot(d, a))) > kRolledAway) {
                    out_ << "autopilot: the log rolled away from the grapple; aiming again\n";
                    replan_ = true;
                    return false;
                }
            }
            arm_->closeGrapple();
            *timer = 0;
            return false;
        }
        // Squeeze a little more once it holds, as a player does.
        arm_->closeGrapple();
        *timer += dt;
        if (*timer < 0.3f) return false;
        arm_->letGoAll();
        *pickedAt = arm_->grapple();
        current_ = arm_->held();
        return true;
    });
    add("lift", 20, [this, pickedAt](float) {
        // Clear of the cab and the stakes on the way over.
        const float bedTop = probe_.car().transform().position().y + TruckBuilder::kBedFloor + 2.6f;
        glm::vec3 up = *pickedAt;
        // Straight up, or a little farther out where the crane cannot lift straight up.
        const glm::vec3 out = horizontal(*pickedAt - arm_->pillar());
        for (float r = 0; r < 1.5f && !arm_->reachableAimed(up + glm::vec3(0, 1.5f, 0)); r += 0.1f)
            up = *pickedAt + out * r;
        up.y = arm_->highestReachable(up, pickedAt->y + 1.5f, std::max(pickedAt->y + 4.5f, bedTop));
        return arm_->moveGrappleTo(up);
    });
    const int spot = static_cast<int>(loaded_.size());
    add("swing over the bed", 20,
        [this, spot, forLogAt](float) { return arm_->turnBase(arm_->baseYawToward(forLogAt(spot))); });
    // Its middle ahead of the grapple, toward the crane: the grapple then stays within reach.
    // Held up turning (its end against a stake or the cab): on over the bed as it hangs.
    auto turned = std::make_shared<std::pair<float, float>>(0.0f, 0.0f);  // last yaw, time since it moved
    add("turn the log lengthwise", 20, [this, turned](float dt) {
        platform::GameObject* held = arm_->held();
        if (held) {
            const glm::vec3 a = horizontal(held->transform().right());
            const float yaw = glm::degrees(std::atan2(a.x, a.z));
            if (std::abs(platform::angles::deltaAngle(turned->first, yaw)) > 2) {
                *turned = {yaw, 0.0f};
            } else if ((turned->second += dt) > kTurnStall) {
                arm_->letGoAll();
                return true;
            }
        }
        return arm_->turnHeldToward(probe_.car().transform().forward());
    });
    add("over the bed", 20, [this, spot, forLogAt](float) {
        const bool aligned = arm_->turnHeldToward(probe_.car().transform().forward());
        const bool aimed = arm_->turnBase(arm_->baseYawToward(forLogAt(spot)));
        return arm_->moveGrappleTo(forLogAt(spot) + glm::vec3(0, 1.2f, 0)) && aligned && aimed;
    });
    add("lower onto the bed", 20, [this, spot, forLogAt](float) {
        const bool aimed = arm_->turnBase(arm_->baseYawToward(forLogAt(spot)));
        return arm_->moveGrappleTo(forLogAt(spot)) && aimed;
    });
    add("let go", 8, [this, timer, pickedAt](float dt) {
        if (arm_->openGrapple()) {
            *timer += dt;
            // Wide open before the grapple goes up.
            if (*timer > 1.0f) {
                arm_->letGoAll();
                *pickedAt = arm_->grapple();
                return true;
            }
        } else {
            *timer = 0;
        }
        return false;
    });
    add("grapple up", 20, [this, pickedAt](float) {
        const float clear = probe_.car().transform().position().y + TruckBuilder::kBedFloor + 2.6f;
        glm::vec3 up = *pickedAt;
        up.y = arm_->highestReachable(up, pickedAt->y + 0.5f, std::max(pickedAt->y + 1.6f, clear));
        return arm_->moveGrappleTo(up) || !arm_->reachable(up);
    });
    add("check the load", 3, [this, timer](float dt) {
        *timer += dt;
        if (*timer < 2.0f) return false;
        if (current_ && onBed(*current_)) {
            loaded_.emplace_back(*current_);
            attempts_ = 0;
            out_ << "autopilot: log " << loadedCount() << " of " << wanted_ << " on the bed\n";
        } else {
            out_ << "autopilot: the log did not stay on the bed; trying again\n";
            ++attempts_;
        }
        return true;
    });
    // Reset the per-run timers when the tasks start: a fresh timer for each timed step.
    for (size_t k = first; k < tasks_.size(); ++k) {
        Task& t = tasks_[k];
        auto step = t.step;
        t.step = [step, timer, first = std::make_shared<bool>(true)](float dt) {
            if (*first) {
                *first = false;
                *timer = 0;
            }
            return step(dt);
        };
    }
}

CraneOperator::Status CraneOperator::update(float dt) {
    if (!failure_.empty()) return Status::Failed;
    if (tasks_.empty()) {
        if (done_) return Status::Done;
        planNext();
        return failure_.empty() ? Status::Working : Status::Failed;
    }
    Task& t = tasks_.front();
    t.elapsed += dt;
    if (trace_ && t.what.rfind("swing out", 0) == 0 && t.elapsed <= dt && current_) {
        // The crane's reach at the log's height, out along the base's current heading.
        glm::vec3 out = -arm_->crane().rotTransform->transform().forward();
        out.y = 0;
        out = glm::normalize(out);
        const glm::vec3 base = arm_->pillar();
        out_ << "  crane reach at log height:";
        for (float r = 1; r <= 8; r += 0.5f) {
            glm::vec3 p = base + out * r;
            p.y = current_->transform().position().y;
            if (arm_->reachable(p)) out_ << " " << r;
        }
        out_ << "\n";
    }
    if (trace_ && std::fmod(t.elapsed, 0.5f) < dt) {
        const glm::vec3 g = arm_->grapple();
        out_ << "  crane: " << t.what << " t=" << t.elapsed << " grapple (" << g.x << ", " << g.y << ", "
             << g.z << ") base " << arm_->crane().rotTransform->transform().localEulerAngles().y;
        if (current_) {
            const glm::vec3 l = current_->transform().position();
            const CraneArm::Pose p = arm_->solve(l + glm::vec3(0, 0.05f, 0));
            out_ << " log (" << l.x << ", " << l.y << ", " << l.z << ") reach "
                 << glm::length(flat(l - arm_->pillar())) << " pose " << p.boom1 << "/" << p.boom2
                 << (p.reachable ? "" : " out of reach") << " booms " << arm_->boomPitch(1) << "/"
                 << arm_->boomPitch(2);
        }
        const platform::VehicleController& vc = probe_.car();
        if (vc.speed > 0.2f || vc.controls.throttle > 0)
            out_ << " driving: " << (probe_.reverseAsked() ? "R" : "D") << " " << vc.speed
                 << " km/h throttle " << vc.controls.throttle << " brake " << vc.controls.brake << " steer "
                 << vc.controls.steer << " off the path " << driver_.offPath() << " m, "
                 << driver_.remaining() << " m to go";
        for (const auto& l : loaded_)
            if (l && !onBed(*l)) {
                const glm::vec3 q = probe_.car().transform().inverseTransformPoint(l->transform().position());
                out_ << " fell off to (" << q.x << ", " << q.y << ", " << q.z << ") in the truck's space";
            }
        out_ << "\n";
    }
    if (t.step(dt)) {
        tasks_.pop_front();
        return Status::Working;
    }
    if (replan_) {
        replan_ = false;
        arm_->letGoAll();
        tasks_.clear();
        if (++attempts_ > kMaxAttempts) {
            failure_ = "the crane could not load the logs (the log kept rolling away, " +
                       std::to_string(loadedCount()) + " of " + std::to_string(wanted_) + " loaded)";
            return Status::Failed;
        }
        // Wide open (a second on the slider) before it comes down again.
        add("open the grapple", 4, [this, open = std::make_shared<float>(0)](float dt) {
            if (arm_->openGrapple()) *open += dt;
            return *open > 1.0f;
        });
        return Status::Working;
    }
    if (t.elapsed > t.timeout) {
        const std::string what = t.what;
        out_ << "autopilot: '" << what << "' took too long; starting that log again\n";
        arm_->letGoAll();
        tasks_.clear();
        if (current_ && !arm_->held()) {
            bool known = false;
            for (auto& [log, count] : failed_)
                if (log.get() == current_.get()) {
                    ++count;
                    known = true;
                }
            if (!known) failed_.emplace_back(*current_, 1);
        }
        if (++attempts_ > kMaxAttempts) {
            failure_ = "the crane could not load the logs ('" + what + "' took too long, " +
                       std::to_string(loadedCount()) + " of " + std::to_string(wanted_) + " loaded)";
            return Status::Failed;
        }
        // Whatever is held is let go where it is before the next try.
        if (arm_->held()) add("let go", 6, [this](float) { return arm_->openGrapple(); });
    }
    return Status::Working;
}

std::string CraneOperator::activity() const {
    if (!failure_.empty()) return failure_;
    if (tasks_.empty()) return done_ ? "loaded" : "planning";
    return tasks_.front().what + " (" + std::to_string(loadedCount()) + "/" + std::to_string(wanted_) +
           " logs)";
}

}  // namespace loghaul::content
