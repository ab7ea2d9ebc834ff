/*
 * Loads logs onto the truck with the crane by running a queue of small steps, one step per update
 * call. When the queue is empty, planNext picks a log and queues the drive to it, if one is
 * needed, and the whole crane cycle; once enough logs lie on the bed it queues the return to
 * driving instead. Steps share the arm, the driver and current_, the log being worked on, and a
 * step returns true when it is finished. A step that runs past its timeout clears the queue, so
 * the next update starts a new plan. Once failure_ is set, update reports Failed and does nothing
 * more.
 */
#include "content/autopilot/CraneOperator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <glm/glm.hpp>

#include "content/GameScene.h"
#include "content/TruckBuilder.h"
#include "content/autopilot/CraneArm.h"
#include "content/autopilot/Driver.h"
#include "content/autopilot/RoadRoute.h"
#include "content/map/RoadNetwork.h"
#include "content/screens/Screens.h"
#include "content/scenario/GameProbe.h"
#include "equipment/Manipulator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul::content {

namespace {

// Where the truck stands to load a log: its centreline this far from the log, the pillar abeam.
constexpr float kParkOffset = 4.0f;
// How far from its middle, toward the crane, the grapple may take a log.
constexpr float kGripShift = 0.8f;
// A straight run onto the parking line, so the truck and its trailer stand straight.
constexpr float kRunIn = 26;
// Farther than this from a log, the way there goes along the roads.
constexpr float kByRoad = 70;
constexpr int kMaxAttempts = 8;

// Ground-plane view of a point: the result's y holds the world z, which the code below relies on
// when it compares with place centres.
glm::vec2 flat(const glm::vec3& v) {
    return {v.x, v.z};
}

// Unit direction along the ground. A vector that is vertical or zero has no such direction and
// gives +z, which avoids a division by zero.
glm::vec3 horizontal(glm::vec3 v) {
    v.y = 0;
    const float l = glm::length(v);
    return l > 1e-5f ? v / l : glm::vec3(0, 0, 1);
}

// Unsigned angle in radians. A vector too short to have a direction counts as no turn, and the
// clamp keeps rounding from pushing the cosine past 1, where acos gives NaN.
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
    // The arm needs the manipulator for its whole life, so a truck without one stops construction
    // here and the other methods can use arm_ without a check.
    Manipulator* m = probe.parts().truck.manipulator.get();
    if (!m) throw platform::MissingObjectError("the truck has no crane");
    arm_ = std::make_unique<CraneArm>(probe.engine(), *m);
}

// Defined here, where CraneArm is a complete type, because the unique pointer has to be able to
// delete it.
CraneOperator::~CraneOperator() = default;

// Tests the logs again on each call instead of keeping a number, so one that has slid off or been
// destroyed drops out of the count.
int CraneOperator::loadedCount() const {
    int n = 0;
    for (const auto& l : loaded_)
        if (l && onBed(*l)) ++n;
    return n;
}

// The target is counted on top of what this operator already has on the bed: with 2 there,
// start(3) sets wanted_ to 5.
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

// Tests only the log's origin, in the car's space, so it holds however the truck stands. With the
// bed's constants the box is x within 1.4 either way, z from -4.7 to 1.05 and y from 1.95 to 4.25.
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
        // Logs already on the bed are left out whoever put them there, so the crane does not pick
        // its own load up again.
        if (!o->activeInHierarchy() || !o->getComponent<platform::Rigidbody>() || onBed(*o)) continue;
        bool skip = false;
        for (const auto& g : given_up_) skip = skip || g.get() == o;
        if (!skip) out.push_back(o);
    }
    return out;
}

