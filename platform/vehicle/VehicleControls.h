#pragma once

namespace platform {

// What a driver asks of a vehicle in one step. The player's input, the autopilot, the scenario
// runner and the benchmarks all fill this one struct; the controller reads nothing else.
struct VehicleControls {
    float throttle = 0;  // 0..1, drives in the selected direction (forward or reverse)
    float brake = 0;     // 0..1, share of the brake torque
    float steer = 0;     // -1 full left .. 1 full right
    bool handbrake = false;
    // Manual gearbox only: +1 asks for the next gear up, -1 for the next down; taken once.
    int shift = 0;
};

}  // namespace platform
