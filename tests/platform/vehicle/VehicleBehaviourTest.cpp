/*
 * Runs a whole truck, sometimes with its trailer, through the physics world and checks what comes
 * out. Every test builds its own VehicleTestWorld, lays the ground first and spawns second,
 * because spawning runs two seconds for the suspension to settle on that ground. The test then
 * writes controls, flags or a transform, steps the engine and reads the result from the
 * controller. Hooks on the controller count or change what happens inside the steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/vehicle/VehicleTestWorld.h"
#include "platform/graphics/ParticleEmitter.h"
#include "platform/math/Angles.h"
#include "platform/vehicle/PedalControl.h"
#include "platform/vehicle/RaycastWheels.h"
#include "platform/vehicle/TrailerHitch.h"

using namespace platform;

namespace {

constexpr float kStep = VehicleTestWorld::kStep;

// Driving along a side slope: a moderate one is fine, a steep one rolls the truck over.
TEST(VehicleBehaviourTest, TipsOverAcrossASteepSideSlope) {
    struct Case {
        float degrees;
        bool tips;
    } cases[] = {{20, false}, {45, true}};
    for (const Case& k : cases) {
        VehicleTestWorld w;
        const float s = std::tan(k.degrees / 57.2957795f);
        // The height grows with x by the tangent of the angle, 0.364 m per metre at 20 degrees.
        // The spawn rotation has the same roll, so the truck starts with its wheels along the
        // slope instead of dropping onto it.
        w.makeTerrain([=](float x, float) { return s * x; }, -50, 400, 120);
        VehicleController& truck = w.spawn(false, {0, 1.6f, 0}, angles::fromEuler({0, 0, k.degrees}));
        truck.maxspeed = 15;
        truck.controls.throttle = 1;
        w.run(10);
        if (k.tips) {
            // Standing squarely on the 45 degree slope already reads as a roll of 45, so only a
            // clearly larger value with no wheel down counts as tipped.
            EXPECT_GT(w.roll(), 60) << k.degrees;
            EXPECT_EQ(truck.groundedWheels(), 0) << k.degrees;
        } else {
            EXPECT_LT(w.roll(), k.degrees + 5) << k.degrees;
            EXPECT_EQ(truck.groundedWheels(), 6) << k.degrees;
            EXPECT_GT(truck.speed, 10) << k.degrees;
        }
    }
}

TEST(VehicleBehaviourTest, OverturnedCarIsPutBackOnceSixSecondsHaveAddedUp) {
    VehicleTestWorld w;
    w.makeFlat();
    VehicleController& truck = w.spawn();
    int resets = 0;
    truck.onOverturnReset.add([&](VehicleController&) { ++resets; });
    truck.overturnResetPosition = [](VehicleController&) { return glm::vec3(20, 1.5f, 40); };
    // On its side.
    truck.transform().setPositionAndRotation({0, 1.5f, 0}, angles::fromEuler({0, 30, 90}));
    w.run(3);
    // The tolerance of 0.15 s is about seven steps of 0.02 s.
    EXPECT_NEAR(truck.resetTime, 3 - 0.0f, 0.15f);
    EXPECT_EQ(resets, 0);
    // Set upright by hand for a while: the seconds are kept.
    truck.placeUpright({0, 1.5f, 0});
    w.run(2);
    EXPECT_NEAR(truck.resetTime, 3, 0.15f);
    EXPECT_EQ(resets, 0);
    // Not while the player has no control, nor while frozen.
    truck.transform().setPositionAndRotation({0, 1.5f, 0}, angles::fromEuler({0, 0, 270}));
    truck.canControl = false;
    w.run(1);
    truck.canControl = true;
    truck.rigidbody()->setKinematic(true);
    w.run(1);
    truck.rigidbody()->setKinematic(false);
    EXPECT_NEAR(truck.resetTime, 3, 0.15f);
    // With three seconds kept, about three more bring the sum to six, and four leave some margin.
    // The run stops on the frame of the reset, so the checks below see the truck as it was just
    // placed.
    ASSERT_TRUE(w.runUntil(4, [&] { return resets > 0; }));
    EXPECT_NEAR(truck.resetTime, 0, 1e-6f);
    EXPECT_NEAR(glm::distance(w.position(), glm::vec3(20, 1.5f, 40)), 0, 0.5f);
    EXPECT_LT(angles::angleBetween(truck.transform().rotation(), glm::quat(1, 0, 0, 0)), 1.0f);
    // The count must still be one after settling: a truck that has been put back does not set off
    // a second reset.
    w.run(2);
    EXPECT_EQ(truck.groundedWheels(), 6);
    EXPECT_EQ(resets, 1);
}

TEST(VehicleBehaviourTest, FrozenBodyIgnoresTheThrottle) {
    VehicleTestWorld w;
    w.makeFlat();
    VehicleController& truck = w.spawn(true);
    truck.rigidbody()->setKinematic(true);
    // The trailer is a body of its own, so it has to be frozen and released together with the
    // truck.
    w.trailer->rigidbody()->setKinematic(true);
    truck.controls.throttle = 1;
    const glm::vec3 at = w.position();
    w.run(3);
    EXPECT_LT(glm::distance(w.position(), at), 1e-3f);
    EXPECT_LT(truck.speed, 0.01f);
    // The throttle is still held from before, so releasing the bodies is enough to make it drive
    // off.
    truck.rigidbody()->setKinematic(false);
    w.trailer->rigidbody()->setKinematic(false);
    w.run(3);
    EXPECT_GT(truck.speed, 5);
}

// The grip rule's hook: every step, every wheel on the ground, with the ground's value in place;
// what the hook leaves is what the tyre uses.
TEST(VehicleBehaviourTest, BeforeWheelsStepSeesGroundedWheelsEveryStep) {
    VehicleTestWorld w;
    w.makeFlat();
    w.ground->friction = 0.9f;  // grippier ground than the reference
    VehicleController& truck = w.spawn();
    int calls = 0;
    float seen = 0;
    truck.beforeWheelsStep.add([&](Wheel& wheel) {
        ++calls;
        seen = wheel.sidewaysFriction.stiffness;
        // The ground's value must be put back before every call. If it were not, these factors
        // would pile up, and after 50 steps only about 0.005 of the grip would be left.
        wheel.forwardFriction.stiffness *= 0.9f;
        wheel.sidewaysFriction.stiffness *= 0.9f;
    });
    // The hook is compared with the steps that really ran instead of an assumed number. Fifty
    // steps with six wheels on the ground would give 300 calls.
    const int64_t steps = w.engine.time().fixedStepCount;
    w.run(1);
    const int64_t ran = w.engine.time().fixedStepCount - steps;
    EXPECT_EQ(calls, 6 * ran);
    // The value was noted before the hook scaled it, so it lacks the factor 0.9 that the next
    // check includes.
    EXPECT_NEAR(seen, 0.9f / truck.referenceFriction, 1e-5f);
    EXPECT_NEAR(truck.wheels[0].forwardFriction.stiffness, 0.9f * 0.9f / truck.referenceFriction, 1e-5f);
    // Lifted off the ground, the wheels are not offered and keep their last values.
    truck.transform().setPosition({0, 30, 0});
    calls = 0;
    w.run(0.2f);
    EXPECT_EQ(calls, 0);
    EXPECT_NEAR(truck.wheels[0].forwardFriction.stiffness, 0.9f * 0.9f / truck.referenceFriction, 1e-5f);
}

TEST(VehicleBehaviourTest, ExhaustSmokeFollowsTheEngineAndTheMudHookRunsWhileItRuns) {
    VehicleTestWorld w;
    w.makeFlat();
    VehicleController& truck = w.spawn();
    auto& smoke = w.engine.scene().create("Smoke", &truck.transform()).addComponent<ParticleEmitter>();
    auto& mud = w.engine.scene().create("Mud", &truck.transform()).addComponent<ParticleEmitter>();
    truck.exhaust = {smoke, mud};
    int hook = 0;
    truck.exhaustUpdate.add([&](VehicleController&) { ++hook; });
    truck.controls.throttle = 1;
    w.run(0.5f);
    EXPECT_TRUE(smoke.isPlaying());
    EXPECT_GT(hook, 0);
    EXPECT_NEAR(smoke.emissionRate, truck.smokeFullRate, 1e-3f);
    // Spawning left the engine running, so this toggle stops it. The counter is cleared afterwards
    // so that only steps with the engine off are counted.
    truck.KillOrStartEngine();
    hook = 0;
    w.run(0.1f);
    EXPECT_FALSE(smoke.isPlaying());
    EXPECT_FALSE(mud.isPlaying());
    EXPECT_EQ(hook, 0);
}

TEST(VehicleBehaviourTest, TrailerFollowsOnItsHitch) {
    VehicleTestWorld w;
    w.makeFlat();
    VehicleController& truck = w.spawn(true);
    Trailer& trailer = *w.trailer;
    ASSERT_NE(trailer.hitch(), nullptr);
    EXPECT_TRUE(trailer.hitch()->linked());
    // Measured after settling and before driving, this is the baseline for the check after the
    // turn, where half a metre is allowed for the pair bending at the hitch.
    const float spacing = glm::distance(w.position(), trailer.transform().position());
    EXPECT_NEAR(spacing, 6.09f, 0.2f);
    truck.maxspeed = 30;
    truck.controls.throttle = 1;
    w.run(10);
    truck.controls.steer = 0.6f;
    w.run(6);
    EXPECT_NEAR(glm::distance(w.position(), trailer.transform().position()), spacing, 0.5f);
    EXPECT_EQ(trailer.groundedWheels(), 4);
    EXPECT_GT(glm::length(trailer.rigidbody()->velocity()), 5);
    // Braking the truck brakes the trailer too.
    truck.controls.throttle = 0;
    truck.controls.steer = 0;
    truck.controls.brake = 1;
    // A short run is enough, since only the torque passed on to the trailer's wheels is checked
    // and not the stopping.
    w.run(0.2f);
    EXPECT_GT(trailer.wheels[0].brakeTorque, 0);
}

TEST(VehicleBehaviourTest, PlayerPedalsDriveOnlyWhileTheCarCanBeControlled) {
    VehicleTestWorld w;
    w.makeFlat();
    VehicleController& truck = w.spawn();
    auto& gas = w.engine.scene().create("Gas").addComponent<PedalControl>();
    truck.playerInput.gasPedal = gas;
    // Spawning turns player driving off, so without this line the pedal would not be read.
    truck.playerDriven = true;
    gas.press();
    w.run(3);
    EXPECT_NEAR(truck.gasInput, 1, 1e-6f);
    EXPECT_GT(truck.speed, 5);
    truck.canControl = false;
    w.run(0.1f);
    // The pedal is still pressed here. Losing control must drop the gas at once and set the
    // handbrake, which then brings the truck to a stop.
    EXPECT_EQ(truck.gasInput, 0);
    EXPECT_TRUE(truck.controls.handbrake);
    ASSERT_TRUE(w.runUntil(10, [&] { return truck.speed < 0.1f; }));
}

// The scenario runner replays drives: the same controls give the same run, bit for bit.
TEST(VehicleBehaviourTest, SameControlsGiveTheSameRun) {
    glm::vec3 end[2];
    for (int k = 0; k < 2; ++k) {
        VehicleTestWorld w;
        w.makeRamp(0.1f, 20, 60);
        VehicleController& truck = w.spawn(true);
        truck.controls.throttle = 1;
        w.run(5);
        truck.controls.steer = 0.4f;
        w.run(3);
        // Replaces the whole set of controls, so no throttle or steering from the earlier part of
        // the drive is carried over.
        truck.controls = VehicleControls{0, 1, -0.2f, false, 0, {}, {}};
        w.run(2);
        end[k] = w.position();
    }
    // Exact equality is intended. A tolerance would hide small differences between two fresh
    // worlds that grow over a longer drive.
    EXPECT_EQ(end[0], end[1]);
}

}  // namespace
