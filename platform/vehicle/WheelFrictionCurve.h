#pragma once

namespace platform {

// Grip a tyre can give as a function of how fast its contact patch slides over the ground (m/s).
// Up to extremumSlip the tyre holds with extremumValue; beyond asymptoteSlip it slides with
// asymptoteValue; in between the grip falls linearly. The result is a friction coefficient scale:
// the contact force is limited to (value x stiffness x friction slip x load).
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.75f;
    // Scales the whole curve; the vehicle sets it from the ground every physics step.
    float stiffness = 1.0f;

    float evaluate(float slip) const;
};

}  // namespace platform
