#pragma once

namespace platform {

// What the driver asks of a timber crane on the vehicle, each an axis in [-1, 1]; only the sign of
// each counts, the crane keeps its own speeds. 0 leaves that joint still.
struct CraneControls {
    float turn = 0;         // slewing base: + turns its yaw up
    float boom1 = 0;        // + raises the first boom toward its upper limit
    float boom2 = 0;        // + swings the second boom up and over
    float grappleTurn = 0;  // rotator: + turns its yaw up
    float grapple = 0;      // + opens the jaws, - closes them
};

// What a driver asks of a vehicle in one step. The player's input, the autopilot, the scenario
// runner and the benchmarks all fill this one struct; the controller reads nothing else.
struct VehicleControls {
    float throttle = 0;  // 0..1, drives in the selected direction (forward or reverse)
    float brake = 0;     // 0..1, share of the brake torque
    float steer = 0;     // -1 full left .. 1 full right
    bool handbrake = false;
    // Manual gearbox only: +1 asks for the next gear up, -1 for the next down; taken once.
    int shift = 0;
    // Read by the crane on the vehicle, if it has one, every frame.
    CraneControls crane;
};

}  // namespace platform