glm::vec3 CraneOperator::bedSpot(int index, const glm::vec3& heldOffset) const {
    // Side by side on the bed floor, the later ones dropped on top between them.
    static constexpr float kX[] = {-0.55f, 0.55f, 0.0f, -0.3f, 0.3f, 0.0f};
    static constexpr float kUp[] = {0.26f, 0.26f, 0.62f, 0.95f, 0.95f, 1.3f};
    // Indexes past the last spot reuse it, so a seventh log is aimed at the same place as the
    // sixth.
    const int k = std::clamp(index, 0, 5);
    const platform::Transform& car = probe_.car().transform();
    // As near the middle of the bed as the crane reaches (from above too) with the log it holds.
    const float middle = (TruckBuilder::kBedFront + TruckBuilder::kBedBack) / 2;
    glm::vec3 last(0);
    // Starts at z = -1.475, the middle of the bed, and goes back in steps of 0.1 while z stays in
    // front of -3.0. The result is where the grapple goes, not the log: heldOffset, in world
    // space, is taken off so that the log's middle lands on the spot.
    for (float z = middle; z > TruckBuilder::kBedBack + 0.5f; z -= 0.1f) {
        const glm::vec3 g = car.transformPoint({kX[k], TruckBuilder::kBedFloor + kUp[k], z}) - heldOffset;
        last = g;
        // The point 1.2 above must be reachable as well, since the grapple comes down from there
        // in the step before lowering.
        if (arm_->reachable(g) && arm_->reachable(g + glm::vec3(0, 1.2f, 0))) return g;
    }
    // With no reachable spot the rearmost one tried is returned, and the caller gets no sign of
    // it.
    return last;
}

