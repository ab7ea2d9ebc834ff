// The level rules while a level runs: crashes, falls, speed, rollover, time limit, win and lose.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/ShippedGame.h"
#include "platform/math/Angles.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

using namespace loghaul;
using namespace loghaul::test;

namespace {

// The limit is the number of the crash that ends the run: with 2 the second is fatal. A limit of 0
// makes the first one fatal.
ShippedLevel crashLevel(int limit) {
    ShippedLevel l;
    l.enableCrashes = true;
    l.crashCount = limit;
    return l;
}

// A rotation whose roll reads back as `roll` or just inside the unexploding side of 60..300:
// an input of exactly 60 may read 60.000004, and the rule is on the reading.
glm::quat readingRoll(float roll) {
    const float target = platform::angles::wrap360(roll);
    // Compared after wrapping, so just exact 60 and 300 get the special treatment; -61, for
    // example, becomes 299 and is passed through as it is.
    const bool boundaryLow = target == 60, boundaryHigh = target == 300;
    float in = roll;
    // Each pass moves the input by one representable float, down for 60 and up for 300, until the
    // reading no longer falls on the exploding side. Other rolls leave in the first pass, and the
    // cap of 256 ends the search in any case.
    for (int i = 0; i < 256; ++i) {
        const float out = platform::angles::toEuler(platform::angles::fromEuler({0, 0, in})).z;
        if (boundaryLow && out > target)
            in = std::nextafter(in, -1e9f);
        else if (boundaryHigh && out < target)
            in = std::nextafter(in, 1e9f);
        else
            break;
    }
    return platform::angles::fromEuler({0, 0, in});
}

int count(const std::vector<GameState>& v, GameState s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

// Rams a wall across the depot yard at `kmh`, from a few metres before it.
void ramWall(ShippedGame& g, float kmh) {
    g.yardWall();
    // Converts km/h to m/s: 40 km/h becomes about 11.1.
    g.launchFromYard(kmh / 3.6f);
    // Long enough to reach the wall but shorter than the 0.7 s between an explosion and its loss,
    // so callers can still see the state in between.
    g.run(0.4f);
}

}  // namespace

// 40 km/h is below the explosion speed and one crash is below the limit of 3. The further 1.5 s
// would bring out a delayed loss if one had been started.
TEST(LevelRules, SlowCrashBelowTheLimitOnlyCountsIt) {
    ShippedGame g(withLevels({crashLevel(3)}));
    g.startCareer(0);
    ramWall(g, 40);
    EXPECT_EQ(g.gm->crashCounter, 1);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    g.run(1.5f);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    EXPECT_EQ(count(g.broadcasts, GameState::Lose), 0);
}

// One crash out of three is not enough to lose by count, so the speed of 55 km/h must be what
// destroys the car.
TEST(LevelRules, CrashAboveFiftyKmhExplodesTheCarAndLosesAfterSevenTenths) {
    ShippedGame g(withLevels({crashLevel(3)}));
    g.startCareer(0);
    ramWall(g, 55);
    ASSERT_EQ(g.gm->crashCounter, 1);
    // The explosion leaves Play silently; the loss follows 0.7 s later.
    EXPECT_EQ(g.gm->gameState, GameState::Pause);
    EXPECT_TRUE(g.gm->explosionGO->activeSelf());
    EXPECT_EQ(count(g.broadcasts, GameState::Pause), 0);
    // The 0.7 s count from the impact, part of which already passed inside ramWall, so half a
    // second more is enough for the loss to arrive.
    g.run(0.5f);
    EXPECT_EQ(g.gm->gameState, GameState::Lose);
    EXPECT_EQ(count(g.broadcasts, GameState::Lose), 1);
    EXPECT_FALSE(g.truckGO->activeSelf());
    EXPECT_EQ(g.engine.time().timeScale, 0);
}

TEST(LevelRules, CrashAtTheLimitIsFatal) {
    ShippedGame g(withLevels({crashLevel(2)}));
    g.startCareer(0);
    g.gm->AddCrash();
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    // Lets the crash timeout run out; a second call right away would be ignored and the counter
    // would stay at 1.
    g.run(1.1f);
    g.gm->AddCrash();
    EXPECT_EQ(g.gm->crashCounter, 2);
    EXPECT_EQ(g.gm->gameState, GameState::Pause);
    g.run(0.8f);
    EXPECT_EQ(g.gm->gameState, GameState::Lose);
}

TEST(LevelRules, CrashLimitZeroMakesTheFirstCrashFatal) {
    ShippedGame g(withLevels({crashLevel(0)}));
    g.startCareer(0);
    g.gm->AddCrash();
    EXPECT_EQ(g.gm->gameState, GameState::Pause);
}

// A crash opens a timeout of about a second in which further ones are ignored: a gap of 0.96 s
// still counts once, 1.5 s counts twice. The limit of 5 keeps the count itself from ending the
// run.
TEST(LevelRules, CrashesWithinTheTimeoutCountOnce) {
    struct Case {
        float gap;
        int counted;
    };
    for (Case c : {Case{0.5f, 1}, Case{0.96f, 1}, Case{1.5f, 2}}) {
        ShippedGame g(withLevels({crashLevel(5)}));
        g.startCareer(0);
        g.gm->AddCrash();
        g.run(c.gap);
        g.gm->AddCrash();
        EXPECT_EQ(g.gm->crashCounter, c.counted) << "gap " << c.gap;
    }
}

TEST(LevelRules, CrashTimeoutDoesNotRunOutsidePlay) {
    ShippedGame g(withLevels({crashLevel(5)}));
    g.startCareer(0);
    g.gm->AddCrash();
    g.gm->ChangeGameState(GameState::Pause);
    // Twice as long as would be needed in play, yet the next crash is still ignored because the
    // timeout stands still during Pause.
    g.run(2);
    g.gm->ChangeGameState(GameState::Play);
    g.gm->AddCrash();
    EXPECT_EQ(g.gm->crashCounter, 1);
}

// 60 km/h would explode the car in a level that counts crashes. Without counting, neither the real
// impact nor the direct call has any effect.
TEST(LevelRules, CrashesAreNotCountedWithoutCrashCounting) {
    ShippedLevel l;
    l.startPointNum = 2;
    ShippedGame g(withLevels({l}));
    g.startCareer(0);
    ramWall(g, 60);
    g.gm->AddCrash();
    EXPECT_EQ(g.gm->crashCounter, 0);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
}

TEST(LevelRules, CrashAfterAFallIsFatal) {
    ShippedGame g(withLevels({crashLevel(5)}));
    g.startCareer(0);
    // Dropped onto the top of the wall (3 m high): the chassis lands on it.
    const glm::vec3 w = g.yardWall().transform().position();
    // The wall's centre plus 1.5 m is its top, and the truck starts 1.95 m above that. It is
    // turned to the yard's direction.
    g.teleport({w.x, w.y + 1.5f + 0.75f + 1.2f, w.z}, platform::angles::fromEuler({0, g.yardYaw(), 0}));
    g.run(1.0f);
    EXPECT_GE(g.gm->crashCounter, 1);
    // Staying under the limit of 5 shows that the fall ended the run and not the number of
    // contacts reported on landing.
    EXPECT_LT(g.gm->crashCounter, 5);
    EXPECT_NE(g.gm->gameState, GameState::Play);
    g.run(1.0f);
    EXPECT_EQ(g.gm->gameState, GameState::Lose);
    EXPECT_EQ(count(g.broadcasts, GameState::Lose), 1);
}

// The rule compares the car's height at the crash with the last sample. A drop of 0.1 m is
// harmless and 0.16 m is already fatal, so the limit lies between them.
TEST(LevelRules, DropSinceTheLastSampleDecidesAFall) {
    struct Case {
        float drop;
        bool fatal;
    };
    for (Case c : {Case{0.1f, false}, Case{0.16f, true}, Case{0.5f, true}}) {
        ShippedGame g(withLevels({crashLevel(5)}));
        g.startCareer(0);
        // Holds the car in place, so that the one change in height is the one made by hand below.
        g.truckBody().setKinematic(true);
        g.run(0.3f);  // a fresh height sample of the car at rest
        platform::Transform& t = g.truckGO->transform();
        // No frame passes between this move and the crash, so the sample still holds the old
        // height.
        t.setPosition(t.position() - glm::vec3(0, c.drop, 0));
        g.gm->AddCrash();
        EXPECT_EQ(g.gm->gameState == GameState::Pause, c.fatal) << "drop " << c.drop;
    }
}

// Rolls strictly between 60 and 300 explode. The two limits themselves do not, and -61 does
// because it reads as 299.
TEST(LevelRules, RolloverBeyondSixtyDegreesExplodesInCareer) {
    struct Case {
        float roll;
        bool explodes;
    };
    for (Case c : {Case{61, true}, Case{299, true}, Case{-61, true}, Case{60, false}, Case{300, false},
                   Case{30, false}, Case{180, true}}) {
        ShippedGame g(withLevels({ShippedLevel{}}));
        g.startCareer(0);
        g.truckBody().setKinematic(true);
        g.truckGO->transform().setRotation(readingRoll(c.roll));
        const float reads = g.truckGO->transform().eulerAngles().z;
        // Confirms the angle the game will see, so a failure at a limit points to the rule and not
        // to rounding in the rotation.
        EXPECT_NEAR(reads, platform::angles::wrap360(c.roll), 1e-4f);
        g.frames(1);
        EXPECT_EQ(g.gm->rolling(), c.explodes)
            << "roll " << c.roll << " reads " << g.truckGO->transform().eulerAngles().z;
        EXPECT_EQ(g.gm->gameState == GameState::Pause, c.explodes) << "roll " << c.roll;
    }
}

TEST(LevelRules, RolloverExplodesOncePerRun) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startCareer(0);
    g.truckBody().setKinematic(true);
    g.truckGO->transform().setRotation(platform::angles::fromEuler({0, 0, 90}));
    g.frames(1);
    ASSERT_TRUE(g.gm->rolling());
    g.run(1);
    EXPECT_EQ(count(g.broadcasts, GameState::Lose), 1);
    // Back in play with the car still on its side: no second explosion.
    g.gm->ChangeGameState(GameState::Play);
    // The loss hid the truck and stopped time. Both are undone by hand, since with time stopped a
    // second explosion could not show itself.
    g.truckGO->setActive(true);
    g.engine.time().timeScale = 1;
    g.run(1);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
}

