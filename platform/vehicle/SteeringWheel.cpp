/*
 * Turns pointer drags into an angle within the lock, eases it back on unscaled time once let go,
 * and updates the object's rotation after each step.
 */
#include "platform/vehicle/SteeringWheel.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/math/Angles.h"

namespace platform {

void SteeringWheel::drag(float degrees) {
    angle = std::clamp(angle + degrees, -maximumAngle, maximumAngle);
    applyRotation();
}

float SteeringWheel::value() const {
    // No lock means no steering, and no division by zero.
    if (maximumAngle <= 0) return 0;
    return std::clamp(angle / maximumAngle, -1.0f, 1.0f);
}

void SteeringWheel::centre() {
    pressing = false;
    angle = 0;
    applyRotation();
}

void SteeringWheel::onFrame() {
    if (pressing || angle == 0) return;
    const float step = returnSpeed * engine().time().unscaledDeltaTime;
    // Stops at zero instead of swinging past: 540 degrees per second over 0.02 s is 10.8, so 5
    // becomes 0.
    angle = angle > 0 ? std::max(0.0f, angle - step) : std::min(0.0f, angle + step);
    applyRotation();
}

void SteeringWheel::applyRotation() {
    // Screen space: clockwise is a negative turn about the axis out of the screen.
    transform().setLocalRotation(angles::angleAxis(-angle, angles::kForward));
}

}  // namespace platform
