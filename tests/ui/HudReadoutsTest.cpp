// The HUD's readouts on the game as it ships: the speed and gear while driving, the drivetrain
// tags, and the objective line of each kind of run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gameplay/CheckPoint.h"
#include "tests/support/ShippedGame.h"
#include "ui/UIMaster.h"

using namespace loghaul;
using loghaul::test::ShippedGame;
using loghaul::test::ShippedLevel;
using loghaul::test::withLevels;

namespace {

// The tests compare labels with these texts taken from the running HUD, so rewording a text there
// does not break a test here.
const HudTexts& texts(ShippedGame& g) {
    return g.screens->hud->texts;
}

// Looks the checkpoint up by its own ind, not by its place in the list, so the numbers of a
// level's route can be passed straight in. An unknown number throws with that number in the
// message.
CheckPoint& checkpoint(ShippedGame& g, int ind) {
    for (auto& cp : g.gm->checkPoints)
        if (cp->ind == ind) return *cp;
    throw std::runtime_error("no checkpoint " + std::to_string(ind));
}

// Stands the truck in a checkpoint's volume, facing its way, and lets the trigger see it.
void passCheckpoint(ShippedGame& g, int ind) {
    const platform::Transform& t = checkpoint(g, ind).transform();
    g.park(t.position().x, t.position().z, t.eulerAngles().y);
    g.run(0.3f);
}

}  // namespace

TEST(HudReadouts, TheSpeedLabelFollowsTheTruckWhileDriving) {
    ShippedGame g;
    g.frames(2);
    g.startCareer(0, 2);
    EXPECT_EQ(g.text("SpeedText"), "0");
    g.drive(1);
    float fastest = 0;
    for (int i = 0; i < 8; ++i) {
        g.run(0.5f);
        SCOPED_TRACE(testing::Message() << "after " << (i + 1) * 0.5f << " s");
        // The label is text, so it is parsed back before comparing. The tolerance of 1 leaves room
        // for a label in whole units: at a speed of 15.6 both "15" and "16" pass.
        EXPECT_NEAR(std::stof(g.text("SpeedText")), g.truck->speed, 1.0f);
        // currentGear counts from 0 and the label from 1, so gear 0 reads "D1".
        EXPECT_EQ(g.text("GearText"), "D" + std::to_string(g.truck->currentGear + 1));
        fastest = std::max(fastest, g.truck->speed);
    }
    // A truck standing still with "0" on the label would satisfy the speed checks in the loop;
    // this one makes sure they ran on real movement.
    EXPECT_GT(fastest, 15) << "the truck got going";
    EXPECT_TRUE(g.active("Speedometer"));
    EXPECT_FALSE(g.active("GearBox")) << "the selector is away while moving; the gear is read here";
}

TEST(HudReadouts, LowGearAndDiffLockShowWhileMovingAndReverseReadsR) {
    ShippedGame g;
    g.frames(2);
    g.startCareer(0, 2);
    EXPECT_FALSE(g.active("LowGearTag"));
    EXPECT_FALSE(g.active("DiffLockTag"));
    // The buttons carry the name of the state before the press: pressing LowGearOff brings the tag
    // up, and pressing LowGearOn takes it away.
    g.press("LowGearOff");
    g.press("DiffLockOff");
    g.drive(1);
    g.run(2);
    ASSERT_GT(g.truck->speed, 3);
    EXPECT_TRUE(g.active("LowGearTag"));
    EXPECT_TRUE(g.active("DiffLockTag"));
    // Just one of the two is switched back, which shows that the tags do not depend on each other.
    g.press("LowGearOn");
    EXPECT_FALSE(g.active("LowGearTag"));
    EXPECT_TRUE(g.active("DiffLockTag"));

    // The gear button is away while the truck moves, so the test waits for it to return. The cap
    // of 500 frames keeps a truck that never stops from hanging the test.
    g.drive(0, 1);
    for (int i = 0; i < 500 && !g.active("GearBoxButton"); ++i) g.frames(1);
    g.press("GearBoxButton");
    EXPECT_EQ(g.text("GearText"), "R");
}

