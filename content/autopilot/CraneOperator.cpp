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
constexpr float kParkOffset = 4.5f;
// A straight run onto the parking line, so the truck and its trailer stand straight.
constexpr float kRunIn = 18;
// Farther than this from a log, the way there goes along the roads.
constexpr float kByRoad = 70;
constexpr int kMaxAttempts = 8;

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
    : probe_(probe), driver_(driver), roads_(roads), out_(out) {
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
        bool skip = false;
        for (const auto& g : given_up_) skip = skip || g.get() == o;
        if (!skip) out.push_back(o);
    }
    return out;
}

glm::vec3 CraneOperator::bedSpot(int index) const {
    // Side by side on the bed floor, the later ones dropped on top between them.
    static constexpr float kX[] = {-0.55f, 0.55f, 0.0f, -0.3f, 0.3f, 0.0f};
    static constexpr float kUp[] = {0.26f, 0.26f, 0.62f, 0.95f, 0.95f, 1.3f};
    const int k = std::clamp(index, 0, 5);
    return probe_.car().transform().transformPoint({kX[k], TruckBuilder::kBedFloor + kUp[k], -2.2f});
}

void CraneOperator::planNext() {
    if (loadedCount() >= wanted_) {
        add("back to driving", 5, [this](float) {
            arm_->letGoAll();
            if (inCraneMode()) probe_.ui().press("CloseCraneControls");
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
    // The nearest log, and one ahead of the truck rather than behind it.
    const glm::vec3 pillar = arm_->pillar();
    const glm::vec3 fwd = probe_.car().transform().forward();
    auto cost = [&](platform::GameObject* o) {
        const glm::vec3 d = o->transform().position() - pillar;
        return glm::length(flat(d)) + (glm::dot(flat(d), flat(fwd)) < -2 ? 25.0f : 0.0f);
    };
    std::sort(logs.begin(), logs.end(), [&](auto* a, auto* b) { return cost(a) < cost(b); });
    platform::GameObject& log = *logs.front();
    current_ = log;
    const float reach = glm::length(flat(log.transform().position() - pillar));
    const bool standing = probe_.car().speed < 1.0f;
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
    auto planned = std::make_shared<bool>(false);
    add("drive to " + log.name, 180, [this, target, planned](float dt) {
        if (!target) return true;
        platform::VehicleController& vc = probe_.car();
        if (!*planned) {
            *planned = true;
            const glm::vec3 L = target->transform().position();
            const glm::vec3 a = horizontal(target->transform().right());
            // Stand on the side of the log toward the open pad (the nearest place's centre).
            float side = 1;
            float best = 1e30f;
            for (const Place& p : roads_.roads().places()) {
                const float d = glm::distance(p.centre, flat(L));
                if (d < best) {
                    best = d;
                    side =
                        glm::dot(glm::vec2(p.centre.x - L.x, p.centre.y - L.z), flat(a)) >= 0 ? 1.0f : -1.0f;
                }
            }
            const glm::vec3 pillarAt = L + a * (side * kParkOffset);
            const glm::vec3 rear = driver_.rearAxle();
            const glm::vec3 fwd = vc.transform().forward();
            const float pillarZ = probe_.parts().truck.crane.root->transform().localPosition().z;
            const float rearZ = vc.transform().inverseTransformPoint(rear).z;
            // Facing either way along the parking line: the one that needs the least turning.
            std::vector<glm::vec3> bestPath;
            float bestCost = 1e30f;
            for (float sign : {1.0f, -1.0f}) {
                const glm::vec3 u = glm::vec3(-a.z, 0, a.x) * sign;
                const glm::vec3 origin = pillarAt - u * pillarZ;
                const glm::vec3 stop = origin + u * rearZ;
                const glm::vec3 runIn = stop - u * kRunIn;
                // Already on the line and facing along it: straight on.
                const glm::vec3 rel = rear - stop;
                const float across = glm::length(flat(rel - u * glm::dot(rel, u)));
                const bool onLine =
                    across < 1.0f && glm::dot(flat(fwd), flat(u)) > 0.97f && glm::dot(rel, u) < -1;
                std::vector<glm::vec3> path;
                float c;
                if (onLine) {
                    path = {rear, stop};
                    c = 0;
                } else if (glm::distance(flat(rear), flat(L)) > kByRoad) {
                    path = roads_.path(rear, runIn, flat(fwd));
                    path.push_back(stop);
                    c = RoadRoute::length(path) +
                        20 * angleBetween(flat(runIn - path[path.size() - 3]), flat(u));
                } else {
                    path = {rear, runIn, stop};
                    c = 30 * (angleBetween(flat(fwd), flat(runIn - rear)) +
                              angleBetween(flat(runIn - rear), flat(u)));
                }
                if (c < bestCost) {
                    bestCost = c;
                    bestPath = path;
                }
            }
            driver_.limits.cruise = 16;
            driver_.limits.minSpeed = 5;
            driver_.limits.lateralAccel = 1.5f;
            driver_.follow(bestPath, true);
        }
        return driver_.update(dt) == Driver::Status::Arrived && vc.speed < 0.3f;
    });
}

void CraneOperator::planPick(platform::GameObject& log) {
    const size_t first = tasks_.size();
    platform::Ref<platform::GameObject> target(log);
    auto pickedAt = std::make_shared<glm::vec3>(0);
    auto timer = std::make_shared<float>(0);
    auto logPos = [target] { return target ? target->transform().position() : glm::vec3(0); };
    auto logAxis = [target] { return target ? horizontal(target->transform().right()) : glm::vec3(1, 0, 0); };

    add("open the crane", 6, [this](float) {
        driver_.hold();
        if (!inCraneMode() && probe_.car().speed < 0.3f) probe_.ui().press("CraneButton");
        auto* body = probe_.car().getComponent<platform::Rigidbody>();
        return inCraneMode() && body && body->isKinematic();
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
    add("close the grapple", 8, [this, pickedAt, timer, logPos](float dt) {
        if (!arm_->held() && std::getenv("LOGHAUL_AP_DEBUG")) {
            const glm::vec3 g = arm_->crane().unit3->transform().position();
            const glm::vec3 l = logPos();
            out_ << "dbg grip: log " << l.x << " " << l.y << " " << l.z << "  rot " << g.x << " " << g.y
                 << " " << g.z << " open " << arm_->crane().grip->opening() << " base "
                 << arm_->crane().rotTransform->transform().localEulerAngles().y << "\n";
        }
        if (!arm_->held()) {
            arm_->closeGrapple();
            *timer = 0;
            return false;
        }
        // Squeeze a little more once it holds, as a player does.
        arm_->closeGrapple();
        *timer += dt;
        if (*timer < 0.3f) return false;
        arm_->letGoAll();
        *pickedAt = arm_->held()->transform().position();
        current_ = arm_->held();
        return true;
    });
    add("lift", 20, [this, pickedAt](float) {
        const float bedTop = probe_.car().transform().position().y + TruckBuilder::kBedFloor + 2.6f;
        glm::vec3 up = *pickedAt;
        up.y = std::max(pickedAt->y + 4.5f, bedTop);
        if (!arm_->reachable(up)) up.y = pickedAt->y + 3.0f;
        return arm_->moveGrappleTo(up);
    });
    const int spot = static_cast<int>(loaded_.size());
    add("swing over the bed", 20,
        [this, spot](float) { return arm_->turnBase(arm_->baseYawToward(bedSpot(spot))); });
    add("turn the log lengthwise", 20,
        [this](float) { return arm_->alignGrapple(probe_.car().transform().forward()); });
    add("over the bed", 20, [this, spot](float) {
        const bool aligned = arm_->alignGrapple(probe_.car().transform().forward());
        return arm_->moveGrappleTo(bedSpot(spot) + glm::vec3(0, 1.2f, 0)) && aligned;
    });
    add("lower onto the bed", 20, [this, spot](float) { return arm_->moveGrappleTo(bedSpot(spot)); });
    add("let go", 8, [this, timer](float dt) {
        if (arm_->openGrapple()) {
            *timer += dt;
            // Wide open before the grapple goes up.
            if (*timer > 1.0f) {
                arm_->letGoAll();
                return true;
            }
        } else {
            *timer = 0;
        }
        return false;
    });
    add("grapple up", 20,
        [this, spot](float) { return arm_->moveGrappleTo(bedSpot(spot) + glm::vec3(0, 1.6f, 0)); });
    add("check the load", 3, [this, timer](float dt) {
        *timer += dt;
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

CraneOperator::Status CraneOperator::update(float dt) {
    if (!failure_.empty()) return Status::Failed;
    if (tasks_.empty()) {
        if (done_) return Status::Done;
        planNext();
        return failure_.empty() ? Status::Working : Status::Failed;
    }
    Task& t = tasks_.front();
    t.elapsed += dt;
    if (t.step(dt)) {
        tasks_.pop_front();
        return Status::Working;
    }
    if (t.elapsed > t.timeout) {
        out_ << "autopilot: '" << t.what << "' took too long; starting that log again\n";
        arm_->letGoAll();
        tasks_.clear();
        if (current_ && !arm_->held()) given_up_.emplace_back(*current_);
        if (++attempts_ > kMaxAttempts) {
            failure_ = "the crane could not load the logs ('" + t.what + "' took too long, " +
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
