/*
 * Turns slip speed into a grip scale by a flat, falling, then flat curve.
 */
#include "platform/vehicle/WheelFrictionCurve.h"

#include <algorithm>
#include <cmath>

namespace platform {

float WheelFrictionCurve::evaluate(float slip) const {
    const float s = std::fabs(slip);
    float value;
    if (s <= extremumSlip || asymptoteSlip <= extremumSlip)
        value = s <= extremumSlip ? extremumValue : asymptoteValue;
    else if (s >= asymptoteSlip)
        value = asymptoteValue;
    else {
        // With the default curve, slip 1.2 gives t = 0.5 and so 0.875 before stiffness.
        const float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        value = extremumValue + (asymptoteValue - extremumValue) * t;
    }
    return std::max(0.0f, value * stiffness);
}

}  // namespace platform
