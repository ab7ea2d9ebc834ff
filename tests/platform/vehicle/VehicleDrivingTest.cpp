/*
 * Holds the truck's controls over simulated time and measures how it drives on flat ground, up a
 * ramp or into a wall. Spawning leaves the truck settled, its engine running and the player's
 * input off, so a test sets limits and controls and then steps the world. Where a peak or a moment
 * matters it steps frame by frame or uses runUntil, and otherwise it runs a fixed time and reads
 * the end state. Truck speeds are in km/h, while positions are in metres and body velocities in
 * metres per second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/vehicle/VehicleTestWorld.h"

using namespace platform;

namespace {

constexpr float kStep = VehicleTestWorld::kStep;

TEST(VehicleDrivingTest, FullThrottleOnFlatGroundReachesTheTopSpeedAndNoMore) {
    VehicleTestWorld w;
    w.makeFlat();
    VehicleController& truck = w.spawn();
    truck.controls.throttle = 1;
    float highest = 0;
    // Sixty seconds at 50 frames a second. The peak is taken on every frame, so an overshoot that
    // settles again before the end still fails the test.
    for (int i = 0; i < 60 * 50; ++i) {
        w.engine.runFrame(kStep);
        highest = std::max(highest, truck.speed);
    }
    EXPECT_NEAR(truck.speed, truck.maxspeed, 1.5f);
    EXPECT_LE(highest, truck.maxspeed + 0.5f);
    EXPECT_GT(w.position().z, 500);  // it went straight ahead
    EXPECT_NEAR(w.position().x, 0, 2);
    EXPECT_EQ(truck.groundedWheels(), 6);
}

TEST(VehicleDrivingTest, LowGearHoldsItsLowTopSpeed) {
    VehicleTestWorld w;
    w.makeFlat();
    VehicleController& truck = w.spawn(true);
    truck.engineTorque = 5000;
    truck.maxspeed = 15;
    // Automatic shifting is left on, so the last check also shows that 15 km/h is too slow for the
    // truck to end up in a higher gear.
    truck.currentGear = 0;
    truck.controls.throttle = 1;
    float highest = 0;
    for (int i = 0; i < 30 * 50; ++i) {
        w.engine.runFrame(kStep);
        // The first 15 seconds are left out, so only the speed held afterwards is judged and not
        // the way it was reached.
        if (i > 15 * 50) highest = std::max(highest, truck.speed);
    }
    EXPECT_NEAR(truck.speed, 15, 1.0f);
    EXPECT_LE(highest, 15.5f);
    EXPECT_EQ(truck.currentGear, 0);
}

TEST(VehicleDrivingTest, ClimbsATwentyPercentGradeInFirstGearWithItsTrailer) {
    VehicleTestWorld w;
    const float start = 30, run = 120;
    // The slope runs from z = 30 to z = 150 and climbs 0.2 * 120 = 24 m, with level ground after
    // it.
    w.makeRamp(0.2f, start, run);
    VehicleController& truck = w.spawn(true);
    truck.automaticGear = false;  // held in first
    truck.currentGear = 0;
    truck.controls.throttle = 1;
    float slowestOnSlope = 1e9f;
    const bool top = w.runUntil(120, [&] {
        const float z = w.position().z;
        // The condition runs once after each frame, so it can gather samples as well. Only z from
        // 50 to 140 counts, which leaves out the run-up and the crest.
        if (z > start + 20 && z < start + run - 10) slowestOnSlope = std::min(slowestOnSlope, truck.speed);
        return z > start + run + 10;
    });
    EXPECT_TRUE(top) << "stopped at z = " << w.position().z;
    EXPECT_GT(w.position().y, 0.2f * run);
    EXPECT_GT(slowestOnSlope, 5.0f);  // it keeps going, not crawling
    EXPECT_EQ(truck.currentGear, 0);
    // Three metres of height are 15 m along this slope, more than the trailer follows behind, so
    // it passes once it is near the top.
    EXPECT_GT(w.trailer->transform().position().y, 0.2f * run - 3);
}

TEST(VehicleDrivingTest, EngineStartsAfterItsDelayAndStopsAtOnce) {
    VehicleTestWorld w;
    w.makeFlat();
    VehicleController& truck = w.spawn();
    truck.KillOrStartEngine();  // stop
    EXPECT_FALSE(truck.engineRunning);
    // Spawning set the delay to zero to start at once, so it has to be raised before the start
    // that is being tested.
    truck.engineStartDelay = 1.5f;
    int started = 0;
    truck.engineStarted.add([&] { ++started; });
    truck.controls.throttle = 1;
    truck.KillOrStartEngine();
    EXPECT_TRUE(truck.engineStarting());
    EXPECT_FALSE(truck.engineRunning);
    w.run(1.0f);
    // If this call restarted the delay or cancelled the start, the engine would not be running at
    // 1.56 s as checked below.
    truck.KillOrStartEngine();  // ignored while starting
    EXPECT_TRUE(truck.engineStarting());
    EXPECT_FALSE(truck.engineRunning);
    EXPECT_LT(truck.speed, 0.2f);  // no drive without the engine
    // This brings the total to 1.46 s, just short of the 1.5 s delay, and the next run takes it to
    // 1.56 s.
    w.run(0.46f);
    EXPECT_FALSE(truck.engineRunning);
    w.run(0.1f);
    EXPECT_TRUE(truck.engineRunning);
    EXPECT_EQ(started, 1);
    w.run(2);
    EXPECT_GT(truck.speed, 5);
    truck.KillOrStartEngine();
    EXPECT_FALSE(truck.engineRunning);
    EXPECT_FALSE(truck.engineStarting());
}

TEST(VehicleDrivingTest, ReverseDrivesBackwardUpToItsLimit) {
    VehicleTestWorld w;
    w.makeFlat();
    VehicleController& truck = w.spawn(true);
    truck.reverseGear = true;
    truck.automaticGear = false;
    truck.controls.throttle = 1;
    w.run(20);
    // forwardSpeed carries the sign of the direction, so a negative value shows that the same
    // positive throttle now drives backward.
    EXPECT_LT(truck.forwardSpeed(), -3);
    EXPECT_LT(w.position().z, -20);
    EXPECT_LE(truck.speed, truck.maxReverseSpeed + 0.5f);
}

TEST(VehicleDrivingTest, AutomaticGearChangesTakeTime) {
    VehicleTestWorld w;
    w.makeFlat();
    VehicleController& truck = w.spawn();
    truck.controls.throttle = 1;
    int changes = 0;
    float changingFor = 0, longest = 0;
    int lastGear = truck.currentGear;
    float speedAtChange = 0;
    bool lostSpeedWhileChanging = true;
    for (int i = 0; i < 40 * 50; ++i) {
        w.engine.runFrame(kStep);
        // The gear number moves at the start of a change and not at its end, so changingGear must
        // already be set on the frame where the new gear appears. An upshift goes one gear at a
        // time.
        if (truck.currentGear != lastGear) {
            EXPECT_EQ(truck.currentGear, lastGear + 1);
            EXPECT_TRUE(truck.changingGear);
            ++changes;
            lastGear = truck.currentGear;
            speedAtChange = truck.speed;
        }
        if (truck.changingGear) {
            changingFor += kStep;
            longest = std::max(longest, changingFor);
            // No drive while the clutch is out: the truck does not speed up.
            if (truck.speed > speedAtChange + 0.3f) lostSpeedWhileChanging = false;
        } else {
            changingFor = 0;
        }
    }
    EXPECT_GE(changes, 2);
    // Time is counted in whole frames, so the measured change may differ from shiftTime by a step
    // at either end.
    EXPECT_NEAR(longest, truck.gearbox.shiftTime, 2 * kStep);
    EXPECT_TRUE(lostSpeedWhileChanging);
    // Stopping drops back to first.
    truck.controls.throttle = 0;
    truck.controls.brake = 1;
    w.run(10);
    EXPECT_EQ(truck.currentGear, 0);
}

TEST(VehicleDrivingTest, BrakesStopItAndHoldIt) {
    VehicleTestWorld w;
    w.makeFlat();
    VehicleController& truck = w.spawn(true);
    truck.controls.throttle = 1;
    ASSERT_TRUE(w.runUntil(60, [&] { return truck.speed >= 50; }));
    const float z0 = w.position().z;
    truck.controls.throttle = 0;
    truck.controls.brake = 1;
    ASSERT_TRUE(w.runUntil(10, [&] { return truck.speed < 0.1f; }));
    const float distance = w.position().z - z0;
    // 50 km/h is 13.9 m/s, so stopping within 10 to 40 m means an average deceleration between
    // about 9.6 and 2.4 m/s².
    EXPECT_LT(distance, 40);  // from 50 km/h
    EXPECT_GT(distance, 10);  // not a wall either
    // The brake is still held, and the truck with its trailer must not creep.
    w.run(3);
    EXPECT_LT(truck.speed, 0.1f);
}

TEST(VehicleDrivingTest, SteeringTurnsItBothWays) {
    for (float steer : {1.0f, -1.0f}) {
        VehicleTestWorld w;
        w.makeFlat();
        VehicleController& truck = w.spawn();
        truck.maxspeed = 20;
        truck.controls.throttle = 1;
        w.run(8);
        const float h0 = w.heading();
        truck.controls.steer = steer;
        w.run(4);
        const float turned = w.heading() - h0;
        // Multiplying by steer turns both directions into the same positive check. The heading
        // jumps at 180 degrees, so the turn must stay under half a circle for this difference to
        // be right.
        EXPECT_GT(turned * steer, 45) << "steer " << steer;
        EXPECT_GT(w.position().x * steer, 5) << "steer " << steer;
        EXPECT_FLOAT_EQ(truck.steerInput, steer);
    }
}

// One side of the truck on ice: an open differential gives the gripping side only what the
// spinning side can take; locked, the gripping side pulls.
TEST(VehicleDrivingTest, DiffLockPullsWithOneSideOnIce) {
    float distance[2];
    for (int locked = 0; locked < 2; ++locked) {
        VehicleTestWorld w;
        w.makeFlat();
        VehicleController& truck = w.spawn();
        // Negative x is the left side. The stiffness is set again on every step because the
        // ground's value is put back before the hook runs.
        truck.beforeWheelsStep.add([](Wheel& wheel) {
            if (wheel.connectionPoint.x < 0) {
                wheel.forwardFriction.stiffness = 0.02f;
                wheel.sidewaysFriction.stiffness = 0.02f;
            }
        });
        truck.diffLock = locked == 1;
        truck.controls.throttle = 1;
        w.run(6);
        distance[locked] = w.position().z;
    }
    EXPECT_LT(distance[0], 3);
    EXPECT_GT(distance[1], 15);
}

TEST(VehicleDrivingTest, DiffLockTurnsEachAxleGroupsModelsTogether) {
    VehicleTestWorld w;
    w.makeFlat();
    VehicleController& truck = w.spawn();
    truck.diffLock = true;
    // The front left wheel spins in the air (a little ice is enough to show it).
    truck.beforeWheelsStep.add([](Wheel& wheel) {
        if (wheel.name == "FrontLeft") wheel.forwardFriction.stiffness = 0.01f;
    });
    truck.controls.throttle = 1;
    w.run(2);
    std::vector<float> before;
    for (auto& wh : truck.wheels) before.push_back(wh.rotation);
    w.run(0.2f);
    // The rotation may pass 360 between the two readings. From 350 to 20 the difference is -330,
    // and adding 360 gives the 30 degrees really turned.
    auto turned = [&](int i) {
        float d = truck.wheels[i].rotation - before[i];
        while (d < 0) d += 360;
        return d;
    };
    // Main wheels (front and middle axles) all turn like the faster front wheel.
    for (int i : {1, 2, 3}) EXPECT_NEAR(turned(i), turned(0), 1.0f) << truck.wheels[i].name;
    // The rear pair is compared only with itself, since its group may turn at a different rate
    // from the main wheels.
    EXPECT_NEAR(turned(4), turned(5), 1.0f);
}

// Mud: the same full-lock turn at the same speed turns much less and slides across.
TEST(VehicleDrivingTest, LowStiffnessMakesItSlide) {
    float turned[2], slip[2];
    const float stiffness[2] = {1.0f, 0.2f};
    for (int k = 0; k < 2; ++k) {
        VehicleTestWorld w;
        w.makeFlat();
        VehicleController& truck = w.spawn();
        truck.maxspeed = 40;
        truck.controls.throttle = 1;
        ASSERT_TRUE(w.runUntil(40, [&] { return truck.speed > 39; }));
        // The hook is added only once the truck is above 39 km/h, so both runs enter the turn at
        // nearly the same speed and differ in grip alone.
        truck.beforeWheelsStep.add([&, s = stiffness[k]](Wheel& wheel) {
            wheel.forwardFriction.stiffness *= s;
            wheel.sidewaysFriction.stiffness *= s;
        });
        const float h0 = w.heading();
        truck.controls.throttle = 0.3f;
        truck.controls.steer = 1;
        slip[k] = 0;
        for (int i = 0; i < 100; ++i) {
            w.engine.runFrame(kStep);
            // Keeps the largest sideways slip of any wheel over the two seconds of the turn.
            for (auto& wh : truck.wheels) slip[k] = std::max(slip[k], wh.sidewaysSlip);
        }
        turned[k] = w.heading() - h0;
    }
    // It ploughs on where the firm-ground truck turns, its tyres sliding across.
    EXPECT_GT(turned[0], 3 * turned[1]);
    EXPECT_GT(slip[1], 1.3f * slip[0]);
    EXPECT_GT(slip[1], 1.0f);
}

TEST(VehicleDrivingTest, ImpactAtSevenMetresASecondIsReported) {
    VehicleTestWorld w;
    w.makeFlat();
    auto& wall = w.engine.scene().create("Wall");
    // The wall is 1 m thick and centred at z = 30, so its near face is at 29.5.
    wall.addComponent<BoxCollider>().setSize({20, 6, 1});
    wall.transform().setPosition({0, 2, 30});
    VehicleController& truck = w.spawn();
    std::vector<float> impacts;
    std::vector<std::string> with;
    truck.onImpact.add([&](const VehicleImpact& i) {
        impacts.push_back(i.relativeSpeed);
        // An impact may come without another object, and an empty name keeps both lists the same
        // length.
        with.push_back(i.other ? i.other->name : "");
    });
    // A gentle touch first: below the minimum, nothing.
    truck.minCollisionForce = 3;
    truck.rigidbody()->setVelocity({0, 0, 1});
    // The current z cancels out, which puts the truck at z = 25.7. With 3.5 m taken for its front
    // part, that leaves a gap of 0.3 m, which 1 m/s closes well within the run.
    truck.transform().setPosition(w.position() + glm::vec3(0, 0, 30 - 0.5f - 3.5f - 0.3f - w.position().z));
    w.run(1.5f);
    EXPECT_TRUE(impacts.empty());
    // Back off, then hit it at 7 m/s.
    truck.transform().setPosition({0, w.position().y, 10});
    truck.rigidbody()->setVelocity({0, 0, 7});
    w.run(0.01f);
    // Set again after the short run so that the approach begins at 7 m/s. About 16 m remain, a
    // little over two seconds of the five allowed.
    truck.rigidbody()->setVelocity({0, 0, 7});
    ASSERT_TRUE(w.runUntil(5, [&] { return !impacts.empty(); }));
    EXPECT_NEAR(impacts[0], 7, 0.5f);
    EXPECT_GT(impacts[0], truck.minCollisionForce);
    EXPECT_EQ(with[0], "Wall");
}

}  // namespace
