/*
 * Drives a vehicle at full throttle over flat ground for 3000 frames and checks both the speed it
 * settles at and the highest one on the way.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "VehicleTestWorld.h"

using namespace platform;

namespace {

TEST(VehicleDrivingTest, FullThrottleOnFlatGroundReachesTheTopSpeedAndNoMore) {
    VehicleTestWorld w;
    w.makeFlat();
    VehicleController& truck = w.spawn();
    truck.controls.throttle = 1;
    float highest = 0;
    for (int i = 0; i < 60 * 50; ++i) {
        w.engine.runFrame(VehicleTestWorld::kStep);
        highest = std::max(highest, truck.speed);
    }
    printf("speed %.2f highest %.2f gear %d pos %.1f %.1f %.1f grounded %d\n", truck.speed, highest,
           truck.currentGear, w.position().x, w.position().y, w.position().z, truck.groundedWheels());
    // Two limits are needed: with a maxspeed of 30 the final speed may lie between 28.5 and 31.5,
    // but no frame may exceed 30.5, which a check of the last value alone would miss.
    EXPECT_NEAR(truck.speed, truck.maxspeed, 1.5f);
    EXPECT_LE(highest, truck.maxspeed + 0.5f);
}

}  // namespace
