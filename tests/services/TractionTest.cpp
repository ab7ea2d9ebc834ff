#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/ShippedGame.h"
#include "equipment/WinchLogic.h"
#include "gameplay/CheckPoint.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/graphics/ParticleEmitter.h"
#include "platform/math/Angles.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "platform/util/Random.h"
#include "platform/vehicle/VehicleController.h"
#include "services/RainEffect.h"
#include "services/VehicleRules.h"

using namespace loghaul;
using platform::GameObject;
using platform::Wheel;

namespace {

// The shipped truck with the game's rules on it. A listener added before the rules sees each
// grounded wheel's ground stiffness, one added after them what the tyre gets (the rules,
// switched off and on again, come after the first).
struct TractionWorld {
    test::ShippedGame game{test::withLevels({test::ShippedLevel{}})};
    platform::VehicleController& vc = *game.truck;
    GameMaster& gm = *game.gm;
    VehicleRules* rules = nullptr;
    std::vector<float> groundForward, groundSideways, forward, sideways;

    TractionWorld() {
        rules = game.truckGO->getComponent<VehicleRules>();
        rules->setEnabled(false);
        vc.beforeWheelsStep.add(
            [this](Wheel& w) {
                groundForward.push_back(w.forwardFriction.stiffness);
                groundSideways.push_back(w.sidewaysFriction.stiffness);
            },
            this);
        rules->setEnabled(true);
        vc.beforeWheelsStep.add(
            [this](Wheel& w) {
                forward.push_back(w.forwardFriction.stiffness);
                sideways.push_back(w.sidewaysFriction.stiffness);
            },
            this);
        game.run(1);
    }
    void clear() { groundForward.clear(), groundSideways.clear(), forward.clear(), sideways.clear(); }
    // One frame (one physics step) with the controller's speed as given for it.
    void stepAt(float speedKmh) {
        clear();
        vc.speed = speedKmh;
        game.frames(1);
    }
    platform::HeightfieldCollider& terrain() {
        return *game.parts->terrain->getComponent<platform::HeightfieldCollider>();
    }
};

}  // namespace

TEST(TractionTest, GripFollowsUpgradeRainAndMud) {
    struct Case {
        float grip;
        bool rain, inDirt;
        float speed;
        float factor;     // of the ground stiffness, or
        float stiffness;  // a fixed value when factor is 0
    };
    const Case cases[] = {
        {0.9f, false, false, 30, 0.9f, 0},  // tyre level 0
        {1.0f, false, false, 30, 1.0f, 0},  // tyre level 10
        {0.9f, true, false, 30, 0, 0.5f},  {1.0f, true, false, 5, 0, 0.5f},
        {0.9f, false, true, 15, 0, 0.2f},  {0.9f, false, true, 15.1f, 0, 0.33f},
        {1.0f, false, true, 0, 0, 0.2f},   {1.0f, true, true, 40, 0, 0.33f},
        {0.95f, true, true, 10, 0, 0.2f},
    };
    TractionWorld w;
    // The rule on a wheel as the controller hands it over: ground stiffness 1.5 forward, 1.2
    // sideways, at the controller's speed.
    for (const Case& c : cases) {
        w.gm.grip = c.grip;
        w.gm.rain = c.rain;
        w.gm.inDirt = c.inDirt;
        w.vc.speed = c.speed;
        Wheel wheel = w.vc.wheels[0];
        wheel.forwardFriction.stiffness = 1.5f;
        wheel.sidewaysFriction.stiffness = 1.2f;
        w.rules->WheelGrip(wheel);
        EXPECT_FLOAT_EQ(wheel.forwardFriction.stiffness, c.factor ? 1.5f * c.factor : c.stiffness)
            << "grip " << c.grip << " rain " << c.rain << " mud " << c.inDirt << " speed " << c.speed;
        EXPECT_FLOAT_EQ(wheel.sidewaysFriction.stiffness, c.factor ? 1.2f * c.factor : c.stiffness);
    }
}

