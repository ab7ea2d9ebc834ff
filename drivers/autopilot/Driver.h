#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace platform {
class VehicleController;
}

namespace loghaul::content {

class GameProbe;

// How hard the driver may go.
struct DriveLimits {
    float cruise = 48;          // km/h on the straight
    float lateralAccel = 2.2f;  // m/s^2 allowed in bends
    float brakeDecel = 1.6f;    // m/s^2 planned when slowing for a bend or a stop
    float minSpeed = 9;         // km/h: bends are never taken slower
    float maxBrake = 1;         // the brake pedal's travel used while moving (a load slides off)
    float approachLength = 0;   // metres before the end of the path driven no faster than
    float approachCruise = 0;   // this (km/h), when both are set
};

// Drives the truck along a path through its one controls struct (throttle, brake, steer, and taps
// on the gear selector and low gear), as a player on the pedals and the wheel would, and shifts
// into reverse and back to get unstuck. Steering by pure pursuit of a point ahead on the path; speed from
// the bends ahead and the room left to brake.
class Driver {
  public:
    enum class Status { Driving, Arrived, Stuck };

    explicit Driver(GameProbe& probe) : probe_(probe) {}

    DriveLimits limits;

    // A new path (world points). With `stopAtEnd` the truck comes to rest at its last point;
    // otherwise it runs through it and keeps steering toward it.
    void follow(std::vector<glm::vec3> path, bool stopAtEnd);
    void clear() { path_.clear(); }
    bool hasPath() const { return !path_.empty(); }
    const std::vector<glm::vec3>& path() const { return path_; }
    // Metres left along the path from the truck, and how far the truck is from the path.
    float remaining() const { return remaining_; }
    float offPath() const { return offPath_; }
    float targetSpeed() const { return targetSpeed_; }
    int recoveries() const { return recoveries_; }
    std::string activity() const;

    // Writes this frame's controls; call once before each frame.
    Status update(float dt);
    // Holds the truck at rest (brake on, no throttle).
    void hold();

    // The point of the car that the path is followed with: midway between the rear axles.
    glm::vec3 rearAxle() const;

  private:
    enum class Recovery { None, Stopping, ToReverse, Reversing, StoppingAgain, ToDrive };

    platform::VehicleController& car() const;
    void findWheelbase();
    void resample(std::vector<glm::vec3> path);
    size_t closest(const glm::vec3& p);
    glm::vec3 pointAhead(size_t from, const glm::vec3& p, float distance) const;
    float speedFor(size_t from) const;
    void setControls(float throttle, float brake, float steer);
    void speedControl(float targetKmh);
    Status recover(float dt);

    GameProbe& probe_;
    std::vector<glm::vec3> path_;
    std::vector<float> along_;     // metres from the path's start to each point
    std::vector<float> maxSpeed_;  // km/h each point allows
    bool stopAtEnd_ = false;
    size_t index_ = 0;
    float remaining_ = 0;
    float offPath_ = 0;
    float targetSpeed_ = 0;
    float wheelbase_ = 0;
    float rearZ_ = 0;
    float lastSteer_ = 0;
    float wantedThrottle_ = 0;
    float traction_ = 1;  // the throttle the wheels' grip allows just now
    float stuckTime_ = 0;
    Recovery recovery_ = Recovery::None;
    float recoveryTime_ = 0;
    glm::vec3 recoveryStart_{0};
    int recoveries_ = 0;
    // Low gear, put in once stuck, out again once well clear.
    bool assisted_ = false;
    glm::vec3 assistedAt_{0};
};

}  // namespace loghaul::content
