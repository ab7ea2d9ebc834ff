#include "drivers/autopilot/Driver.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "drivers/scenario/GameProbe.h"
#include "gameplay/GameMaster.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul::content {

namespace {

constexpr float kSpacing = 1.0f;  // metres between resampled path points
constexpr float kStuckSeconds = 4;
// Low gear comes out this far from where the truck was stuck.
constexpr float kAssistedDistance = 60;
constexpr float kReverseSeconds = 3.5f;
constexpr float kReverseDistance = 7;
// Past the end of a path that stops there: done when this near its line (m), or this far past.
constexpr float kPastAcross = 2;
constexpr float kPastOn = 8;
// A driven wheel sliding faster than this (m/s) is past its best grip.
constexpr float kSpinSlip = 0.6f;
constexpr float kLeastTraction = 0.3f;
constexpr float kScrubSteer = 0.6f;

glm::vec2 flat(const glm::vec3& v) {
    return {v.x, v.z};
}

float heading(const glm::vec3& a, const glm::vec3& b) {
    return std::atan2(b.x - a.x, b.z - a.z);
}

float wrap(float radians) {
    while (radians > glm::pi<float>()) radians -= glm::two_pi<float>();
    while (radians < -glm::pi<float>()) radians += glm::two_pi<float>();
    return radians;
}

}  // namespace

platform::VehicleController& Driver::car() const {
    return probe_.car();
}

void Driver::findWheelbase() {
    if (wheelbase_ > 0) return;
    float front = 0, rear = 0;
    int nf = 0, nr = 0;
    for (const platform::Wheel& w : car().wheels) {
        if (w.steered) {
            front += w.connectionPoint.z;
            ++nf;
        } else {
            rear += w.connectionPoint.z;
            ++nr;
        }
    }
    if (!nf || !nr) {
        wheelbase_ = 4.5f;
        return;
    }
    rearZ_ = rear / static_cast<float>(nr);
    wheelbase_ = std::max(1.0f, front / static_cast<float>(nf) - rearZ_);
}

glm::vec3 Driver::rearAxle() const {
    return car().transform().transformPoint({0, 0, rearZ_});
}

void Driver::resample(std::vector<glm::vec3> in) {
    path_.clear();
    along_.clear();
    if (in.empty()) return;
    path_.push_back(in.front());
    along_.push_back(0);
    for (size_t i = 1; i < in.size(); ++i) {
        const glm::vec3 a = in[i - 1], b = in[i];
        const float d = glm::distance(flat(a), flat(b));
        const int steps = std::max(1, static_cast<int>(std::ceil(d / kSpacing)));
        for (int k = 1; k <= steps; ++k) {
            path_.push_back(glm::mix(a, b, static_cast<float>(k) / static_cast<float>(steps)));
            along_.push_back(along_.back() + d / static_cast<float>(steps));
        }
    }
    // What each point allows: the bend over the few metres around it.
    maxSpeed_.assign(path_.size(), limits.cruise);
    constexpr size_t kReach = 4;
    for (size_t i = kReach; i + kReach < path_.size(); ++i) {
        const float turn =
            std::abs(wrap(heading(path_[i], path_[i + kReach]) - heading(path_[i - kReach], path_[i])));
        const float arc = along_[i + kReach] - along_[i - kReach];
        const float curvature = arc > 0 ? turn / (arc * 0.5f) : 0;
        if (curvature > 1e-4f) {
            const float v = std::sqrt(limits.lateralAccel / curvature) * 3.6f;
            maxSpeed_[i] = std::clamp(v, limits.minSpeed, limits.cruise);
        }
    }
    if (limits.approachLength > 0 && limits.approachCruise > 0)
        for (size_t i = 0; i < path_.size(); ++i)
            if (along_.back() - along_[i] < limits.approachLength)
                maxSpeed_[i] = std::min(maxSpeed_[i], limits.approachCruise);
    if (stopAtEnd_) maxSpeed_.back() = 0;
}

void Driver::follow(std::vector<glm::vec3> path, bool stopAtEnd) {
    findWheelbase();
    stopAtEnd_ = stopAtEnd;
    resample(std::move(path));
    index_ = 0;
    stuckTime_ = 0;
}

