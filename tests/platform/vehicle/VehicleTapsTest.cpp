#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/vehicle/VehicleTestWorld.h"

using namespace platform;

namespace {

constexpr float kStep = VehicleTestWorld::kStep;

}  // namespace

// Drivetrain taps reach the game's switches once, at the next step, whoever drives: the player's
// (two before a step cancel out), and a driver's left in the controls while the player drives.
TEST(VehicleTaps, TakenOnceByTheNextStepFromThePlayerOrADriver) {
    VehicleTestWorld w;
    w.makeFlat();
    VehicleController& truck = w.spawn();
    std::vector<DrivetrainTaps> taken;
    truck.drivetrain = [&](const VehicleControls& c) { taken.push_back(c.taps); };
    const DrivetrainTaps low{false, true, false};

    struct Case {
        const char* what;
        bool playerDriven, canControl;
        int playerTaps;  // taps of the low-gear button
        bool driverTap;  // low gear asked in the controls
        bool reachesSwitch;
    } cases[] = {
        {"a player's tap", true, true, 1, false, true},
        {"a player's tap, the car out of control", true, false, 1, false, true},
        {"a player's tap while a driver drives", false, true, 1, false, true},
        {"two taps before a step", true, true, 2, false, false},
        {"a driver's tap while the player drives", true, true, 0, true, true},
    };
    for (const Case& c : cases) {
        taken.clear();
        truck.playerDriven = c.playerDriven;
        truck.canControl = c.canControl;
        for (int i = 0; i < c.playerTaps; ++i) truck.playerInput.tap(&DrivetrainTaps::lowGear);
        if (c.driverTap) truck.controls.taps.lowGear = true;
        w.engine.runFrame(kStep);
        EXPECT_EQ(truck.lastStep.taps, c.reachesSwitch ? low : DrivetrainTaps{}) << c.what;
        ASSERT_EQ(taken.size(), c.reachesSwitch ? 1u : 0u) << c.what;
        if (c.reachesSwitch) {
            EXPECT_EQ(taken[0], low) << c.what;
        }
        w.run(0.1f);
        EXPECT_EQ(taken.size(), c.reachesSwitch ? 1u : 0u) << c.what << ": taken once";
        EXPECT_EQ(truck.controls.taps, DrivetrainTaps{}) << c.what;
    }
}
