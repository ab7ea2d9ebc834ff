// Loads: career cargo on the load bed, log-loading levels, freeride log spots, the log components.
#include <gtest/gtest.h>

#include "tests/support/ShippedGame.h"
#include "gameplay/CargoCollider.h"
#include "gameplay/Log.h"
#include "gameplay/LogDestroy.h"
#include "gameplay/LogTrigger.h"
#include "gameplay/LogsLoadTrigger.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

using namespace loghaul;
using namespace loghaul::test;

namespace {

// A career level with a load placed on the bed: barrels if asked for, otherwise the object named
// "LogsLoad".
ShippedLevel cargoLevel(bool barrels = false) {
    ShippedLevel l;
    l.enableCargo = true;
    l.barrels = barrels;
    return l;
}

// A level won by putting the given number of logs on the bed.
ShippedLevel logLevel(int logs) {
    ShippedLevel l;
    l.loadLogs = true;
    l.logsCount = logs;
    return l;
}

// Logs lie along the bed, side by side across it.
glm::vec3 aboveTheBed(ShippedGame& g, float across = 0) {
    return g.loadBed->transform().position() + glm::vec3(across, 0.4f, 0);
}

// The log starts 0.4 above the bed's position and has to drop, so callers run some time before
// they look at the count.
platform::GameObject& logIn(ShippedGame& g, float across = 0) {
    return g.dropLog(aboveTheBed(g, across));
}

// Counting the broadcasts, instead of reading the current state, also catches a win or loss
// announced twice.
int count(const std::vector<GameState>& v, GameState s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

}  // namespace

// The checks bracket both delays: nothing at 0.9 s, the barrels at 1.1 s with the lid still on,
// and the lid gone at 2.1 s. The lid is active from the start, before there is any load.
TEST(Cargo, BarrelsArePlacedAfterOneSecondAndTheLidLiftsASecondLater) {
    ShippedGame g(withLevels({cargoLevel(true)}));
    g.startCareer(0, 0);
    EXPECT_TRUE(g.gm->topCollider->activeSelf());
    g.run(0.9f);
    EXPECT_EQ(g.gm->cargoObject(), nullptr);
    g.run(0.2f);
    ASSERT_NE(g.gm->cargoObject(), nullptr);
    EXPECT_EQ(g.gm->cargoObject()->name, "Barrels");
    EXPECT_EQ(g.gm->cargoObject()->transform().parent(), &g.loadBed->transform());
    EXPECT_NE(g.loadBed->getComponent<CargoCollider>(), nullptr);
    EXPECT_TRUE(g.gm->topCollider->activeSelf());
    g.run(1.0f);
    EXPECT_FALSE(g.gm->topCollider->activeSelf());
    // The load rests on the bed.
    g.run(2);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    EXPECT_NEAR(g.gm->cargoObject()->transform().position().x, g.loadBed->transform().position().x, 0.3f);
}

TEST(Cargo, LoadLostOffTheBedLosesACareerCargoLevel) {
    ShippedGame g(withLevels({cargoLevel()}));
    g.startCareer(0, 3);
    ASSERT_NE(g.gm->cargoObject(), nullptr);
    EXPECT_EQ(g.gm->cargoObject()->name, "LogsLoad");
    ASSERT_EQ(g.gm->gameState, GameState::Play);
    // Moving the load 8 units sideways takes it off the bed without driving. The loss is delayed:
    // the game is still in Play two frames later and has lost within the next 0.75 s, with a
    // single broadcast.
    g.gm->cargoObject()->transform().setPosition(g.truckGO->transform().position() + glm::vec3(8, 0, 0));
    g.frames(2);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    g.run(0.75f);
    EXPECT_EQ(g.gm->gameState, GameState::Lose);
    EXPECT_EQ(count(g.broadcasts, GameState::Lose), 1);
}

TEST(Cargo, LogsLeavingTheBedDoNothingInFreerideOrLogLevels) {
    for (bool freeride : {true, false}) {
        // Five logs are required and only one is dropped, so the level cannot be won and Play is
        // the expected state throughout.
        ShippedGame g(withLevels({logLevel(5)}));
        if (freeride)
            g.startFreeride(1);
        else
            g.startCareer(0, 1);
        // A log-loading level's bed carries a CargoCollider too; freeride puts none there.
        g.loadBed->addComponent<CargoCollider>();
        platform::GameObject& log = logIn(g);
        g.run(1);
        log.transform().setPosition(g.truckGO->transform().position() + glm::vec3(10, 0, 0));
        g.run(1.5f);
        EXPECT_EQ(g.gm->gameState, GameState::Play) << (freeride ? "freeride" : "log level");
    }
}

// The count goes 1, 2, back to 1 when a log is taken away, then up to 3, so it follows what lies
// on the bed and not how many logs were ever dropped. Offsets of -0.8, 0 and 0.8 lay the logs side
// by side.
TEST(Cargo, EnoughLogsOnTheBedWinALogLoadingLevelOneSecondLater) {
    ShippedGame g(withLevels({logLevel(3)}));
    g.startCareer(0, 1);
    EXPECT_NE(g.loadBed->getComponent<CargoCollider>(), nullptr);
    logIn(g, -0.8f);
    g.run(0.6f);
    EXPECT_EQ(g.gm->loggedCount(), 1);
    platform::GameObject& second = logIn(g, 0);
    g.run(0.6f);
    EXPECT_EQ(g.gm->loggedCount(), 2);
    // One falls out again before the third arrives.
    second.transform().setPosition(g.truckGO->transform().position() + glm::vec3(8, 0, 0));
    g.run(0.3f);
    EXPECT_EQ(g.gm->loggedCount(), 1);
    logIn(g, 0);
    g.run(0.6f);
    logIn(g, 0.8f);
    g.run(0.3f);
    ASSERT_EQ(g.gm->loggedCount(), 3);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    // The collider is gone as soon as the count is complete, while the state is still Play and the
    // win is pending.
    EXPECT_EQ(g.loadBed->getComponent<CargoCollider>(), nullptr);
    // Together with the 0.3 s above this makes 1.1 s since the last log was dropped, just past the
    // one-second delay.
    g.run(0.8f);
    EXPECT_EQ(g.gm->gameState, GameState::Win);
    EXPECT_EQ(count(g.broadcasts, GameState::Win), 1);
    // Winning also records the level as cleared in the game data, beyond the state change.
    EXPECT_EQ(g.data().levelSettings[0]->state, LevelSettings::LevelState::Clear);
}

TEST(Cargo, LogCountNeverGoesBelowZero) {
    ShippedGame g(withLevels({logLevel(3)}));
    g.startCareer(0);
    g.gm->RemoveLog();
    g.gm->RemoveLog();
    EXPECT_EQ(g.gm->loggedCount(), 0);
    // Adding one afterwards proves that the counter itself stopped at zero: had it sunk to -2,
    // this would give -1.
    g.gm->AddLog();
    EXPECT_EQ(g.gm->loggedCount(), 1);
}

TEST(Cargo, LogsPutInOnlyThudOutsideLogLoadingLevels) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startCareer(0, 1);
    auto* counter = g.truckGO->findChild("LogCounter")->getComponent<LogsLoadTrigger>();
    ASSERT_NE(counter->audioSource(), nullptr);
    logIn(g);
    g.frames(3);
    // One sound over three frames means that the thud belongs to the log's arrival and does not
    // repeat while it lies there. The count stays at zero because this level does not ask for
    // logs.
    EXPECT_EQ(counter->audioSource()->oneShotCount(), 1);
    EXPECT_EQ(g.gm->loggedCount(), 0);
}

