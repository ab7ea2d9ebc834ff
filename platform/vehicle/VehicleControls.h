#pragma once

#include <type_traits>

namespace platform {

// What the driver asks of a timber crane on the vehicle, each an axis in [-1, 1]; only the sign of
// each counts, the crane keeps its own speeds. 0 leaves that joint still.
struct CraneControls {
    float turn = 0;         // slewing base: + turns its yaw up
    float boom1 = 0;        // + raises the first boom toward its upper limit
    float boom2 = 0;        // + swings the second boom up and over
    float grappleTurn = 0;  // rotator: + turns its yaw up
    float grapple = 0;      // + opens the jaws, - closes them

    bool operator==(const CraneControls&) const = default;
};

// Taps on the drivetrain's switches, as the HUD's buttons make them. Each is taken once, by the
// next physics step, which clears them; a driver taps only a switch it can reach (the game's
// button for it shows), as a press of the button would need.
struct DrivetrainTaps {
    bool gearSelector = false;  // from drive to reverse, or back
    bool lowGear = false;       // low gear in, or out
    bool diffLock = false;      // the differential lock on, or off

    bool any() const { return gearSelector || lowGear || diffLock; }
    bool operator==(const DrivetrainTaps&) const = default;
};

// What a driver asks of a vehicle in one step. The player's input, the autopilot, the scenario
// runner and the benchmarks all fill this one struct; the controller reads nothing else. Plain
// data, copied whole: a step's controls can be stored and given back as they were.
struct VehicleControls {
    float throttle = 0;  // 0..1, drives in the selected direction (forward or reverse)
    float brake = 0;     // 0..1, share of the brake torque
    float steer = 0;     // -1 full left .. 1 full right
    bool handbrake = false;
    // Manual gearbox only: +1 asks for the next gear up, -1 for the next down; taken once.
    int shift = 0;
    // Read by the crane on the vehicle, if it has one, every frame.
    CraneControls crane;
    DrivetrainTaps taps;

    bool operator==(const VehicleControls&) const = default;
};

static_assert(std::is_trivially_copyable_v<VehicleControls> && std::is_standard_layout_v<VehicleControls>);

}  // namespace platform