TEST(TractionTest, GripRuleRunsForEveryGroundedWheelEveryStep) {
    TractionWorld w;
    // A ground with more friction than the reference: ground stiffness 0.9 / 0.6.
    w.terrain().friction = 0.9f;
    w.game.run(0.5f);
    w.gm.grip = 0.9f;
    w.gm.rain = w.gm.inDirt = false;
    w.clear();
    w.game.frames(1);
    ASSERT_EQ(w.forward.size(), 10u) << "every wheel of truck and trailer on the ground, once";
    for (size_t k = 0; k < w.forward.size(); ++k) {
        EXPECT_NEAR(w.groundForward[k], 1.5f, 1e-5f);
        EXPECT_FLOAT_EQ(w.forward[k], w.groundForward[k] * 0.9f);
        EXPECT_FLOAT_EQ(w.sideways[k], w.groundSideways[k] * 0.9f);
    }
    // Standing in mud.
    w.gm.inDirt = true;
    w.clear();
    w.game.frames(1);
    ASSERT_LT(w.vc.speed, 15);
    for (size_t k = 0; k < w.forward.size(); ++k) EXPECT_EQ(w.forward[k], 0.2f);
    // Rain alone.
    w.gm.inDirt = false;
    w.gm.rain = true;
    w.clear();
    w.game.frames(1);
    for (size_t k = 0; k < w.forward.size(); ++k) EXPECT_EQ(w.sideways[k], 0.5f);
}

TEST(TractionTest, WheelInTheAirKeepsItsLastCurves) {
    TractionWorld w;
    w.gm.grip = 1;
    w.gm.inDirt = true;
    w.stepAt(0);
    std::vector<float> before;
    for (const Wheel& wheel : w.vc.wheels) before.push_back(wheel.forwardFriction.stiffness);
    w.game.truckBody().setKinematic(true);
    w.game.teleport(w.game.truckGO->transform().position() + glm::vec3(0, 30, 0));
    w.gm.inDirt = false;
    w.stepAt(30);
    EXPECT_TRUE(w.forward.empty());
    for (size_t k = 0; k < w.vc.wheels.size(); ++k)
        EXPECT_EQ(w.vc.wheels[k].forwardFriction.stiffness, before[k]);
}

namespace {

// The truck's exhaust as the game builds it (smoke, then the mud sprays), its mud sound and a
// running engine.
struct SprayWorld : TractionWorld {
    std::vector<platform::ParticleEmitter*> sprays;
    platform::AudioSource* mud = nullptr;

    SprayWorld() {
        for (size_t k = 1; k < vc.exhaust.size(); ++k) sprays.push_back(vc.exhaust[k].get());
        mud = gm.MudAudioSource.get();
        vc.engineStartDelay = 0;
        if (!vc.engineRunning) vc.KillOrStartEngine();
        game.run(0.5f);
        EXPECT_TRUE(vc.engineRunning);
    }
    bool spraysOn() const {
        return std::all_of(sprays.begin(), sprays.end(), [](auto* e) { return e->isPlaying(); });
    }
    bool spraysOff() const {
        return std::none_of(sprays.begin(), sprays.end(), [](auto* e) { return e->isPlaying(); });
    }
};

}  // namespace