TEST(Cargo, FreerideSpotsAreRefilledOnStartAndEveryFiveMinutes) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startFreeride(1);
    // Counts the cargo objects within 3 units of a spot, so both an empty spot and a doubled log
    // fail the checks for exactly one.
    auto logsAt = [&](platform::GameObject& spot) {
        int n = 0;
        for (platform::GameObject* o : g.cargoObjects())
            if (glm::distance(o->transform().position(), spot.transform().position()) < 3) ++n;
        return n;
    };
    for (auto& spot : g.parts->logSpawnPoints) EXPECT_EQ(logsAt(*spot), 1);
    std::vector<platform::GameObject*> logs = g.cargoObjects();
    ASSERT_EQ(logs.size(), 3u);
    // New logs land under the spot's grandparent, at the spot's local pose.
    EXPECT_EQ(logs[0]->transform().parent()->gameObject().name, "Forest");
    EXPECT_NEAR(logs[0]->transform().eulerAngles().y, 90, 0.5f);
    // The countdown starts at 300 seconds and one second of freeride has already passed.
    EXPECT_NEAR(g.gm->spawnLogsTimer(), 300 - 1, 0.05f);

    // One log is carried away; the others still lie in their spots.
    platform::Ref<platform::GameObject> carried = logs[0];
    // A Ref reads as false once its object is destroyed, so it can still be tested after the
    // refill, when a raw pointer would dangle.
    platform::Ref<platform::GameObject> left = logs[1];
    carried->transform().setPosition({0, 1, 150});
    // This stops about 0.1 s before the refill, with the old logs still in place. The next 0.3 s
    // crosses it, and the timer is then about 0.2 s into its new count.
    g.run(300 - 1 - 0.1f);
    EXPECT_TRUE(left);
    g.run(0.3f);
    EXPECT_NEAR(g.gm->spawnLogsTimer(), 300, 0.3f);
    EXPECT_TRUE(carried);
    EXPECT_FALSE(left);
    for (auto& spot : g.parts->logSpawnPoints) EXPECT_EQ(logsAt(*spot), 1);
    // Three fresh logs plus the one carried away: a refill replaces logs still lying in their
    // spots but leaves those taken elsewhere.
    EXPECT_EQ(g.cargoObjects().size(), 4u);
}

