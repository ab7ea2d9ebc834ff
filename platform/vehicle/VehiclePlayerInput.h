#pragma once

#include <functional>

#include "platform/core/Object.h"
#include "platform/vehicle/PedalControl.h"
#include "platform/vehicle/SteeringWheel.h"
#include "platform/vehicle/VehicleControls.h"

namespace platform {

// Turns the player's controls into VehicleControls: the on-screen pedals, then one steering source
// (tilt when useAccelerometerForSteer, else the on-screen wheel when steeringWheelControl, else the
// arrow buttons), then whatever the desktop keyboard or gamepad adds; the same for the crane: its
// on-screen sticks and sliders, then the keys and pad.
struct VehiclePlayerInput {
    Ref<PedalControl> gasPedal;
    Ref<PedalControl> brakePedal;
    Ref<PedalControl> leftArrow;
    Ref<PedalControl> rightArrow;
    Ref<SteeringWheel> steeringWheel;
    Ref<PedalControl> handbrakeButton;
    // Device tilt to the right, -1..1 at tiltRange; none on the desktop.
    std::function<float()> tilt;
    // The crane's on-screen sticks and sliders; set by the crane on the vehicle.
    std::function<void(CraneControls&)> craneScreen;
    // Desktop keys and gamepad; may raise any field of the controls, and a crane axis it sets
    // wins over the screen's.
    std::function<void(VehicleControls&)> keyboard;
    // The player's taps on the drivetrain's switches (the HUD's buttons, their keys and pad
    // buttons) since the last step; the controller takes them at the next one, whoever drives.
    // Two taps before it cancel out, as two presses of the button would.
    DrivetrainTaps taps;
    void tap(bool DrivetrainTaps::*which) { taps.*which = !(taps.*which); }

    // Steering when the arrows and the tilt are the source moves at this rate (per second) and
    // springs back at returnRate, like a driver's hands.
    float arrowSteerRate = 2.0f;
    float arrowReturnRate = 3.0f;

    // `steer` is the steering of the previous step: the arrows turn it gradually.
    VehicleControls read(float dt, float steer, bool steeringWheelControl,
                         bool useAccelerometerForSteer) const;
    // The crane's part alone: the crane reads it every frame, more often than the physics step.
    CraneControls readCrane() const;
};

}  // namespace platform