TEST(TractionTest, MudSpraysAndSoundFollowThrottleAndSpeed) {
    SprayWorld w;
    w.gm.inDirt = true;
    w.game.drive(0.6f);
    ASSERT_TRUE(w.game.engine.time().timeScale == 1);
    for (int k = 0; k < 200 && w.vc.speed < 3; ++k) w.game.frames(1);
    ASSERT_GT(w.vc.speed, 0.1f);
    ASSERT_LT(w.vc.speed, 40);
    w.game.frames(1);
    EXPECT_TRUE(w.spraysOn());
    EXPECT_TRUE(w.mud->isPlaying());
    EXPECT_EQ(w.sprays[0]->emissionRate, 25);
    EXPECT_EQ(w.sprays[1]->startSpeed, 4);
    EXPECT_EQ(w.sprays[1]->startSize, 0.5f);
    EXPECT_FALSE(w.vc.exhaust[0]->isPlaying() && w.vc.exhaust[0]->emissionRate == 25)
        << "smoke is not a spray";

    // Coasting: the sprays stay on with the gentle values.
    w.game.drive(0);
    w.game.frames(1);
    EXPECT_TRUE(w.spraysOn());
    EXPECT_EQ(w.sprays[0]->emissionRate, 5);
    EXPECT_EQ(w.sprays[0]->startSpeed, 5);
    EXPECT_EQ(w.sprays[0]->startSize, 0.7f);

    // At rest with the throttle released: sprays and sound stop.
    w.game.drive(0, 1);
    for (int k = 0; k < 500 && w.vc.speed >= 0.1f; ++k) w.game.frames(1);
    w.game.frames(1);
    EXPECT_TRUE(w.spraysOff());
    EXPECT_FALSE(w.mud->isPlaying());

    // Out of the mud: every spray off and the sound stopped.
    w.game.drive(0.6f);
    for (int k = 0; k < 200 && w.vc.speed < 3; ++k) w.game.frames(1);
    ASSERT_TRUE(w.spraysOn());
    w.gm.inDirt = false;
    w.game.frames(1);
    EXPECT_TRUE(w.spraysOff());
    EXPECT_FALSE(w.mud->isPlaying());
}

TEST(TractionTest, NoSpraysAndNoMudSoundFromFortyKmh) {
    SprayWorld w;
    w.gm.inDirt = false;
    w.game.drive(1);
    for (int k = 0; k < 3000 && w.vc.speed < 42; ++k) w.game.frames(1);
    ASSERT_GE(w.vc.speed, 42);
    w.gm.inDirt = true;
    for (int k = 0; k < 5 && w.vc.speed >= 40; ++k) {
        w.game.frames(1);
        if (w.vc.speed < 40) break;
        EXPECT_TRUE(w.spraysOff());
        EXPECT_FALSE(w.mud->isPlaying());
    }
    // With the engine off every emitter is off, whatever the mud says.
    w.vc.KillOrStartEngine();
    w.game.frames(1);
    EXPECT_TRUE(w.spraysOff());
}

namespace {

struct OverturnWorld : TractionWorld {
    platform::Button* stop = nullptr;
    int stops = 0;

    OverturnWorld() {
        stop = gm.winch->stopButton.get();
        stop->onClick.add([this] { ++stops; }, this);
    }
    glm::vec3 checkPoint(int k) { return game.parts->checkPoints[k]->transform().position(); }
};

}  // namespace

TEST(TractionTest, OverturnedCarIsSetUprightAtTheNearestCheckpointAfterSixSeconds) {
    OverturnWorld w;
    EXPECT_EQ(w.vc.overturnAngle, 60);
    EXPECT_EQ(w.vc.overturnMaxSpeed, 5);
    EXPECT_EQ(w.vc.overturnResetDelay, 6);
    // On its side in the depot yard; checkpoint 1 is the nearest.
    const glm::vec3 cp = w.checkPoint(0);
    w.game.teleport(w.game.yard() + glm::vec3(0, 0.5f, 0), platform::angles::fromEuler({0, 40, 90}));
    w.game.run(5.5f);
    EXPECT_EQ(w.stops, 0);
    EXPECT_GT(w.vc.resetTime, 5);
    bool reset = false;
    for (int k = 0; k < 100 && !reset; ++k) {
        w.game.frames(1);
        reset = w.stops > 0;
    }
    ASSERT_TRUE(reset);
    EXPECT_EQ(w.stops, 1);
    EXPECT_EQ(w.vc.resetTime, 0);
    EXPECT_EQ(w.game.truckGO->transform().position(), cp);
    EXPECT_EQ(w.game.truckGO->transform().rotation(), glm::quat(1, 0, 0, 0));
}

