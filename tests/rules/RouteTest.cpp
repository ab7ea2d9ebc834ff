// Route checkpoints, the finish zone and its marker, freeride delivery zones, the direction arrow.
#include <gtest/gtest.h>

#include "GameplayScene.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/FinishContainer.h"
#include "gameplay/TargetArrow.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/math/Angles.h"
#include "platform/physics/Rigidbody.h"

using namespace loghaul;
using namespace loghaul::test;

namespace {

// Checkpoint and finish numbers count from one, so the default finish 3 is spawnPoints[2]. The
// other fields keep their defaults, including the start at point 1.
TestLevel route(std::vector<int> checkPoints, int finish = 3) {
    TestLevel l;
    l.checkPoints = std::move(checkPoints);
    l.finishPointNum = finish;
    return l;
}

// Drives the truck into checkpoint `ind` (1-based) by putting it just before it and rolling in.
void enter(GameplayScene& g, platform::GameObject& zone) {
    // The truck is first put 8 m short of the zone's centre, so that moving to the centre counts
    // as entering. For a finish 10 m deep that is 3 m before its near edge. Two frames after each
    // move let physics notice the change. Only x and z come from the zone; the height is the
    // truck's own.
    const glm::vec3 p = zone.transform().position();
    g.teleport({p.x, 1.6f, p.z - 8});
    g.frames(2);
    g.teleport({p.x, 1.6f, p.z});
    g.frames(2);
}

// The result follows the order of the points in the scene, not the order of the route or of
// activation.
std::vector<int> activeCheckPoints(GameplayScene& g) {
    std::vector<int> out;
    for (auto* cp : g.checkPoints)
        if (cp->activeSelf()) out.push_back(cp->getComponent<CheckPoint>()->ind);
    return out;
}

}  // namespace

// The route is deliberately out of numerical order, so the next checkpoint must come from the list
// and not from counting up. Once the last one is passed, the finish becomes the target but the run
// is still in play until the truck enters it.
TEST(Route, CheckpointsLeadInOrderToTheFinish) {
    GameplayScene g({route({4, 7, 2})});
    g.startCareer(0);
    EXPECT_EQ(activeCheckPoints(g), std::vector<int>({4}));
    EXPECT_EQ(g.gm->target.get(), g.checkPoints[3]);
    enter(g, *g.checkPoints[3]);
    EXPECT_EQ(activeCheckPoints(g), std::vector<int>({7}));
    EXPECT_EQ(g.gm->target.get(), g.checkPoints[6]);
    enter(g, *g.checkPoints[6]);
    EXPECT_EQ(activeCheckPoints(g), std::vector<int>({2}));
    enter(g, *g.checkPoints[1]);
    EXPECT_TRUE(activeCheckPoints(g).empty());
    EXPECT_EQ(g.gm->target.get(), g.spawnPoints[2]);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    enter(g, *g.spawnPoints[2]);
    EXPECT_EQ(g.gm->gameState, GameState::Win);
}

TEST(Route, TheFinishWinsBeforeTheCheckpointsArePassed) {
    GameplayScene g({route({4, 7, 2})});
    g.startCareer(0);
    // No checkpoint has been entered at this point, so the win rests on the finish zone alone. The
    // marker must be hidden afterwards.
    enter(g, *g.spawnPoints[2]);
    EXPECT_EQ(g.gm->gameState, GameState::Win);
    EXPECT_FALSE(g.spawnPoints[2]->findChild("ArrowGO")->activeSelf());
}

TEST(Route, ARepeatedCheckpointActivatesBothSuccessors) {
    // Checkpoint 3 stands at positions 0 and 2 of the route, so entering it once activates what
    // follows each: 5 and then 6. The later one ends up as the target.
    GameplayScene g({route({3, 5, 3, 6})});
    g.startCareer(0);
    enter(g, *g.checkPoints[2]);
    EXPECT_EQ(activeCheckPoints(g), std::vector<int>({5, 6}));
    EXPECT_EQ(g.gm->target.get(), g.checkPoints[5]);  // the last one handled
}

TEST(Route, ACheckpointOffTheRouteOnlyDeactivatesItself) {
    GameplayScene g({route({4, 7})});
    g.startCareer(0);
    // Checkpoint 10 is on no route and is switched on by hand. Entering it must not advance the
    // route, which still waits at checkpoint 4.
    g.checkPoints[9]->setActive(true);
    enter(g, *g.checkPoints[9]);
    EXPECT_FALSE(g.checkPoints[9]->activeSelf());
    EXPECT_EQ(activeCheckPoints(g), std::vector<int>({4}));
    EXPECT_EQ(g.gm->target.get(), g.checkPoints[3]);
}

TEST(Route, ARouteOfOneCheckpointActivatesNoneAndKeepsTheTarget) {
    GameplayScene g({route({4, 7}), route({5})});
    g.startCareer(0);
    ASSERT_EQ(g.gm->target.get(), g.checkPoints[3]);
    // The second level's only checkpoint is 5, yet the target remains checkpoint 4 from the first
    // level. Running both levels in one scene is what makes the kept value visible.
    g.startCareer(1);
    EXPECT_TRUE(activeCheckPoints(g).empty());
    EXPECT_EQ(g.gm->target.get(), g.checkPoints[3]);
}

