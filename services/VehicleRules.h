#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class VehicleController;
struct Wheel;
}  // namespace platform

namespace loghaul {

// The game's rules inside the car's vehicle controller: tyre grip from the upgrade, rain and mud;
// the mud sprays and the mud sound; the overturned car set upright at the nearest checkpoint with
// the winch let go. Sits on the car beside (or above) its controller.
class VehicleRules : public platform::Component {
  public:
    static constexpr float kRainStiffness = 0.5f;
    static constexpr float kMudFastStiffness = 0.33f;
    static constexpr float kMudSlowStiffness = 0.2f;
    static constexpr float kMudFastSpeed = 15;   // km/h, above which mud grips a little better
    static constexpr float kSprayMaxSpeed = 40;  // km/h, from which the sprays are off
    static constexpr float kThrottleOn = 0.05f;
    static constexpr float kOverturnAngle = 60;
    static constexpr float kOverturnMaxSpeed = 5;
    static constexpr float kOverturnDelay = 6;

    // The controller the rules hook into; the one on this object or below when not set.
    platform::Ref<platform::VehicleController> controller;

    // The grip of one grounded wheel, given its ground stiffness (both curves).
    void WheelGrip(platform::Wheel& wheel);
    // The mud sprays (exhaust entries 1 and up) and the mud sound, each frame while the engine runs.
    void MudSpray(platform::VehicleController& car);
    // Where an overturned car is put back: the nearest route checkpoint (the first of equally near
    // ones), or just above where it lies when there is none.
    glm::vec3 ResetPosition(platform::VehicleController& car) const;
    void OnOverturnReset(platform::VehicleController& car);

    void onEnable() override;
    void onDisable() override;

  private:
    platform::Ref<platform::VehicleController> hooked_;
};

}  // namespace loghaul
