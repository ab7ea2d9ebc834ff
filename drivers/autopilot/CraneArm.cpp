/*
 * Turns world-space goals into stick deflections for the truck's crane, one frame at a time. Poses
 * come from two-boom geometry worked out in a vertical plane through the first boom's pivot; joint
 * read-backs are then compared with them, and each axis gets 1, -1 or 0. Nothing here moves a
 * joint directly, so a caller repeats a call every frame until it returns true. The base has to be
 * turned toward a target separately, since the booms only work in the plane it faces.
 */
#include "drivers/autopilot/CraneArm.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "content/TruckBuilder.h"
#include "equipment/GrappleGrip.h"
#include "equipment/Manipulator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/math/Angles.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul::content {

namespace {

// The true pitch of a joint from its read-back: a mirrored reading stands for a pitch past 90,
// one above 180 for a negative one. In (-180, 180].
float truePitch(const glm::vec3& e) {
    const bool mirrored = std::abs(platform::angles::deltaAngle(0, e.y)) >= 90;
    // Pitch 80 read with yaw 180 gives 100; pitch 330 with yaw 0 gives -30.
    const float p = mirrored ? 180 - e.x : e.x;
    return platform::angles::deltaAngle(0, p);
}

// How the grapple hangs below the rotator's pivot to the middle of its jaws.
constexpr float kHang = 0.6f + 0.7f * CraneBuilder::kJawLength;
// The booms' travel as the crane's sliders allow it.
constexpr float kBoom1Min = -39.7f, kBoom1Max = 30;
constexpr float kBoom2Min = -60, kBoom2Max = 180;

}  // namespace

CraneArm::CraneArm(platform::Engine& engine, Manipulator& crane) : engine_(engine), crane_(crane) {}

glm::vec3 CraneArm::pillar() const {
    return crane_.rotTransform->transform().position();
}

float CraneArm::baseYawToward(const glm::vec3& world) const {
    // The reach points along the base's back (-forward); the base turns about its parent's up.
    const platform::Transform& parent = *crane_.rotTransform->transform().parent();
    // Taken in the parent's space, so the truck's own heading and tilt drop out. There (0, 0, -1)
    // gives yaw 0, (-1, 0, 0) gives 90, and (1, 0, 0) gives -90, wrapped to 270.
    const glm::vec3 d = parent.inverseTransformDirection(world - pillar());
    float yaw = glm::degrees(std::atan2(-d.x, -d.z));
    if (yaw < 0) yaw += 360;
    return yaw;
}

// Callers write through the returned reference without checking for a car: with none, the writes
// land in unused_ and the error is logged once.
platform::CraneControls& CraneArm::controls() {
    if (!crane_.car) {
        if (!warnedCar_) platform::Log::error("CraneArm: the crane has no car whose controls work it");
        warnedCar_ = true;
        return unused_;
    }
    // In the driver's seat, as for the pedals: the player's controls no longer reach the crane.
    platform::VehicleController& vc = *crane_.car;
    vc.playerDriven = false;
    return vc.controls.crane;
}

bool CraneArm::turnBase(float yaw) {
    const float now = crane_.rotTransform->transform().localEulerAngles().y;
    // The shorter way round: from 350 to 10 is +20, not -340.
    const float d = platform::angles::deltaAngle(now, yaw);
    if (std::abs(d) < 0.7f) {
        controls().turn = 0;
        return true;
    }
    controls().turn = d > 0 ? 1.0f : -1.0f;
    return false;
}

bool CraneArm::alignGrapple(const glm::vec3& along) {
    const glm::vec3 r = crane_.unit3->transform().right();
    glm::vec2 side(r.x, r.z), want(along.x, along.z);
    if (glm::length(side) < 1e-3f || glm::length(want) < 1e-3f) return true;
    side = glm::normalize(side);
    want = glm::normalize(want);
    // Either way round closes the jaws across it: the nearer one.
    float d = glm::degrees(std::atan2(side.x * want.y - side.y * want.x, glm::dot(side, want)));
    // The jaws are symmetric, so 120 degrees one way becomes 60 the other.
    if (d > 90) d -= 180;
    if (d < -90) d += 180;
    if (std::abs(d) < 1.5f) {
        controls().grappleTurn = 0;
        return true;
    }
    // A positive stick turns the rotator's yaw up, which turns its right toward -d here.
    controls().grappleTurn = d > 0 ? -1.0f : 1.0f;
    return false;
}

bool CraneArm::turnHeldToward(const glm::vec3& direction) {
    platform::GameObject* log = held();
    if (!log) return true;
    const glm::vec3 o = log->transform().position() - grapple();
    // Unlike alignGrapple(), no folding by 180 here: the log's middle must end up on the asked
    // side of the grapple, not just on its line.
    glm::vec2 off(o.x, o.z), want(direction.x, direction.z);
    // Held at its middle: only its line matters.
    if (glm::length(off) < 0.15f) return alignGrapple(direction);
    off = glm::normalize(off);
    want = glm::normalize(want);
    const float d = glm::degrees(std::atan2(off.x * want.y - off.y * want.x, glm::dot(off, want)));
    if (std::abs(d) < 1.5f) {
        controls().grappleTurn = 0;
        return true;
    }
    controls().grappleTurn = d > 0 ? -1.0f : 1.0f;
    return false;
}