TEST(TractionTest, OverturnedCarMovingAtFiveKmhOrMoreStaysAsItIs) {
    OverturnWorld w;
    // On its side in the depot yard, sliding along its heading, on a smooth floor of the test's own
    // laid over the yard: on the terrain's grid a part of the overturned truck catches within a
    // second or so and stops it in one step, whatever the push.
    const float yaw = w.game.yardYaw();
    const glm::vec3 y = w.game.yard();
    w.game.obstacle({y.x, w.game.groundAt(y.x, y.z) + 0.05f - 0.5f, y.z}, {60, 1, 60});
    w.game.teleport(w.game.yard() + glm::vec3(0, 1.5f, 0), platform::angles::fromEuler({0, yaw, 90}));
    w.game.run(1);
    const float before = w.vc.resetTime;
    for (int k = 0; k < 400; ++k) {  // 8 s sliding along at 4 m/s
        // The trailer goes along, or the hitch would hold the truck back.
        w.game.truckBody().setVelocity(content::forwardFromYaw(yaw) * 4.0f);
        w.game.trailerGO->getComponent<platform::Rigidbody>()->setVelocity(content::forwardFromYaw(yaw) *
                                                                           4.0f);
        w.game.frames(1);
        ASSERT_GE(w.vc.speed, 5) << k;
    }
    EXPECT_EQ(w.vc.resetTime, before);
    EXPECT_EQ(w.stops, 0);
}

TEST(TractionTest, ResetPositionIsTheNearestCheckpointFirstOfEquals) {
    OverturnWorld w;
    w.game.truckBody().setKinematic(true);
    const glm::vec3 a = w.checkPoint(0), b = w.checkPoint(1);
    // Halfway between two checkpoints (15 m apart along z): the first one.
    w.game.teleport((a + b) * 0.5f);
    EXPECT_EQ(w.rules->ResetPosition(w.vc), a);
    w.game.teleport(b + glm::vec3(0, 0, 1));
    EXPECT_EQ(w.rules->ResetPosition(w.vc), b);
    // Without checkpoints: set upright just above where it lies.
    w.gm.checkPoints.clear();
    const glm::vec3 here = w.game.truckGO->transform().position();
    EXPECT_EQ(w.rules->ResetPosition(w.vc), here + glm::vec3(0, 1.5f, 0));
}

namespace {

// The first seed at which the weather's next draws go: rain, dry.
uint64_t seedWithRainNext() {
    for (uint64_t seed = 1;; ++seed) {
        platform::Random r(seed);
        const float a = r.value(), b = r.value();
        if (a > 0.93f && b <= 0.93f) return seed;
    }
}

}  // namespace

TEST(TractionTest, WeatherDrawsEvery350SecondsAndRainMeansMud) {
    TractionWorld w;  // the game's weather drew at its start, a second ago
    auto& terrain = w.terrain();
    auto& rain = *w.game.scene().find("Weather")->getComponent<RainEffect>();
    // The friction was set from the configured intensity at the start, once.
    const float friction = terrain.friction;
    rain.RainIntensity = 0;
    w.gm.rain = w.gm.inDirt = false;
    platform::Random::shared().setSeed(seedWithRainNext());

    // The clock stops while the time scale is 0.
    w.game.engine.time().timeScale = 0;
    w.game.run(400);
    w.game.engine.time().timeScale = 1;
    EXPECT_FALSE(w.gm.rain);
    w.game.run(347);
    EXPECT_FALSE(w.gm.rain);
    w.game.run(3);
    EXPECT_TRUE(w.gm.rain);
    EXPECT_EQ(rain.RainIntensity, 1);
    EXPECT_TRUE(w.gm.inDirt);
    EXPECT_FLOAT_EQ(terrain.friction, friction) << "later weather leaves the friction alone";
    // While it rains every frame is mud, whatever a mud zone's exit said.
    w.gm.inDirt = false;
    w.game.frames(1);
    EXPECT_TRUE(w.gm.inDirt);
    w.clear();
    w.game.frames(1);
    ASSERT_FALSE(w.forward.empty());
    for (float s : w.forward) EXPECT_TRUE(s == 0.2f || s == 0.33f) << s;

    w.game.run(350);
    EXPECT_FALSE(w.gm.rain);
    EXPECT_EQ(rain.RainIntensity, 0);
    EXPECT_FALSE(w.gm.inDirt);
}
