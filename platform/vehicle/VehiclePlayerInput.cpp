/*
 * Merges on-screen controls, tilt and a keyboard or gamepad hook into one clamped set of driving
 * and crane values. Both reads let the screen write first and the hook second, then clamp, so hook
 * values may go out of range. Gradual arrow steering works because the caller passes the last
 * steer back in.
 */
#include "platform/vehicle/VehiclePlayerInput.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
float moveTowards(float from, float to, float maxStep) {
    if (std::fabs(to - from) <= maxStep) return to;
    return from + (to > from ? maxStep : -maxStep);
}

void clampCrane(CraneControls& c) {
    for (float* a : {&c.turn, &c.boom1, &c.boom2, &c.grappleTurn, &c.grapple})
        *a = std::clamp(*a, -1.0f, 1.0f);
}
}  // namespace

VehicleControls VehiclePlayerInput::read(float dt, float steer, bool steeringWheelControl,
                                         bool useAccelerometerForSteer) const {
    VehicleControls c;
    if (gasPedal) c.throttle = gasPedal->input;
    if (brakePedal) c.brake = brakePedal->input;
    if (handbrakeButton) c.handbrake = handbrakeButton->pressing;

    if (useAccelerometerForSteer && tilt) {
        c.steer = tilt();
    } else if (steeringWheelControl && steeringWheel) {
        c.steer = steeringWheel->value();
    } else {
        float target = 0;
        if (leftArrow) target -= leftArrow->input;
        if (rightArrow) target += rightArrow->input;
        // Letting go or steering the other way uses the return rate: from steer 0.5 with only the
        // left arrow fully pressed, dt 0.02 gives a step of 3 x 0.02 = 0.06, so 0.44.
        const float rate = target == 0 || (target * steer < 0) ? arrowReturnRate : arrowSteerRate;
        c.steer = moveTowards(steer, target, rate * dt);
    }

    if (craneScreen) craneScreen(c.crane);

    if (keyboard) {
        // The hook works on a copy, so a steer it leaves alone compares equal below and the
        // screen's steering stands.
        VehicleControls k = c;
        keyboard(k);
        c.throttle = std::max(c.throttle, k.throttle);
        c.brake = std::max(c.brake, k.brake);
        c.handbrake = c.handbrake || k.handbrake;
        if (k.steer != c.steer) c.steer = k.steer;
        c.shift = k.shift;
        c.crane = k.crane;
    }
    clampCrane(c.crane);
    c.throttle = std::clamp(c.throttle, 0.0f, 1.0f);
    c.brake = std::clamp(c.brake, 0.0f, 1.0f);
    c.steer = std::clamp(c.steer, -1.0f, 1.0f);
    return c;
}

CraneControls VehiclePlayerInput::readCrane() const {
    VehicleControls c;
    if (craneScreen) craneScreen(c.crane);
    if (keyboard) keyboard(c);
    clampCrane(c.crane);
    return c.crane;
}

}  // namespace platform