size_t Driver::closest(const glm::vec3& p) {
    // Searched a little way on from the last match, so a path that comes back near itself is
    // followed in order.
    size_t best = index_;
    float bestD = 1e30f;
    const size_t end = std::min(path_.size(), index_ + 60);
    for (size_t i = index_; i < end; ++i) {
        const float d = glm::distance(flat(p), flat(path_[i]));
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    index_ = best;
    offPath_ = bestD;
    return best;
}

glm::vec3 Driver::pointAhead(size_t from, const glm::vec3& p, float distance) const {
    for (size_t i = from; i < path_.size(); ++i)
        if (glm::distance(flat(p), flat(path_[i])) >= distance) return path_[i];
    const float left = path_.empty() ? 0 : glm::distance(flat(p), flat(path_.back()));
    distance = std::max(0.0f, distance - left) + 0.01f;
    // Past the end: on along the last stretch (so a stop at the end is made facing along it).
    if (path_.size() >= 2) {
        const glm::vec3 a = path_[path_.size() - 2], b = path_.back();
        const glm::vec2 d = flat(b) - flat(a);
        if (glm::length(d) > 1e-4f) {
            const glm::vec2 u = glm::normalize(d);
            return b + glm::vec3(u.x, 0, u.y) * distance;
        }
    }
    return path_.back();
}

float Driver::speedFor(size_t from) const {
    // The slowest of what each point ahead allows, given the room to brake down to it.
    float v = limits.cruise;
    const float a = limits.brakeDecel;
    for (size_t i = from; i < path_.size(); ++i) {
        const float s = along_[i] - along_[from];
        if (s > 90) break;
        const float vi = maxSpeed_[i] / 3.6f;
        v = std::min(v, std::sqrt(vi * vi + 2 * a * s) * 3.6f);
    }
    return v;
}

void Driver::setControls(float throttle, float brake, float steer) {
    platform::VehicleController& vc = car();
    vc.playerDriven = false;
    wantedThrottle_ = std::clamp(throttle, 0.0f, 1.0f);
    // Easing off while the driven wheels spin, as a driver feels for grip on wet or steep ground.
    // Only spinning up the way it drives, and not on a hard lock, where the tandem axles scrub
    // and need the throttle.
    const float way = probe_.reverseAsked() ? -1.0f : 1.0f;
    float slip = 0;
    for (const platform::Wheel& w : vc.wheels)
        if (w.driven && w.isGrounded) slip = std::max(slip, w.forwardSlip * way);
    // Backing out of a stuck place is a rock with the full pedal, as before.
    if (recovery_ != Recovery::None)
        traction_ = 1;
    else if (slip > kSpinSlip && std::abs(steer) < kScrubSteer)
        traction_ = std::max(kLeastTraction, traction_ * 0.93f);
    else
        traction_ = std::min(1.0f, traction_ + 0.01f);
    vc.controls.throttle = std::min(wantedThrottle_, traction_);
    vc.controls.brake = std::clamp(brake, 0.0f, 1.0f);
    vc.controls.steer = std::clamp(steer, -1.0f, 1.0f);
    vc.controls.handbrake = false;
}

void Driver::hold() {
    setControls(0, 1, car().controls.steer);
}

void Driver::speedControl(float target) {
    platform::VehicleController& vc = car();
    const float v = vc.forwardSpeed() * 3.6f;
    const float e = target - v;
    float throttle = 0, brake = 0;
    if (target < 0.5f) {
        brake = 1;
    } else if (e > 0) {
        throttle = 0.3f + 0.12f * e;
    } else if (e < -1.5f) {
        brake = std::min(limits.maxBrake, 0.1f * (-e));
    }
    setControls(throttle, brake, vc.controls.steer);
}

Driver::Status Driver::update(float dt) {
    if (path_.empty()) {
        hold();
        return Status::Arrived;
    }
    if (recovery_ != Recovery::None) return recover(dt);
    platform::VehicleController& vc = car();
    // Left in reverse (by a manoeuvre cut short): into drive first, standing, with the selector.
    if (probe_.reverseAsked()) {
        setControls(0, 1, vc.controls.steer);
        if (vc.speed < 0.3f) probe_.tap(&platform::DrivetrainTaps::gearSelector);
        return Status::Driving;
    }
    const glm::vec3 rear = rearAxle();
    const size_t i = closest(rear);
    remaining_ = along_.back() - along_[i];
    if (stopAtEnd_)
        remaining_ = glm::distance(flat(rear), flat(path_.back())) > remaining_
                         ? glm::distance(flat(rear), flat(path_.back()))
                         : remaining_;

    // Steering: pure pursuit of a point ahead, the farther the faster.
    const float v = std::max(0.0f, vc.forwardSpeed());
    const float look = std::clamp(6.0f + 0.9f * v, 7.0f, 24.0f);
    const glm::vec3 aim = pointAhead(i, rear, look);
    const glm::vec3 local = vc.transform().inverseTransformDirection(aim - rear);
    const float alpha = std::atan2(local.x, local.z);
    const float dist = std::max(1.0f, glm::length(glm::vec2(local.x, local.z)));
    const float delta = glm::degrees(std::atan(2 * wheelbase_ * std::sin(alpha) / dist));
    const float lockShare = vc.highSpeed > 0 ? std::clamp(vc.speed / vc.highSpeed, 0.0f, 1.0f) : 1.0f;
    const float lock = vc.maxSteerAngle + (vc.highSpeedSteerAngle - vc.maxSteerAngle) * lockShare;
    float steer = std::abs(alpha) > glm::half_pi<float>() ? (alpha > 0 ? 1.0f : -1.0f) : delta / lock;
    steer = std::clamp(steer, -1.0f, 1.0f);

    // Past the end along its last stretch (come in a little off the line): stop there too.
    bool past = false;
    if (stopAtEnd_ && path_.size() >= 2 && along_.back() - along_[i] < 12) {
        const glm::vec2 last = flat(path_.back()) - flat(path_[path_.size() - 2]);
        if (glm::length(last) > 1e-4f) {
            // On the line, or well past the end however far off it (it comes back round otherwise).
            const glm::vec2 u = glm::normalize(last), d = flat(rear) - flat(path_.back());
            const float on = glm::dot(d, u), across = std::abs(d.x * u.y - d.y * u.x);
            past = on > -0.3f && (across < kPastAcross || on > kPastOn);
        }
    }
    if (stopAtEnd_ && (remaining_ < 0.6f || past)) {
        setControls(0, 1, steer);
        return vc.speed < 0.5f ? Status::Arrived : Status::Driving;
    }
    if (!stopAtEnd_ && i + 1 >= path_.size()) {
        setControls(0.3f, 0, steer);
        return Status::Arrived;
    }

    if (assisted_ && glm::distance(flat(vc.transform().position()), flat(assistedAt_)) > kAssistedDistance) {
        if (probe_.lowGearAsked()) probe_.tap(&platform::DrivetrainTaps::lowGear);
        assisted_ = false;
    }

    float target = speedFor(i);
    // Far off the path (after a push or a slide): slowly back onto it.
    if (offPath_ > 6) target = std::min(target, limits.minSpeed);
    // Steering hard is for slow driving.
    target = std::min(target, limits.cruise * (1.0f - 0.6f * std::abs(steer)) + limits.minSpeed * 0.6f);
    if (stopAtEnd_) {
        const float s = std::max(0.0f, remaining_ - 0.5f);
        target = std::min(target, std::sqrt(2 * limits.brakeDecel * s) * 3.6f);
        target = std::max(target, std::min(4.0f, s * 3.0f));
    }
    targetSpeed_ = target;
    setControls(0, 0, steer);
    speedControl(target);
    lastSteer_ = steer;

    // Stuck: full throttle, no way forward.
    if (wantedThrottle_ > 0.6f && vc.speed < 1.5f && vc.engineRunning)
        stuckTime_ += dt;
    else
        stuckTime_ = 0;
    if (stuckTime_ > kStuckSeconds) {
        stuckTime_ = 0;
        // As a driver would: low gear, for its torque (left in where it is in already). Not the
        // differential lock: it holds the gearbox in its gear.
        if (!probe_.lowGearAsked()) probe_.tap(&platform::DrivetrainTaps::lowGear);
        assisted_ = true;
        assistedAt_ = vc.transform().position();
        ++recoveries_;
        recovery_ = Recovery::Stopping;
        recoveryTime_ = 0;
        return Status::Stuck;
    }
    return Status::Driving;
}

Driver::Status Driver::recover(float dt) {
    platform::VehicleController& vc = car();
    recoveryTime_ += dt;
    auto shiftTo = [&](bool reverse) {
        if (probe_.reverseAsked() == reverse) return true;
        // The selector shows only while the truck stands; the next step takes a tap it shows for.
        probe_.tap(&platform::DrivetrainTaps::gearSelector);
        return probe_.reverseAsked() == reverse;
    };
    switch (recovery_) {
        case Recovery::Stopping:
        case Recovery::StoppingAgain:
            setControls(0, 1, lastSteer_);
            if (vc.speed < 0.3f || recoveryTime_ > 4) {
                recovery_ = recovery_ == Recovery::Stopping ? Recovery::ToReverse : Recovery::ToDrive;
                recoveryTime_ = 0;
            }
            break;
        case Recovery::ToReverse:
            setControls(0, 1, -lastSteer_);
            if (shiftTo(true) || recoveryTime_ > 2) {
                recovery_ = Recovery::Reversing;
                recoveryTime_ = 0;
                recoveryStart_ = vc.transform().position();
            }
            break;
        case Recovery::Reversing: {
            setControls(0.6f, 0, -lastSteer_);
            const float moved = glm::distance(flat(vc.transform().position()), flat(recoveryStart_));
            if (moved > kReverseDistance || recoveryTime_ > kReverseSeconds) {
                recovery_ = Recovery::StoppingAgain;
                recoveryTime_ = 0;
            }
            break;
        }
        case Recovery::ToDrive:
            setControls(0, 1, 0);
            if (shiftTo(false) || recoveryTime_ > 2) {
                recovery_ = Recovery::None;
                stuckTime_ = 0;
                index_ = index_ > 10 ? index_ - 10 : 0;
            }
            break;
        case Recovery::None:
            break;
    }
    return Status::Stuck;
}

std::string Driver::activity() const {
    switch (recovery_) {
        case Recovery::None:
            return "driving";
        case Recovery::Stopping:
        case Recovery::ToReverse:
        case Recovery::Reversing:
            return "backing up";
        case Recovery::StoppingAgain:
        case Recovery::ToDrive:
            return "back to drive";
    }
    return "";
}

}  // namespace loghaul::content