// 120 degrees is well inside the range that explodes the car in career, so the mode alone makes
// the difference.
TEST(LevelRules, NoRollExplodesTheCarInFreeride) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startFreeride();
    g.truckBody().setKinematic(true);
    g.truckGO->transform().setRotation(platform::angles::fromEuler({0, 0, 120}));
    g.frames(2);
    EXPECT_FALSE(g.gm->rolling());
    EXPECT_EQ(g.gm->gameState, GameState::Play);
}

TEST(LevelRules, TimeLimitLosesInTheFrameTheTimerGoesBelowZero) {
    ShippedLevel l;
    l.timeLimit = 3;
    ShippedGame g(withLevels({l}));
    g.startCareer(0, 0);
    EXPECT_TRUE(g.gm->countTime);
    EXPECT_FLOAT_EQ(g.gm->timer, 3);
    int frames = 0;
    // The frame cap ends the loop if the limit does not work, so the test fails instead of
    // hanging.
    while (g.gm->gameState == GameState::Play && frames < 400) {
        g.frames(1);
        ++frames;
    }
    EXPECT_EQ(g.gm->gameState, GameState::Lose);
    EXPECT_LT(g.gm->timer, 0);
    // The timer may be at most one and a half steps below zero, which shows that the loss came in
    // the very frame that crossed it and not in a later one.
    EXPECT_GT(g.gm->timer, -kShippedStep * 1.5f);
    EXPECT_EQ(g.engine.time().timeScale, 0);
    EXPECT_EQ(count(g.broadcasts, GameState::Lose), 1);
}