TEST(Cargo, RespawnTimerCountsOnlyInPlay) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startFreeride(1);
    const float t = g.gm->spawnLogsTimer();
    g.gm->ChangeGameState(GameState::Pause);
    g.run(2);
    // Exact equality is meant here: while paused, the timer must not be touched at all.
    EXPECT_EQ(g.gm->spawnLogsTimer(), t);
}

TEST(Cargo, LogTriggerCarriesLogsAndLogDestroyGoesWithItsCarrier) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startCareer(0, 1);
    platform::GameObject& grab = g.scene().create("Grapple");
    grab.transform().setPosition({0, 2, 50});
    auto& box = grab.addComponent<platform::BoxCollider>();
    box.setSize({3, 4, 5});
    // As a trigger the box reports overlaps without pushing the log out, so the log can lie inside
    // it.
    box.setTrigger(true);
    grab.addComponent<LogTrigger>();
    platform::Ref<platform::GameObject> log = &g.dropLog({0, 2, 50});
    g.frames(2);
    ASSERT_EQ(log->transform().parent(), &grab.transform());
    // The box is 5 deep along z and the log moves 20, so it is well outside. It is then handed to
    // the truck's parent and not left under the grapple.
    log->transform().setPosition({0, 2, 70});
    g.frames(2);
    EXPECT_EQ(log->transform().parent(), g.truckGO->transform().parent());
    // Back in the grapple, then the grapple is hidden: the log goes with it.
    log->transform().setPosition({0, 2, 50});
    g.frames(2);
    ASSERT_EQ(log->transform().parent(), &grab.transform());
    grab.setActive(false);
    g.frames(1);
    // The log is destroyed, not merely hidden along with its parent, which is why it is held
    // through a Ref.
    EXPECT_FALSE(log);
}

TEST(Cargo, LogsSettleToSleepSooner) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    platform::GameObject& log = g.dropLog({0, 2, 50});
    g.frames(1);
    // A body can fall asleep once its motion drops below this threshold, so a larger value lets a
    // log come to rest earlier.
    EXPECT_FLOAT_EQ(log.getComponent<platform::Rigidbody>()->sleepThreshold(), 0.1f);
}
