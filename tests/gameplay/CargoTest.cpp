// Loads: career cargo on the load bed, log-loading levels, freeride log spots, the log components.
#include <gtest/gtest.h>

#include "tests/support/ShippedGame.h"
#include "gameplay/CargoCollider.h"
#include "gameplay/Log.h"
#include "gameplay/LogDestroy.h"
#include "gameplay/LogTrigger.h"
#include "gameplay/LogsLoadTrigger.h"
#include "platform/audio/AudioSource.h"
#include "platform/math/Angles.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

using namespace loghaul;
using namespace loghaul::test;

namespace {

// The barrels flag picks the load that appears on the bed: BarrelsLoad when set, LogsLoad
// otherwise.
ShippedLevel cargoLevel(bool barrels = false) {
    ShippedLevel l;
    l.enableCargo = true;
    l.barrels = barrels;
    return l;
}

// `logs` is the number that must lie on the bed at the same time to win the level.
ShippedLevel logLevel(int logs) {
    ShippedLevel l;
    l.loadLogs = true;
    l.logsCount = logs;
    return l;
}

// Logs lie along the bed (its X), side by side across it.
platform::GameObject& logIn(ShippedGame& g, float across = 0) {
    const platform::Transform& bed = g.loadBed->transform();
    // The point is in the bed's own space, 0.4 m above its origin, so it holds for any position
    // and heading of the truck. Callers that put in several logs use different `across` values,
    // such as -0.8, 0 and 0.8, to keep them from overlapping.
    platform::GameObject& log = g.dropLog(bed.transformPoint({0, 0.4f, across}));
    log.transform().setRotation(bed.rotation());
    return log;
}

// Open flat ground with nothing on it: the middle of the depot yard, `up` metres above it.
glm::vec3 openGround(ShippedGame& g, float up) {
    const glm::vec2 c = g.map().roads().places().front().centre;
    // The place's centre is a 2D map point, so its y is the world's z; the height comes from the
    // ground at that point.
    return {c.x, g.groundAt(c.x, c.y) + up, c.y};
}

// Away from every delivery zone (spawn point 5 is none), where a load on the bed stays on it.
void awayFromDeliveryZones(ShippedGame& g) {
    // Index 4 is spawn point 5, as the list counts from zero.
    const platform::Transform& sp = g.parts->spawnPoints[4]->transform();
    g.park(sp.position().x, sp.position().z, sp.eulerAngles().y);
    g.run(1);
}

// Tells how often a state was announced, so a test can catch a win or loss that is sent twice.
int count(const std::vector<GameState>& v, GameState s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

}  // namespace

TEST(Cargo, BarrelsArePlacedAfterOneSecondAndTheLidLiftsASecondLater) {
    ShippedGame g(withLevels({cargoLevel(true)}));
    // No time runs after the start, so the steps below add up from zero: nothing at 0.9 s, the
    // load at 1.1 s, the lid gone by 2.1 s.
    g.startCareer(0, 0);
    EXPECT_TRUE(g.gm->topCollider->activeSelf());
    g.run(0.9f);
    EXPECT_EQ(g.gm->cargoObject(), nullptr);
    g.run(0.2f);
    ASSERT_NE(g.gm->cargoObject(), nullptr);
    EXPECT_EQ(g.gm->cargoObject()->name, "BarrelsLoad");
    EXPECT_EQ(g.gm->cargoObject()->transform().parent(), &g.loadBed->transform());
    EXPECT_NE(g.loadBed->getComponent<CargoCollider>(), nullptr);
    // The lid has to stay on for the first second after the load appears, while the load settles
    // beneath it.
    EXPECT_TRUE(g.gm->topCollider->activeSelf());
    g.run(1.0f);
    EXPECT_FALSE(g.gm->topCollider->activeSelf());
    // The load rests on the bed: every barrel within its box.
    g.run(2);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    const platform::Transform& bed = g.loadBed->transform();
    for (platform::Transform* barrel : g.gm->cargoObject()->transform().children()) {
        // Measured in the bed's space, so the limits of 2.5 m along and 1.3 m across hold however
        // the truck stands or leans.
        const glm::vec3 local = bed.inverseTransformPoint(barrel->position());
        EXPECT_LT(std::abs(local.x), 2.5f) << barrel->gameObject().name;
        EXPECT_LT(std::abs(local.z), 1.3f) << barrel->gameObject().name;
        EXPECT_GT(local.y, 0) << barrel->gameObject().name;
    }
}

TEST(Cargo, LoadLostOffTheBedLosesACareerCargoLevel) {
    ShippedGame g(withLevels({cargoLevel()}));
    // Three seconds cover both the placing of the load and the lifting of the lid, so a log can
    // leave the bed.
    g.startCareer(0, 3);
    ASSERT_NE(g.gm->cargoObject(), nullptr);
    EXPECT_EQ(g.gm->cargoObject()->name, "LogsLoad");
    ASSERT_EQ(g.gm->gameState, GameState::Play);
    // One log of the load (the bed carries them now) falls off.
    platform::Ref<platform::GameObject> log;
    // There is no break, so the last log among the bed's children is taken; which one doesn't
    // matter, as losing any single log should be enough.
    for (platform::Transform* t : g.loadBed->transform().children())
        if (t->gameObject().getComponent<Log>()) log = &t->gameObject();
    ASSERT_TRUE(log);
    log->transform().setPosition(g.truckGO->transform().position() + g.truckGO->transform().right() * 8.0f);
    // The loss isn't immediate: after two frames the game is still in play, and within the next
    // 0.75 s it is lost, with one broadcast.
    g.frames(2);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    g.run(0.75f);
    EXPECT_EQ(g.gm->gameState, GameState::Lose);
    EXPECT_EQ(count(g.broadcasts, GameState::Lose), 1);
}

TEST(Cargo, LogsLeavingTheBedDoNothingInFreerideOrLogLevels) {
    for (bool freeride : {true, false}) {
        ShippedGame g(withLevels({logLevel(5)}));
        if (freeride) {
            g.startFreeride(1);
            awayFromDeliveryZones(g);
        } else {
            g.startCareer(0, 1);
        }
        // A log-loading level's bed carries a CargoCollider too; freeride puts none there.
        g.loadBed->addComponent<CargoCollider>();
        // A Ref rather than a plain pointer, so the check below can tell if the log was removed
        // during that second, which would make the rest of the test meaningless.
        platform::Ref<platform::GameObject> log = &logIn(g);
        g.run(1);
        ASSERT_TRUE(log);
        log->transform().setPosition(g.truckGO->transform().position() +
                                     g.truckGO->transform().right() * 10.0f);
        // Twice the 0.75 s in which a career cargo level is lost, so a delayed loss would have
        // shown by now.
        g.run(1.5f);
        EXPECT_EQ(g.gm->gameState, GameState::Play) << (freeride ? "freeride" : "log level");
    }
}

TEST(Cargo, EnoughLogsOnTheBedWinALogLoadingLevelOneSecondLater) {
    ShippedGame g(withLevels({logLevel(3)}));
    g.startCareer(0, 1);
    EXPECT_NE(g.loadBed->getComponent<CargoCollider>(), nullptr);
    // The count follows the logs on the bed in both directions. Here it runs 1, 2, back to 1 when
    // one is moved off, then 2 and 3, with the replacement taking the middle place that was freed.
    logIn(g, -0.8f);
    g.run(0.6f);
    EXPECT_EQ(g.gm->loggedCount(), 1);
    platform::Ref<platform::GameObject> second = &logIn(g, 0);
    g.run(0.6f);
    EXPECT_EQ(g.gm->loggedCount(), 2);
    // One falls out again before the third arrives.
    ASSERT_TRUE(second);
    second->transform().setPosition(g.truckGO->transform().position() +
                                    g.truckGO->transform().right() * 8.0f);
    g.run(0.3f);
    EXPECT_EQ(g.gm->loggedCount(), 1);
    logIn(g, 0);
    g.run(0.6f);
    logIn(g, 0.8f);
    // Short enough to see the state between the third log and the win: the count is full and the
    // CargoCollider is already gone, but the game is still in play. The 0.8 s below brings the
    // total to 1.1 s, past the one-second wait.
    g.run(0.3f);
    ASSERT_EQ(g.gm->loggedCount(), 3);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    EXPECT_EQ(g.loadBed->getComponent<CargoCollider>(), nullptr);
    g.run(0.8f);
    EXPECT_EQ(g.gm->gameState, GameState::Win);
    EXPECT_EQ(count(g.broadcasts, GameState::Win), 1);
    EXPECT_EQ(g.data().levelSettings[0]->state, LevelSettings::LevelState::Clear);
}

TEST(Cargo, LogCountNeverGoesBelowZero) {
    ShippedGame g(withLevels({logLevel(3)}));
    g.startCareer(0);
    // Both removals come with nothing loaded. If the count went to -2, the AddLog() below would
    // bring it to -1 instead of 1.
    g.gm->RemoveLog();
    g.gm->RemoveLog();
    EXPECT_EQ(g.gm->loggedCount(), 0);
    g.gm->AddLog();
    EXPECT_EQ(g.gm->loggedCount(), 1);
}

TEST(Cargo, LogsPutInOnlyThudOutsideLogLoadingLevels) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startCareer(0, 1);
    auto* counter = g.loadBed->getComponent<LogsLoadTrigger>();
    ASSERT_NE(counter, nullptr);
    ASSERT_NE(counter->audioSource(), nullptr);
    logIn(g);
    g.frames(3);
    // One sound after three frames shows that it is played when the log enters, not repeated while
    // the log lies there.
    EXPECT_EQ(counter->audioSource()->oneShotCount(), 1);
    EXPECT_EQ(g.gm->loggedCount(), 0);
}

