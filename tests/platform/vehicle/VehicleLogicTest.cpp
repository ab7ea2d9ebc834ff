/*
 * Checks the vehicle parts that need no physics world, from tyre, engine and gearbox rules to the
 * on-screen controls and the camera. The rule objects are called directly with chosen numbers, and
 * the gearbox gets its time as dt. The components sit on scene objects, and their movement over
 * time comes from running engine frames. Many expected values are worked out from the objects' own
 * fields, so they follow when a default is retuned.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/vehicle/EngineModel.h"
#include "platform/vehicle/Gearbox.h"
#include "platform/vehicle/PedalControl.h"
#include "platform/vehicle/SteeringWheel.h"
#include "platform/vehicle/VehicleCameraRig.h"
#include "platform/vehicle/VehiclePlayerInput.h"
#include "platform/vehicle/WheelFrictionCurve.h"

using namespace platform;

namespace {

TEST(WheelFrictionCurveTest, HoldsThenFallsToTheSlidingValueScaledByStiffness) {
    // Full grip of 1.0 holds up to a slip of 0.4, then falls in a straight line to 0.6 at a slip
    // of 2.0 and stays there. Slip 1.2 is halfway, which gives 0.8. The sign of the slip does not
    // matter.
    WheelFrictionCurve c{0.4f, 1.0f, 2.0f, 0.6f, 1.0f};
    struct Case {
        float slip, expected;
    } cases[] = {{0, 1.0f}, {0.4f, 1.0f}, {-0.4f, 1.0f}, {1.2f, 0.8f}, {2.0f, 0.6f}, {9, 0.6f}, {-9, 0.6f}};
    for (auto& k : cases) EXPECT_NEAR(c.evaluate(k.slip), k.expected, 1e-5f) << k.slip;
    c.stiffness = 0.2f;
    EXPECT_NEAR(c.evaluate(0), 0.2f, 1e-6f);
    EXPECT_NEAR(c.evaluate(5), 0.12f, 1e-6f);
    c.stiffness = -1;  // never a pushing tyre
    EXPECT_EQ(c.evaluate(0), 0);
}

TEST(EngineModelTest, TorqueShareOverTheRevRange) {
    EngineModel e;
    EXPECT_FLOAT_EQ(e.torqueShare(0), e.idleTorqueShare);
    EXPECT_FLOAT_EQ(e.torqueShare(e.idleRPM), e.idleTorqueShare);
    EXPECT_FLOAT_EQ(e.torqueShare(e.peakTorqueRPM), 1.0f);
    EXPECT_FLOAT_EQ(e.torqueShare(e.maxRPM), e.maxRPMTorqueShare);
    // cutoffRPM is a width above maxRPM and not an engine speed of its own. The torque fades to
    // zero across it and stays zero beyond.
    EXPECT_FLOAT_EQ(e.torqueShare(e.maxRPM + e.cutoffRPM), 0.0f);
    EXPECT_FLOAT_EQ(e.torqueShare(e.maxRPM + 10 * e.cutoffRPM), 0.0f);
    EXPECT_GT(e.torqueShare(1000), e.idleTorqueShare);
    // Standing wheels would give 0 rpm, so the idle speed is the floor. Backward turning counts by
    // its size: 200 * 7 = 1400.
    EXPECT_FLOAT_EQ(e.rpmFor(0, 7), e.idleRPM);
    EXPECT_FLOAT_EQ(e.rpmFor(-200, 7), 1400);
}

// Input for one gearbox step. The fields not set here keep their defaults, which shift
// automatically.
Gearbox::Input rpm(float engineRPM, float dt = 0.02f) {
    Gearbox::Input in;
    in.dt = dt;
    in.engineRPM = engineRPM;
    return in;
}

TEST(GearboxTest, AutomaticShiftTakesTimeAndCanBeCancelled) {
    Gearbox g;
    int gear = 0;
    bool changing = false;
    EXPECT_FALSE(g.step(gear, changing, rpm(1000)));
    EXPECT_EQ(gear, 0);
    // The gear moves at the start of the change, and only the flag waits for shiftTime to pass.
    EXPECT_TRUE(g.step(gear, changing, rpm(g.upshiftRPM + 1)));
    EXPECT_EQ(gear, 1);
    EXPECT_TRUE(changing);
    // While changing nothing else happens, however high the rpm.
    for (float t = 0.02f; t < g.shiftTime - 0.03f; t += 0.02f) g.step(gear, changing, rpm(5000));
    EXPECT_TRUE(changing);
    EXPECT_EQ(gear, 1);
    // The loop stopped at least 0.01 s short of shiftTime, and these two steps carry it over the
    // end. The low rpm keeps a new upshift from starting as soon as the change is done.
    g.step(gear, changing, rpm(1000));
    g.step(gear, changing, rpm(1000));
    EXPECT_FALSE(changing);
    EXPECT_EQ(gear, 1);
    // A change whose flag is cleared by someone else ends at once.
    g.step(gear, changing, rpm(5000));
    ASSERT_TRUE(changing);
    // The flag belongs to the caller and is passed by reference, so clearing it is how a change is
    // cancelled. The gear already chosen is kept.
    changing = false;
    g.step(gear, changing, rpm(1000));
    EXPECT_EQ(gear, 2);
    EXPECT_FALSE(changing);
}

TEST(GearboxTest, StoppingDropsStraightToFirstAndTopGearIsTheLimit) {
    Gearbox g;
    int gear = g.gearCount() - 1;
    bool changing = false;
    EXPECT_FALSE(g.step(gear, changing, rpm(99999)));  // already in top gear
    // At a standstill the gears in between are skipped and it goes from top to first in one
    // change.
    EXPECT_TRUE(g.step(gear, changing, rpm(0)));
    EXPECT_EQ(gear, 0);
    // Coming down from fourth at 600 rpm: the gear that brings it back over the downshift point.
    gear = 3;
    changing = false;
    g.step(gear, changing, rpm(600));
    // Dividing by the ratio of fourth gives the wheel speed, from which the engine speed in any
    // gear follows. The two checks say that the chosen gear is the highest one still at or above
    // the downshift point.
    const float wheel = 600 / g.ratios[3];
    EXPECT_GE(wheel * g.ratios[gear], g.downshiftRPM);
    EXPECT_LT(wheel * g.ratios[gear + 1], g.downshiftRPM);
}

TEST(GearboxTest, ManualAndReverse) {
    Gearbox g;
    int gear = 0;
    bool changing = false;
    Gearbox::Input in = rpm(5000);
    in.automatic = false;
    EXPECT_FALSE(g.step(gear, changing, in));  // no request, no change however high the rpm
    in.request = -1;
    EXPECT_FALSE(g.step(gear, changing, in));  // below first
    in.request = 1;
    EXPECT_TRUE(g.step(gear, changing, in));
    EXPECT_EQ(gear, 1);
    EXPECT_FLOAT_EQ(g.ratio(gear, true), g.reverseRatio);
    // A gear index past the end uses the last ratio instead of reading outside the list.
    EXPECT_FLOAT_EQ(g.ratio(99, false), g.ratios.back());
    in = rpm(5000, 10);
    // The input's dt of 10 s gives the change begun above time to finish, so a pending change is
    // not the reason why the gear stays.
    in.reverse = true;
    in.automatic = false;
    g.step(gear, changing, in);
    EXPECT_EQ(gear, 1);  // reverse does not move the forward gear
}

TEST(PedalControlTest, RisesWhileHeldAndFallsWhenReleased) {
    Engine engine;
    auto& p = engine.scene().create("gas").addComponent<PedalControl>();
    p.press();
    // At 5 per second the input goes 0.5, 1.0 and then stays at 1.0, so the third frame tests the
    // upper limit.
    engine.runFrames(3, 0.1);
    EXPECT_NEAR(p.input, 1.0f, 1e-6f);  // 5 per second: full after 0.2 s
    p.release();
    engine.runFrame(0.1);
    // Releasing is faster than pressing: 0.8 is lost in 0.1 s. The next frame would go below zero
    // and is stopped at exactly 0.
    EXPECT_NEAR(p.input, 0.2f, 1e-5f);
    engine.runFrame(0.1);
    EXPECT_EQ(p.input, 0);
    // Works while the game is paused.
    engine.time().timeScale = 0;
    p.press();
    // With the time scale at 0 only unscaled time moves on, and 0.1 s of it at 5 per second gives
    // 0.5.
    engine.runFrame(0.1);
    EXPECT_NEAR(p.input, 0.5f, 1e-5f);
}

TEST(SteeringWheelTest, DragWithinLockAndReturnToCentre) {
    Engine engine;
    auto& w = engine.scene().create("wheel").addComponent<SteeringWheel>();
    w.press();
    w.drag(1000);
    EXPECT_FLOAT_EQ(w.angle, w.maximumAngle);
    EXPECT_FLOAT_EQ(w.value(), 1.0f);
    engine.runFrame(0.1);
    EXPECT_FLOAT_EQ(w.angle, w.maximumAngle);  // held: stays
    w.release();
    engine.runFrame(0.5);
    EXPECT_FLOAT_EQ(w.angle, w.maximumAngle - w.returnSpeed * 0.5f);
    // The return stops at the centre and does not swing through to the other side, however long
    // the frame is.
    engine.runFrame(1.0);
    EXPECT_EQ(w.angle, 0);
    w.drag(-90);
    EXPECT_FLOAT_EQ(w.value(), -90 / w.maximumAngle);
    // Clockwise on screen is a negative turn about the screen's normal.
    EXPECT_NEAR(w.transform().localEulerAngles().z, 90, 1e-3f);
}

TEST(VehiclePlayerInputTest, EachSchemeSteersFromItsOwnSource) {
    Engine engine;
    auto& gas = engine.scene().create("gas").addComponent<PedalControl>();
    auto& brake = engine.scene().create("brake").addComponent<PedalControl>();
    auto& left = engine.scene().create("left").addComponent<PedalControl>();
    auto& wheel = engine.scene().create("wheel").addComponent<SteeringWheel>();
    VehiclePlayerInput in;
    in.gasPedal = gas;
    in.brakePedal = brake;
    in.leftArrow = left;
    in.steeringWheel = wheel;
    in.tilt = [] { return 0.25f; };
    gas.input = 0.7f;
    brake.input = 0.1f;
    left.input = 1;
    wheel.drag(wheel.maximumAngle / 2);

    // The arguments are the time step, the present steering, and whether the wheel and the tilt
    // are in use. With both flags false the arrows steer.
    VehicleControls c = in.read(0.1f, 0, true, false);
    EXPECT_FLOAT_EQ(c.throttle, 0.7f);
    EXPECT_FLOAT_EQ(c.brake, 0.1f);
    EXPECT_FLOAT_EQ(c.steer, 0.5f);                              // wheel
    EXPECT_FLOAT_EQ(in.read(0.1f, 0, true, true).steer, 0.25f);  // tilt wins over the wheel
    // Arrows: the steering moves toward full left at the arrow rate.
    EXPECT_FLOAT_EQ(in.read(0.1f, 0, false, false).steer, -in.arrowSteerRate * 0.1f);
    // A full step from -0.95 would pass the end, so the result is held at -1.
    EXPECT_FLOAT_EQ(in.read(0.1f, -0.95f, false, false).steer, -1.0f);
    left.input = 0;
    // With no arrow held the steering goes back toward the centre at a rate of its own, starting
    // from the value passed in.
    EXPECT_FLOAT_EQ(in.read(0.1f, -0.5f, false, false).steer, -0.5f + in.arrowReturnRate * 0.1f);
    // The keyboard adds to the pedals and may steer.
    in.keyboard = [](VehicleControls& k) {
        k.throttle = 1;
        k.steer = 0.3f;
    };
    c = in.read(0.1f, 0, false, false);
    EXPECT_FLOAT_EQ(c.throttle, 1.0f);
    // The callback does not touch the brake, so the pedal's value must still come through.
    EXPECT_FLOAT_EQ(c.brake, 0.1f);
    EXPECT_FLOAT_EQ(c.steer, 0.3f);
}

TEST(VehicleCameraRigTest, DefaultViewFollowsBehindTheTarget) {
    Engine engine;
    auto& car = engine.scene().create("car");
    car.transform().setPosition({10, 0, 5});
    car.transform().setEulerAngles({0, 90, 0});  // facing +X
    auto& rig = engine.scene().create("camera").addComponent<VehicleCameraRig>();
    rig.target = car;
    rig.defaultView = 1;
    engine.runFrame(0.02);
    // The rig starts in defaultView without being asked, and a single frame is enough to put it in
    // place.
    EXPECT_EQ(rig.currentView, 1);
    const auto& v = rig.views[1];
    // A yaw of 90 degrees turns the car's forward axis to +X and its right axis to -Z, so an
    // offset of (1, 2, -6) becomes (-6, 2, -1) in the world.
    const glm::vec3 expected = glm::vec3(10, 0, 5) + glm::vec3(v.offset.z, v.offset.y, -v.offset.x);
    EXPECT_NEAR(glm::distance(rig.transform().position(), expected), 0, 1e-3f);
    // A dot product above 0.5 means the camera looks within 60 degrees of the car's direction.
    EXPECT_GT(glm::dot(rig.transform().forward(), glm::vec3(1, 0, 0)), 0.5f);
    rig.NextView();
    EXPECT_EQ(rig.currentView, 2);
    rig.NextView();
    rig.NextView();
    rig.ResetToDefaultView();
    EXPECT_EQ(rig.currentView, 1);
}

}  // namespace