// Uses the base's present heading, so any sideways distance of the target from that plane is
// ignored; aim with turnBase() as well.
CraneArm::Pose CraneArm::solve(const glm::vec3& target) const {
    return solveAlong(target, -crane_.rotTransform->transform().forward());
}

bool CraneArm::reachableAimed(const glm::vec3& target) const {
    return solveAlong(target, target - crane_.unit1->transform().position()).reachable;
}

bool CraneArm::reachBand(float height, float& nearest, float& farthest) const {
    glm::vec3 p = crane_.unit1->transform().position();
    p.y = height;
    bool any = false;
    // Reach depends only on distance and height, so one world direction stands for all. It is
    // sampled every 5 cm, and the outputs stay untouched when no sample is reachable.
    for (float r = 0.5f; r <= 9; r += 0.05f) {
        if (!solveAlong(p + glm::vec3(r, 0, 0), {1, 0, 0}).reachable) continue;
        if (!any) nearest = r;
        farthest = r;
        any = true;
    }
    return any;
}

CraneArm::Pose CraneArm::solveAlong(const glm::vec3& target, glm::vec3 out) const {
    const platform::Transform& b1 = crane_.unit1->transform();
    const platform::Transform& b2 = crane_.unit2->transform();
    const platform::Transform& rot = crane_.unit3->transform();
    const glm::vec3 pivot = b1.position();
    // Measured between the joints' present positions; the booms are rigid, so the pose does not
    // matter.
    const float l1 = glm::distance(b1.position(), b2.position());
    const float l2 = glm::distance(b2.position(), rot.position());
    out.y = 0;
    if (glm::length(out) < 1e-4f) return {};
    out = glm::normalize(out);
    const glm::vec3 wrist = target + glm::vec3(0, kHang, 0);
    const float r = glm::dot(wrist - pivot, out), h = wrist.y - pivot.y;
    const float d = std::sqrt(r * r + h * h);
    const float c = (l1 * l1 + d * d - l2 * l2) / (2 * l1 * d);
    // The wrist is too far or too near for the two lengths to form a triangle: with booms of 3 and
    // 4 and d = 8, c is about 1.19.
    if (c < -1 || c > 1) return {};
    // Adding the angle picks the solution with the elbow above the line to the wrist.
    const float t1 = std::atan2(h, r) + std::acos(c);
    const glm::vec2 elbow = l1 * glm::vec2(std::cos(t1), std::sin(t1));
    const float t2 = std::atan2(h - elbow.y, r - elbow.x);
    // Boom 1 reads 0 when upright, and boom 2 is relative to boom 1. Lengths 3 and 4 with r = 5, h
    // = 0 give c = 0.6, t1 = 53.1 and t2 = -36.9, so p1 = -36.9 and p2 = 0, within the travel.
    const float p1 = glm::degrees(t1) - 90, p2 = glm::degrees(t2) - p1;
    return {p1, p2, p1 >= kBoom1Min && p1 <= kBoom1Max && p2 >= kBoom2Min && p2 <= kBoom2Max};
}

bool CraneArm::servo(platform::GameObject& joint, float& control, float target, float tolerance) {
    const float p = truePitch(joint.transform().localEulerAngles());
    if (std::abs(p - target) < tolerance) {
        control = 0;
        return true;
    }
    // Near the goal a part deflection would do, but the crane only reads the sign.
    control = p < target ? 1.0f : -1.0f;
    return false;
}

bool CraneArm::moveGrappleTo(const glm::vec3& target) {
    const Pose pose = solve(target);
    if (!pose.reachable) {
        // This also clears a base or rotator turn set earlier in the same frame.
        letGoAll();
        return false;
    }
    // Kept in two variables so that both booms move together; a direct && would hold the second
    // until the first arrived.
    const bool a = servo(*crane_.unit1, controls().boom1, pose.boom1, 0.8f);
    const bool b = servo(*crane_.unit2, controls().boom2, pose.boom2, 0.8f);
    return a && b;
}

bool CraneArm::closeGrapple() {
    controls().grapple = -1;
    return held() != nullptr;
}

// True means no log is held, not that the jaws are wide open; keep calling for longer to open them
// fully.
bool CraneArm::openGrapple() {
    controls().grapple = 1;
    return held() == nullptr;
}

void CraneArm::letGoAll() {
    // The axes go to rest, but the car stays out of the player's hands, as controls() clears
    // playerDriven.
    controls() = {};
}

glm::vec3 CraneArm::grapple() const {
    return crane_.unit3->transform().position() - glm::vec3(0, kHang, 0);
}

float CraneArm::highestReachable(const glm::vec3& at, float lowest, float highest) const {
    // Tried at the base's present heading. From 2.6 down to 2.0 it tests 2.6, 2.35 and 2.1; a
    // result equal to `lowest` may therefore be unreachable.
    for (float y = highest; y >= lowest; y -= 0.25f)
        if (reachable({at.x, y, at.z})) return y;
    return lowest;
}

float CraneArm::boomPitch(int boom) const {
    return truePitch((boom == 1 ? crane_.unit1 : crane_.unit2)->transform().localEulerAngles());
}

platform::GameObject* CraneArm::held() const {
    GrappleGrip* g = crane_.grip.get();
    platform::Rigidbody* body = g ? g->held() : nullptr;
    return body ? &body->gameObject() : nullptr;
}

}  // namespace loghaul::content
