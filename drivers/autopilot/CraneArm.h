#pragma once

#include <glm/vec3.hpp>

#include "platform/vehicle/VehicleControls.h"

namespace platform {
class Engine;
class GameObject;
}  // namespace platform

namespace loghaul {
class Manipulator;
}  // namespace loghaul

namespace loghaul::content {

// The crane as an operator works it, through the truck's crane controls (the axes the player's sticks,
// sliders and keys fill), toward poses worked out from the crane's own geometry. Each call is one
// frame of moving the controls; each returns true once its pose is reached.
class CraneArm {
  public:
    CraneArm(platform::Engine& engine, Manipulator& crane);

    Manipulator& crane() const { return crane_; }

    // The pivot the crane slews about (the pillar's top), in world space.
    glm::vec3 pillar() const;
    // Base yaw (local, degrees) that points the reach at a world point.
    float baseYawToward(const glm::vec3& world) const;
    // Turns the base with its stick toward a yaw; true when there.
    bool turnBase(float yawDegrees);
    // Turns the rotator with its stick until the grapple's jaws close across a horizontal
    // direction (the grapple's sideways axis along it); true when there.
    bool alignGrapple(const glm::vec3& along);
    // Turns the rotator until the held log's middle lies from the grapple toward `direction`
    // (horizontal); true when there or when nothing is held.
    bool turnHeldToward(const glm::vec3& direction);
    // Boom pitches that put the grapple's middle at a world point, in the base's vertical plane.
    struct Pose {
        float boom1 = 0, boom2 = 0;
        bool reachable = false;
    };
    Pose solve(const glm::vec3& target) const;
    bool reachable(const glm::vec3& target) const { return solve(target).reachable; }
    // Whether the grapple reaches a world point once the base is turned toward it.
    bool reachableAimed(const glm::vec3& target) const;
    // The horizontal distances from the pillar the grapple reaches at a world height (the
    // nearest and the farthest); false when it reaches none there.
    bool reachBand(float height, float& nearest, float& farthest) const;
    // The middle of the grapple's jaws, where solve() puts its target.
    glm::vec3 grapple() const;
    // The highest height from `highest` down to `lowest` at which the grapple reaches above `at`.
    float highestReachable(const glm::vec3& at, float lowest, float highest) const;
    // Works the booms toward the pose for `target`; true when there, false while on the
    // way and when it is out of reach (see reachable()).
    bool moveGrappleTo(const glm::vec3& target);
    // Holds the grapple closing / opening; true once the grip holds a log / has let go.
    bool closeGrapple();
    bool openGrapple();
    // Lets go of every crane control.
    void letGoAll();
    platform::GameObject* held() const;
    // A boom's pitch (1 or 2), degrees, as solve() gives it.
    float boomPitch(int boom) const;

  private:
    Pose solveAlong(const glm::vec3& target, glm::vec3 out) const;
    bool servo(platform::GameObject& joint, float& control, float target, float tolerance);
    platform::CraneControls& controls();

    platform::Engine& engine_;
    Manipulator& crane_;
    platform::CraneControls unused_;
    bool warnedCar_ = false;
};

}  // namespace loghaul::content