TEST(HudReadouts, TheObjectiveOfARouteLevelFollowsTheCheckpoints) {
    // The designer's first level: checkpoints 1, 2, 3, 4, then the finish.
    ShippedGame g;
    g.frames(2);
    g.startCareer(0);
    const std::vector<int> route = g.data().levelSettings[0]->checkPoints;
    // The texts below spell out "of 4", so a route of another length stops the test here.
    ASSERT_EQ(route.size(), 4u);
    EXPECT_EQ(g.text("ObjectiveText"), "Checkpoint 1 of 4");
    // Passing route[i] makes the next checkpoint the objective, and i counts from 0, hence i + 2:
    // after route[0] the text is "Checkpoint 2 of 4". The last checkpoint has no successor and is
    // passed after the loop.
    for (size_t i = 0; i + 1 < route.size(); ++i) {
        passCheckpoint(g, route[i]);
        ASSERT_EQ(g.gm->gameState, GameState::Play);
        EXPECT_EQ(g.text("ObjectiveText"), "Checkpoint " + std::to_string(i + 2) + " of 4");
    }
    passCheckpoint(g, route.back());
    EXPECT_EQ(g.text("ObjectiveText"), texts(g).toFinish);
    EXPECT_FALSE(texts(g).toFinish.empty());
}

TEST(HudReadouts, WithALoadOnTheBedTheFinishIsADelivery) {
    ShippedLevel l;
    l.enableCargo = true;
    l.checkPoints = {1, 2};
    ShippedGame g(withLevels({l}));
    g.frames(2);
    g.startCareer(0, 2);
    EXPECT_EQ(g.text("ObjectiveText"), "Checkpoint 1 of 2");
    passCheckpoint(g, 1);
    passCheckpoint(g, 2);
    EXPECT_EQ(g.text("ObjectiveText"), texts(g).deliverToFinish);
    // If both texts were the same, the check above would pass even with the load ignored.
    EXPECT_NE(texts(g).deliverToFinish, texts(g).toFinish);
}

TEST(HudReadouts, ALoadingLevelCountsTheLogsOnBothHuds) {
    ShippedLevel l;
    l.loadLogs = true;
    l.logsCount = 3;
    ShippedGame g(withLevels({l}));
    g.frames(2);
    g.startCareer(0, 1);
    EXPECT_EQ(g.text("ObjectiveText"), "Logs 0 / 3");
    const platform::Transform& bed = g.loadBed->transform();
    // The offsets are in the bed's own space: each log starts 0.4 above it, and the two lie 0.8
    // apart so that the second does not land on the first. Each gets 0.6 s to settle and be
    // counted.
    for (float across : {-0.8f, 0.0f}) {
        g.dropLog(bed.transformPoint({0, 0.4f, across})).transform().setRotation(bed.rotation());
        g.run(0.6f);
    }
    // Two of the three wanted logs leave the level unfinished, so the label can be read at a
    // partial count.
    ASSERT_EQ(g.gm->loggedCount(), 2);
    EXPECT_EQ(g.text("ObjectiveText"), "Logs 2 / 3");
    g.press("CraneButton");
    ASSERT_TRUE(g.active("UIGameCrane"));
    EXPECT_EQ(g.text("CraneObjectiveText"), "Logs 2 / 3");
}

TEST(HudReadouts, FreerideSaysWhatToDo) {
    ShippedGame g;
    g.frames(2);
    g.startFreeride();
    EXPECT_EQ(g.text("ObjectiveText"), texts(g).freeride);
    EXPECT_FALSE(texts(g).freeride.empty());
}

// A timed level counts down on the driving HUD and on the crane's.
TEST(HudReadouts, TheCountdownShowsOnEveryHudOfATimedLevel) {
    ShippedLevel l;
    l.timeLimit = 90;
    ShippedGame g(withLevels({l}));
    g.frames(2);
    g.startCareer(0, 1);
    EXPECT_TRUE(g.active("TimerText"));
    // The limit of 90 is 01:30; a little of the level has already run, so the label is in the next
    // second down.
    EXPECT_EQ(g.text("TimerText"), "01:29");
    g.press("CraneButton");
    ASSERT_TRUE(g.active("UIGameCrane"));
    EXPECT_TRUE(g.active("CraneTimerText"));
    g.run(10);
    EXPECT_EQ(g.text("CraneTimerText"), "01:19");
    // The driving HUD's label has to keep counting while the crane's HUD is the one in use.
    EXPECT_EQ(g.text("TimerText"), "01:19");
}