TEST(Cargo, FreerideSpotsAreRefilledOnStartAndEveryFiveMinutes) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startFreeride(1);
    // Counts cargo within 3 m of a spot, so a log carried off no longer belongs to it.
    auto logsAt = [&](platform::GameObject& spot) {
        int n = 0;
        for (platform::GameObject* o : g.cargoObjects())
            if (glm::distance(o->transform().position(), spot.transform().position()) < 3) ++n;
        return n;
    };
    for (auto& spot : g.parts->logSpawnPoints) EXPECT_EQ(logsAt(*spot), 1);
    const size_t spots = g.parts->logSpawnPoints.size();
    std::vector<platform::GameObject*> logs = g.cargoObjects();
    ASSERT_EQ(logs.size(), spots);
    // New logs land under the spot's grandparent, at the spot's local pose.
    platform::Transform& spot = g.parts->logSpawnPoints[0]->transform();
    EXPECT_EQ(logs[0]->transform().parent(), spot.parent()->parent());
    // The new log lies a quarter turn from its spot. The sum is wrapped because it can pass a full
    // circle: a spot at 300 degrees gives 390, which reads as 30.
    EXPECT_NEAR(logs[0]->transform().localEulerAngles().y,
                platform::angles::wrap360(spot.localEulerAngles().y + 90), 0.5f);
    // The refill at the start sets the timer to 300, and startFreeride(1) has already run one
    // second of it.
    EXPECT_NEAR(g.gm->spawnLogsTimer(), 300 - 1, 0.05f);

    // One log is carried away; the others still lie in their spots.
    platform::Ref<platform::GameObject> carried = logs[0];
    platform::Ref<platform::GameObject> left = logs[1];
    carried->transform().setPosition(openGround(g, 1));
    // Freeride's interstitial comes at 240 s of play and holds the game's clock until it is closed.
    g.run(240 - 1 + 0.5f);
    EXPECT_NEAR(g.gm->spawnLogsTimer(), 300 - 240, 0.05f);
    ASSERT_TRUE(g.closeAd());
    // Stops 0.1 s before the timer ends, so the old logs must still be there. The 0.3 s after that
    // crosses zero, and the timer starts again from 300.
    g.run(300 - 240 - 0.1f);
    EXPECT_TRUE(left);
    g.run(0.3f);
    EXPECT_NEAR(g.gm->spawnLogsTimer(), 300, 0.3f);
    EXPECT_TRUE(carried);
    EXPECT_FALSE(left);
    for (auto& spot : g.parts->logSpawnPoints) EXPECT_EQ(logsAt(*spot), 1);
    // Each spot has its one new log, and the log that was carried away is kept as well, hence one
    // more than the spots.
    EXPECT_EQ(g.cargoObjects().size(), spots + 1);
}