TEST(Route, FinishMarkerBobsAboveItsRestHeight) {
    GameplayScene g({route({4, 7})});
    g.startCareer(0);
    auto* fc = g.spawnPoints[2]->getComponent<FinishContainer>();
    ASSERT_NE(fc, nullptr);
    ASSERT_TRUE(fc->arrow);
    EXPECT_TRUE(fc->arrow->activeSelf());
    const float rest = fc->defPos.y;
    // Start values far outside any real height, so the first sample replaces both.
    float lo = 1e9f, hi = -1e9f;
    // 500 frames are 10 s, long enough to catch the extremes. The bounds describe a marker that
    // rises a little under 0.3 above its rest height and hardly dips below it.
    for (int i = 0; i < 500; ++i) {
        g.frames(1);
        const float y = fc->arrow->transform().position().y - rest;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    EXPECT_GT(hi, 0.26f);
    EXPECT_LT(hi, 0.3f);
    EXPECT_GT(lo, -0.03f);
    EXPECT_LT(lo, 0.02f);

    // With the time scale at 0 the frames still run but the marker must stand perfectly still,
    // hence the exact comparison.
    g.engine.time().timeScale = 0;
    const float y0 = fc->arrow->transform().position().y;
    g.frames(20);
    EXPECT_EQ(fc->arrow->transform().position().y, y0);
}

TEST(Route, LevelStartPutsMarkersBackAndRemovesFinishZones) {
    GameplayScene g({route({4, 7}, 3), route({4, 7}, 4)});
    g.startCareer(0, 1);
    auto* fc = g.spawnPoints[2]->getComponent<FinishContainer>();
    ASSERT_NE(fc, nullptr);
    const glm::vec3 rest = fc->defPos;
    // No settling time, so the marker's return is checked before any frame could move it. The old
    // zone's component is checked only after the next frame, when its removal has taken effect.
    g.startCareer(1, 0);
    platform::GameObject* marker = g.spawnPoints[2]->findChild("ArrowGO");
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_EQ(marker->transform().position(), rest);
    g.frames(1);
    EXPECT_EQ(g.spawnPoints[2]->getComponent<FinishContainer>(), nullptr);
    EXPECT_NE(g.spawnPoints[3]->getComponent<FinishContainer>(), nullptr);
}

TEST(Route, FreerideZonesTakeDeliveredLoadsAway) {
    GameplayScene g({route({4, 7})});
    g.startFreeride();
    // In freeride every spawn point except 5 and 7, at indices 4 and 6, becomes a delivery zone.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g.spawnPoints[static_cast<size_t>(i)]->getComponent<FinishContainer>() != nullptr,
                  i != 4 && i != 6)
            << "spawn point " << i + 1;
    const glm::vec3 zone = g.spawnPoints[0]->transform().position();
    const glm::vec3 notAZone = g.spawnPoints[4]->transform().position();
    // The references turn false once their object is destroyed, so they can be tested after the
    // zone has taken the log. Dropped 1 m above the centre, each log starts inside the volume,
    // which reaches 2 m up from there.
    platform::Ref<platform::GameObject> delivered = &g.dropLog(zone + glm::vec3(0, 1, 0));
    platform::Ref<platform::GameObject> kept = &g.dropLog(notAZone + glm::vec3(0, 1, 0));
    g.frames(5);
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(kept);
    // No payment in freeride, and the car itself is not taken.
    EXPECT_EQ(g.data().userCash, 0);
    enter(g, *g.spawnPoints[0]);
    EXPECT_TRUE(g.truckGO->activeSelf());
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    // The markers stay hidden in freeride.
    EXPECT_FALSE(g.spawnPoints[0]->findChild("ArrowGO")->activeSelf());
}

TEST(Route, FreerideZonesDoNothingOutsidePlay) {
    GameplayScene g({route({4, 7})});
    g.startFreeride();
    // The log is dropped into a real delivery zone, so only the paused state can explain why it
    // survives.
    g.gm->ChangeGameState(GameState::Pause);
    platform::Ref<platform::GameObject> log = &g.dropLog(g.spawnPoints[0]->transform().position());
    g.frames(5);
    EXPECT_TRUE(log);
}

TEST(Route, ArrowPointsAtTheTargetAndHidesInFreerideAndLogLevels) {
    TestLevel logs;
    logs.loadLogs = true;
    logs.logsCount = 3;
    GameplayScene g({route({4, 7}), logs});
    platform::GameObject& arrowGO = g.scene().create("Arrow", &g.truckGO->transform());
    arrowGO.transform().setLocalPosition({0, 5, 0});
    // The arrow hides by disabling its renderer, so the test watches the renderer and not whether
    // the object is active.
    auto& mr = arrowGO.addComponent<platform::MeshRenderer>();
    auto& arrow = arrowGO.addComponent<TargetArrow>();
    g.startCareer(0);
    EXPECT_TRUE(mr.enabled());
    EXPECT_EQ(arrow.currentTarget(), g.checkPoints[3]);
    glm::vec3 toTarget = g.checkPoints[3]->transform().position() - arrowGO.transform().position();
    // The arrow turns only about the vertical axis, so the height difference is removed before
    // comparing. Left in, 5 m of height over about 85 m of distance would add some 3 degrees, well
    // past the 0.5 allowed.
    toTarget.y = 0;
    const glm::vec3 fwd = arrowGO.transform().forward();
    EXPECT_NEAR(fwd.y, 0, 1e-4f);
    EXPECT_LT(platform::angles::angleBetween(fwd, toTarget), 0.5f);

    g.startCareer(1);
    EXPECT_FALSE(mr.enabled());
    // Going back to a route level shows that the log level did not hide the arrow for good.
    g.startCareer(0);
    EXPECT_TRUE(mr.enabled());
    g.startFreeride();
    EXPECT_FALSE(mr.enabled());
}
