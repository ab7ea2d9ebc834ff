/*
 * Places a camera each late frame from a smoothed heading and position of the object it follows,
 * plus a turn the player adds on top. The turn is eased back first, then the pose is worked out
 * from the view in use, and views that swing around the target have their eye pulled in front of
 * obstacles. Clearing placed_ makes the next late frame jump instead of glide.
 */
#include "platform/vehicle/VehicleCameraRig.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/graphics/Camera.h"
#include "platform/math/Angles.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

namespace {

// The heading of a transform's forward on the ground plane, degrees.
float headingOf(const Transform& t) {
    const glm::vec3 f = t.forward();
    if (f.x * f.x + f.z * f.z < 1e-8f) return 0;
    return glm::degrees(std::atan2(f.x, f.z));
}

// Share of the remaining gap to close in dt, independent of the frame rate: two steps of dt leave
// as much as one of 2 dt. Rate 6 at dt 1/60 gives 1 - exp(-0.1), about 0.095.
float rateStep(float rate, float dt) {
    return rate <= 0 ? 1 : 1 - std::exp(-rate * dt);
}

}  // namespace

void VehicleCameraRig::ResetToDefaultView() {
    currentView = defaultView;
    yaw_ = pitch_ = 0;
    lookBack_ = false;
}

void VehicleCameraRig::NextView() {
    if (views.empty()) return;
    currentView = (currentView + 1) % static_cast<int>(views.size());
    yaw_ = pitch_ = 0;
}

const VehicleCameraRig::View& VehicleCameraRig::view() const {
    static const View fallback{};
    if (focus_) return *focus_;
    if (views.empty()) return fallback;
    return views[std::clamp(currentView, 0, static_cast<int>(views.size()) - 1)];
}

void VehicleCameraRig::snap() {
    placed_ = false;
    // With no object to follow, place() returns before setting placed_, so the jump waits for a
    // late frame that has one.
    place(0, true);
}

void VehicleCameraRig::setFocus(const View& v, GameObject& frame) {
    focus_ = v;
    focusFrame_ = &frame;
    yaw_ = pitch_ = 0;
    placed_ = false;
}

void VehicleCameraRig::clearFocus() {
    if (!focus_) return;
    focus_.reset();
    focusFrame_ = nullptr;
    yaw_ = pitch_ = 0;
    placed_ = false;
}

void VehicleCameraRig::turn(float yawDegrees, float pitchDegrees) {
    if (lookBack_ || !std::isfinite(yawDegrees) || !std::isfinite(pitchDegrees)) return;
    if (yawDegrees == 0 && pitchDegrees == 0) return;
    // Wrapped so that easing back takes the short way: 170 plus 20 is kept as -170.
    yaw_ = angles::deltaAngle(0, yaw_ + yawDegrees);
    pitch_ = std::clamp(pitch_ + pitchDegrees, minPitch, maxPitch);
    idle_ = 0;
}

void VehicleCameraRig::setLookBack(bool on) {
    if (on == lookBack_) return;
    lookBack_ = on;
    if (on) {
        yaw_ = 180;
        pitch_ = 0;
    } else {
        // Let go, the view swings back at once.
        idle_ = returnDelay;
    }
}

void VehicleCameraRig::onStart() {
    currentView = defaultView;
    snap();
}

void VehicleCameraRig::onLateFrame() {
    const float dt = engine().time().deltaTime;
    easeBack(dt);
    place(dt, !placed_);
}

void VehicleCameraRig::easeBack(float dt) {
    idle_ += dt;
    if (lookBack_ || idle_ < returnDelay) return;
    const float k = rateStep(returnRate, dt);
    yaw_ -= yaw_ * k;
    pitch_ -= pitch_ * k;
    // Exponential easing never quite arrives, so the last hundredth of a degree is dropped.
    if (std::abs(yaw_) < 0.01f) yaw_ = 0;
    if (std::abs(pitch_) < 0.01f) pitch_ = 0;
}

void VehicleCameraRig::place(float dt, bool snapNow) {
    if (focus_ && !focusFrame_) clearFocus();
    GameObject* frame = focus_ ? focusFrame_.get() : target.get();
    if (!frame) return;
    const Transform& ft = frame->transform();
    if (snapNow) {
        heading_ = headingOf(ft);
        followed_ = ft.position();
    } else {
        heading_ += angles::deltaAngle(heading_, headingOf(ft)) * rateStep(followRate, dt);
        followed_ += (ft.position() - followed_) * rateStep(positionRate, dt);
    }
    placed_ = true;

    const View& v = view();
    const glm::quat around = angles::angleAxis(heading_ + yaw_, angles::kUp);
    const glm::quat tilt = angles::angleAxis(pitch_, angles::kRight);
    glm::vec3 eye, look;
    if (v.turnsAtEye) {
        // Only the heading moves the eye here; the player's turn bends the gaze alone.
        const glm::quat level = angles::angleAxis(heading_, angles::kUp);
        eye = followed_ + level * v.offset;
        look = eye + around * (tilt * (v.lookAt - v.offset));
        freeEye_ = eye;
        pulledIn_ = false;
    } else {
        const glm::vec3 pivot(0, pivotHeight, 0);
        // Pitch swings the arm about the pivot, then yaw turns it about the vertical through the
        // followed point. With offset y 4 and pivotHeight 2.5 the untilted arm ends 1.5 above the
        // pivot.
        freeEye_ = followed_ + around * (pivot + tilt * (v.offset - pivot));
        look = followed_ + around * (pivot + tilt * (v.lookAt - pivot));
        eye = keepClear(followed_ + pivot, freeEye_);
    }
    glm::vec3 dir = look - eye;
    // Eye and look point can coincide, and normalizing a zero vector would give NaN.
    if (glm::length(dir) < 1e-4f) dir = around * angles::kForward;
    transform().setPositionAndRotation(eye, angles::lookRotation(glm::normalize(dir)));
    if (auto* cam = gameObject().getComponent<Camera>()) cam->fieldOfView = v.fieldOfView;
}

glm::vec3 VehicleCameraRig::keepClear(const glm::vec3& from, const glm::vec3& eye) {
    pulledIn_ = false;
    if (obstacleLayers == 0) return eye;
    auto* physics = engine().find<PhysicsWorld>();
    const glm::vec3 d = eye - from;
    const float length = glm::length(d);
    if (!physics || length < 1e-3f) return eye;
    RaycastHit hit;
    if (!physics->sphereCast(from, clearance, d, hit, length, obstacleLayers, QueryTriggers::Collide, false))
        return eye;
    pulledIn_ = true;
    // The hit distance becomes a share of d, which is not unit length: a hit at 6 on a path of 12
    // leaves the eye halfway.
    return from + d * (std::max(hit.distance, 0.0f) / length);
}

}  // namespace platform