TEST(Cargo, RespawnTimerCountsOnlyInPlay) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startFreeride(1);
    const float t = g.gm->spawnLogsTimer();
    g.gm->ChangeGameState(GameState::Pause);
    g.run(2);
    // Compared exactly: the timer isn't touched at all while the game is paused.
    EXPECT_EQ(g.gm->spawnLogsTimer(), t);
}

TEST(Cargo, LogTriggerCarriesLogsAndLogDestroyGoesWithItsCarrier) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startCareer(0, 1);
    platform::GameObject& grab = g.scene().create("Grapple");
    // The trigger box below is centred on `in` and reaches 2.5 m along z, so 20 m away is clearly
    // outside it.
    const glm::vec3 in = openGround(g, 2), out = in + glm::vec3(0, 0, 20);
    grab.transform().setPosition(in);
    auto& box = grab.addComponent<platform::BoxCollider>();
    box.setSize({3, 4, 5});
    box.setTrigger(true);
    grab.addComponent<LogTrigger>();
    platform::Ref<platform::GameObject> log = &g.dropLog(in);
    g.frames(2);
    ASSERT_EQ(log->transform().parent(), &grab.transform());
    log->transform().setPosition(out);
    g.frames(2);
    // A log that leaves isn't given back to its earlier parent but goes under the truck's parent.
    EXPECT_EQ(log->transform().parent(), g.truckGO->transform().parent());
    // Back in the grapple, then the grapple is hidden: the log goes with it.
    log->transform().setPosition(in);
    g.frames(2);
    ASSERT_EQ(log->transform().parent(), &grab.transform());
    // Only the grapple is switched off; the log goes because it is a child of it at that moment,
    // which the check above makes sure of.
    grab.setActive(false);
    g.frames(1);
    EXPECT_FALSE(log);
}

TEST(Cargo, LogsSettleToSleepSooner) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    platform::GameObject& log = g.dropLog(openGround(g, 2));
    // The threshold is read after the log's first frame, by which time the log's components have
    // raised it.
    g.frames(1);
    EXPECT_FLOAT_EQ(log.getComponent<platform::Rigidbody>()->sleepThreshold(), 0.1f);
}