// Called only with an empty queue. It fills the queue with the steps for one log or for finishing,
// or sets failure_ when no log is left.
void CraneOperator::planNext() {
    if (loadedCount() >= wanted_) {
        add("back to driving", 5, [this](float) {
            arm_->letGoAll();
            if (inCraneMode()) probe_.ui().press("CloseCraneControls");
            driver_.hold();
            return !inCraneMode();
        });
        // done_ is set by a step of its own, after crane mode has closed, and update reports Done
        // on the call after that.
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
    // The nearest log, and one ahead of the truck rather than behind it.
    const glm::vec3 pillar = arm_->pillar();
    const glm::vec3 fwd = probe_.car().transform().forward();
    auto cost = [&](platform::GameObject* o) {
        const glm::vec3 d = o->transform().position() - pillar;
        // A log more than 2 behind the pillar costs 25 extra: one 10 away behind costs 35 and
        // loses to one 30 away ahead.
        return glm::length(flat(d)) + (glm::dot(flat(d), flat(fwd)) < -2 ? 25.0f : 0.0f);
    };
    std::sort(logs.begin(), logs.end(), [&](auto* a, auto* b) { return cost(a) < cost(b); });
    platform::GameObject& log = *logs.front();
    current_ = log;
    const float reach = glm::length(flat(log.transform().position() - pillar));
    const bool standing = probe_.car().speed < 1.0f;
    // Parking is skipped when the truck is almost still and the log lies in the ring from 3 to 6.2
    // around the pillar, within the arm's reach. Several logs can so be loaded from one stand.
    if (!(standing && reach > 3.0f && reach < 6.2f && arm_->reachable(log.transform().position())))
        planPark(log);
    planPick(log);
}

void CraneOperator::planPark(platform::GameObject& log) {
    add("leave the crane", 5, [this](float) {
        arm_->letGoAll();
        if (inCraneMode()) probe_.ui().press("CloseCraneControls");
        return !inCraneMode();
    });
    platform::Ref<platform::GameObject> target(log);
    // What the first step works out: the way, or a straight run back along the line.
    struct Plan {
        bool made = false;
        bool backUp = false;
        glm::vec3 stop{0}, along{0};
    };
    auto plan = std::make_shared<Plan>();
    add("drive to " + log.name, 90, [this, target, plan](float dt) {
        if (!target) return true;
        platform::VehicleController& vc = probe_.car();
        // Planned on the step's first run, not when it is queued, so the path starts from where
        // the truck is after the crane has closed.
        if (!plan->made) {
            plan->made = true;
            makeParkPlan(*target, plan->backUp, plan->stop, plan->along);
            if (plan->backUp) {
                // The truck stands on the line, past the spot: straight back along it.
                tasks_.insert(tasks_.begin() + 1,
                              Task{"back up to " + target->name,
                                   [this, plan](float) { return backUp(plan->stop, plan->along); }, 40});
                // Returning true makes update drop this step. The backing step was put in at index
                // 1, so it comes next, ahead of the picking steps already queued.
                return true;
            }
        }
        // Arrival alone is not enough: the truck must also have nearly stopped, since the next
        // step opens the crane.
        return driver_.update(dt) == Driver::Status::Arrived && vc.speed < 0.3f;
    });
}

// Chooses where the rear axle must stop and gives the driver a path to it. The truck stands at
// right angles to the log with the pillar on the log's own axis. Both headings along that line are
// priced and the cheaper one wins; backUp is set when that means reversing straight to the stop.
void CraneOperator::makeParkPlan(platform::GameObject& log, bool& backUp, glm::vec3& stopAt,
                                 glm::vec3& along) {
    platform::VehicleController& vc = probe_.car();
    const glm::vec3 L = log.transform().position();
    const glm::vec3 a = horizontal(log.transform().right());
    // Stand on the side of the log toward the open pad (the nearest place's centre).
    float side = 1;
    float best = 1e30f;
    glm::vec2 padCentre(L.x, L.z);
    // A radius this large switches off the run-in penalty below. It stays so when there are no
    // places, or when the log lies more than 10 outside the nearest pad.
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
    const glm::vec3 rear = driver_.rearAxle();
    const glm::vec3 fwd = vc.transform().forward();
    const float pillarZ = probe_.parts().truck.crane.root->transform().localPosition().z;
    const float rearZ = vc.transform().inverseTransformPoint(rear).z;
    std::vector<glm::vec3> bestPath;
    float bestCost = 1e30f;
    backUp = false;
    // Facing either way along the parking line: the one that needs the least driving and turning.
    for (float sign : {1.0f, -1.0f}) {
        const glm::vec3 u = glm::vec3(-a.z, 0, a.x) * sign;
        // The driver steers by the rear axle, so the pillar's position is turned into one for the
        // axle. With the pillar 1 ahead of the car's origin and the axle 2 behind it, the stop
        // lies 3 behind the pillar along u.
        const glm::vec3 stop = pillarAt - u * pillarZ + u * rearZ;
        const glm::vec3 rel = stop - rear;
        const float ahead = glm::dot(rel, u);
        const float across = glm::length(flat(rel - u * ahead));
        // On the line means less than 1.5 to the side and within about 14 degrees of its heading,
        // so no run-in is needed to straighten the trailer.
        if (across < 1.5f && glm::dot(flat(fwd), flat(u)) > 0.97f) {
            // On the line already: straight on, or straight back.
            const float c = ahead >= 0 ? ahead : 2 * -ahead;
            if (c < bestCost) {
                bestCost = c;
                bestPath = {rear, stop};
                // An overshoot of up to 0.8 is accepted without reversing.
                backUp = ahead < -0.8f;
                stopAt = stop;
                along = u;
            }
            continue;
        }
        const glm::vec3 runIn = stop - u * kRunIn;
        std::vector<glm::vec3> path;
        float c;
        if (glm::distance(flat(rear), flat(L)) > kByRoad) {
            path = roads_.path(rear, runIn, flat(fwd));
            path.push_back(stop);
            // The third point from the end is the second last of the road route, so the angle
            // measures the final turn onto the line. A right-angle turn there adds about 31 to the
            // length.
            c = RoadRoute::length(path) + 20 * angleBetween(flat(runIn - path[path.size() - 3]), flat(u));
        } else {
            path = {rear, runIn, stop};
            // Close to the log the turning decides, not the distance: two right-angle turns cost
            // about 134. The base of 40 lets a straight reverse of less than 20 win over any such
            // loop.
            c = 40 + 30 * (angleBetween(flat(fwd), flat(runIn - rear)) +
                           angleBetween(flat(runIn - rear), flat(u)));
        }
        // A run-in off the pad is through the trees.
        if (glm::distance(padCentre, flat(runIn)) > padRadius - 4) c += 300;
        if (c < bestCost) {
            bestCost = c;
            bestPath = path;
            backUp = false;
        }
    }
    driver_.limits.cruise = 16;
    driver_.limits.minSpeed = 5;
    driver_.limits.lateralAccel = 1.5f;
    driver_.limits.maxBrake = 1;
    driver_.follow(bestPath, true);
    if (trace_) {
        const glm::vec3 e = bestPath.back();
        out_ << "  crane: park for log (" << L.x << ", " << L.z << ") pillar at (" << pillarAt.x << ", "
             << pillarAt.z << ") rear axle stop (" << e.x << ", " << e.z << ") path points "
             << bestPath.size() << "\n";
    }
}

// One step of reversing along u until the rear axle is level with the stop; true once the truck
// stands there and is back in drive. It sets the controls itself, without the driver.
bool CraneOperator::backUp(const glm::vec3& stop, const glm::vec3& u) {
    platform::VehicleController& vc = probe_.car();
    vc.playerDriven = false;
    const float behind = glm::dot(stop - driver_.rearAxle(), u);  // < 0 while the spot is behind
    if (behind > -0.3f) {
        vc.controls = {};
        vc.controls.brake = 1;
        if (vc.speed > 0.3f) return false;
        // Back into drive with the selector, as a player does, once standing.
        if (vc.reverseGear) probe_.ui().press("GearBoxButton");
        return !vc.reverseGear;
    }
    // The selector is pressed only when the truck is nearly still; until then it just brakes.
    if (!vc.reverseGear) {
        vc.controls = {};
        vc.controls.brake = 1;
        if (vc.speed < 0.3f) probe_.ui().press("GearBoxButton");
        return false;
    }
    vc.controls = {};
    vc.controls.throttle = vc.speed < 3 ? 0.45f : 0.0f;
    // Braking begins in the last metre, before the stop test at 0.3 applies full brake.
    vc.controls.brake = vc.speed > 4 || behind > -1.0f ? 0.4f : 0.0f;
    return false;
}

// Queues the full cycle for one log: open the crane, grip, lift, swing, lower, release and check.
// Targets are worked out again on each call because the log and the arm move while the steps run.
void CraneOperator::planPick(platform::GameObject& log) {
    // Marks where this log's steps begin, so the wrapping loop at the end leaves parking steps
    // queued earlier alone.
    const size_t first = tasks_.size();
    platform::Ref<platform::GameObject> target(log);
    auto pickedAt = std::make_shared<glm::vec3>(0);
    auto timer = std::make_shared<float>(0);
    auto logAxis = [target] { return target ? horizontal(target->transform().right()) : glm::vec3(1, 0, 0); };
    // The grapple takes the log at its point nearest the crane (not far from its middle), where the
    // crane reaches best.
    auto logPos = [this, target, logAxis] {
        if (!target) return glm::vec3(0);
        const glm::vec3 c = target->transform().position();
        const glm::vec3 a = logAxis();
        // With the pillar 4 away along the log's axis, the 4 is clamped to 0.8 and the grapple
        // takes the log 3.2 from the pillar.
        return c + a * std::clamp(glm::dot(arm_->pillar() - c, a), -kGripShift, kGripShift);
    };
    // Where the grapple goes so that the held log's middle comes to the bed spot.
    auto forLogAt = [this](int spot) {
        platform::GameObject* held = arm_->held();
        glm::vec3 off(0);
        if (held) {
            off = held->transform().position() - arm_->grapple();
            // Only the sideways offset is corrected; the heights in bedSpot already apply to the
            // grapple.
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
        if (!inCraneMode() && probe_.car().speed < 0.3f) probe_.ui().press("CraneButton");
        auto* body = probe_.car().getComponent<platform::Rigidbody>();
        // Waits for the truck's body to become kinematic too, so that forces no longer move it
        // under the arm.
        return inCraneMode() && body && body->isKinematic();
    });
    add("swing out to " + log.name, 20, [this, logPos, target](float) {
        if (!target) return true;
        return arm_->turnBase(arm_->baseYawToward(logPos()));
    });
    add("turn the grapple across the log", 20,
        [this, logAxis](float) { return arm_->alignGrapple(logAxis()); });
    add("reach over the log", 20, [this, logPos](float) {
        // Computed before the return on purpose: placed after the && it would be skipped while the
        // grapple is still moving, and the base would stop following. The steps below do the same.
        const bool aimed = arm_->turnBase(arm_->baseYawToward(logPos()));
        return arm_->moveGrappleTo(logPos() + glm::vec3(0, 1.2f, 0)) && aimed;
    });
    add("lower the grapple", 20, [this, logPos, logAxis](float) {
        const bool aligned = arm_->alignGrapple(logAxis());
        return arm_->moveGrappleTo(logPos() + glm::vec3(0, 0.05f, 0)) && aligned;
    });
    add("close the grapple", 8, [this, pickedAt, timer](float dt) {
        if (!arm_->held()) {
            arm_->closeGrapple();
            *timer = 0;
            return false;
        }
        // Squeeze a little more once it holds, as a player does.
        arm_->closeGrapple();
        *timer += dt;
        if (*timer < 0.3f) return false;
        // The lines that follow rely on the log still being held after this call.
        arm_->letGoAll();
        *pickedAt = arm_->held()->transform().position();
        // The grapple may have closed on a different log than the one planned; from here on the
        // one in it is what counts.
        current_ = arm_->held();
        return true;
    });
    add("lift", 20, [this, pickedAt](float) {
        // Clear of the cab and the stakes on the way over.
        const float bedTop = probe_.car().transform().position().y + TruckBuilder::kBedFloor + 2.6f;
        glm::vec3 up = *pickedAt;
        // Bounds for the lift height: at least 1.5 above the pick-up point, at most 4.5 above it
        // or 4.85 above the car's origin, whichever is higher.
        up.y = arm_->highestReachable(up, pickedAt->y + 1.5f, std::max(pickedAt->y + 4.5f, bedTop));
        return arm_->moveGrappleTo(up);
    });
    // Counts logs ever placed, not those still on the bed, so a log that fell off leaves its spot
    // unused.
    const int spot = static_cast<int>(loaded_.size());
    add("swing over the bed", 20,
        [this, spot, forLogAt](float) { return arm_->turnBase(arm_->baseYawToward(forLogAt(spot))); });
    // Its middle ahead of the grapple, toward the crane: the grapple then stays within reach.
    add("turn the log lengthwise", 20,
        [this](float) { return arm_->turnHeldToward(probe_.car().transform().forward()); });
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
        // The second of waiting counts only while the grapple reports open; if it stops doing so,
        // the timer starts over.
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
    // pickedAt was overwritten on release and now holds the place where the grapple let go. If the
    // point above it is out of reach the step ends anyway, instead of running into its timeout.
    add("grapple up", 20, [this, pickedAt](float) {
        const glm::vec3 up = *pickedAt + glm::vec3(0, 1.6f, 0);
        return arm_->moveGrappleTo(up) || !arm_->reachable(up);
    });
    add("check the load", 3, [this, timer](float dt) {
        *timer += dt;
        // Two seconds for the log to settle or roll off before it is judged.
        if (*timer < 2.0f) return false;
        if (current_ && onBed(*current_)) {
            loaded_.emplace_back(*current_);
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

// Runs the front step once and reports the state. The caller must keep calling it until it returns
// Done or Failed.
CraneOperator::Status CraneOperator::update(float dt) {
    if (!failure_.empty()) return Status::Failed;
    if (tasks_.empty()) {
        if (done_) return Status::Done;
        planNext();
        return failure_.empty() ? Status::Working : Status::Failed;
    }
    Task& t = tasks_.front();
    t.elapsed += dt;
    // True only on the first call of the swing step, so the reach table is written once for each
    // swing.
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
    // Prints about twice a second: at t = 0.51 with dt = 0.02 the remainder 0.01 is below dt, on
    // the next call 0.03 is not.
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
        out_ << "\n";
    }
    // The step runs before the timeout is tested, so one that finishes on its last call still
    // counts.
    if (t.step(dt)) {
        tasks_.pop_front();
        return Status::Working;
    }
    if (t.elapsed > t.timeout) {
        // Copied because clearing the queue below destroys the task that t refers to.
        const std::string what = t.what;
        out_ << "autopilot: '" << what << "' took too long; starting that log again\n";
        arm_->letGoAll();
        tasks_.clear();
        // A log that is not in the grapple at the timeout is passed over by freeLogs from then on;
        // one still held can be chosen again.
        if (current_ && !arm_->held()) given_up_.emplace_back(*current_);
        // Logs that did not stay on the bed raise attempts_ too. With 8 counted, the next timeout
        // ends the job.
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
    // Comes first because the queue is empty after a failure as well, and would read as planning.
    if (!failure_.empty()) return failure_;
    if (tasks_.empty()) return done_ ? "loaded" : "planning";
    return tasks_.front().what + " (" + std::to_string(loadedCount()) + "/" + std::to_string(wanted_) +
           " logs)";
}

}  // namespace loghaul::content