TEST(LevelRules, LevelWithoutTimeLimitNeverTimesOut) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startCareer(0);
    EXPECT_FALSE(g.gm->countTime);
    g.run(20);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
}

// At 5 m/s, which is 18 km/h, a single frame is enough to hide the selector that was shown at
// rest.
TEST(LevelRules, GearSelectorShowsOnlyNearlyAtRest) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startCareer(0, 2);
    EXPECT_TRUE(g.gm->GearBoxButton->activeSelf());
    g.truckBody().setVelocity({0, 0, 5});
    g.frames(1);
    EXPECT_FALSE(g.gm->GearBoxButton->activeSelf());
}

// The explosion has already set Pause without a broadcast, and a loss requested from there must
// still hide the truck and be broadcast once.
TEST(LevelRules, LoseWhilePausedAfterAnExplosionRunsTheLosePath) {
    ShippedGame g(withLevels({crashLevel(0)}));
    g.startCareer(0);
    g.gm->AddCrash();
    ASSERT_EQ(g.gm->gameState, GameState::Pause);
    g.gm->ChangeGameState(GameState::Lose);
    EXPECT_FALSE(g.truckGO->activeSelf());
    EXPECT_EQ(count(g.broadcasts, GameState::Lose), 1);
    // The explosion's own request 0.7 s later is for the state that is already current.
    g.engine.time().timeScale = 1;
    g.run(1);
    EXPECT_EQ(count(g.broadcasts, GameState::Lose), 1);
}
