// Route checkpoints, the finish zone and its marker, freeride delivery zones, the direction arrow.
#include <gtest/gtest.h>

#include "tests/support/ShippedGame.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/FinishContainer.h"
#include "gameplay/TargetArrow.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/math/Angles.h"
#include "platform/physics/Rigidbody.h"

using namespace loghaul;
using namespace loghaul::test;

namespace {

// Checkpoint and finish numbers are 1-based: checkpoint 4 is parts->checkPoints[3], and the
// default finish 3 is parts->spawnPoints[2].
ShippedLevel route(std::vector<int> checkPoints, int finish = 3) {
    ShippedLevel l;
    l.checkPoints = std::move(checkPoints);
    l.finishPointNum = finish;
    return l;
}

// Drives the truck into a zone (a checkpoint or a spawn point) by putting it on the road 8 m
// before it, along its heading, and then in it.
void enter(ShippedGame& g, platform::GameObject& zone) {
    // Only the zone's yaw is kept, so the truck is put down upright whatever the zone's own pitch
    // and roll.
    const platform::Transform& t = zone.transform();
    const glm::quat heading = platform::angles::fromEuler({0, t.eulerAngles().y, 0});
    // Both stops get two frames, so the game has run with the truck outside the zone and then
    // inside it before the caller checks the result.
    g.teleport(t.position() - t.forward() * 8.0f, heading);
    g.frames(2);
    g.teleport(t.position(), heading);
    g.frames(2);
}

// Gives the ind of the checkpoints now active, in the order of parts->checkPoints and not in the
// order they were switched on.
std::vector<int> activeCheckPoints(ShippedGame& g) {
    std::vector<int> out;
    for (auto& cp : g.parts->checkPoints)
        if (cp->activeSelf()) out.push_back(cp->getComponent<CheckPoint>()->ind);
    return out;
}

}  // namespace

// The route 4, 7, 2 is not in numeric order, so following it proves that the list decides what
// comes next and not the index. Passing a checkpoint switches it off, switches its successor on
// and moves gm->target along.
TEST(Route, CheckpointsLeadInOrderToTheFinish) {
    ShippedGame g(withLevels({route({4, 7, 2})}));
    g.startCareer(0);
    EXPECT_EQ(activeCheckPoints(g), std::vector<int>({4}));
    EXPECT_EQ(g.gm->target.get(), g.parts->checkPoints[3]);
    enter(g, *g.parts->checkPoints[3]);
    EXPECT_EQ(activeCheckPoints(g), std::vector<int>({7}));
    EXPECT_EQ(g.gm->target.get(), g.parts->checkPoints[6]);
    enter(g, *g.parts->checkPoints[6]);
    EXPECT_EQ(activeCheckPoints(g), std::vector<int>({2}));
    enter(g, *g.parts->checkPoints[1]);
    // After the last checkpoint none is active and the target is the finish's spawn point. That
    // alone wins nothing: the state stays Play until the truck is in the zone.
    EXPECT_TRUE(activeCheckPoints(g).empty());
    EXPECT_EQ(g.gm->target.get(), g.parts->spawnPoints[2]);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    enter(g, *g.parts->spawnPoints[2]);
    EXPECT_EQ(g.gm->gameState, GameState::Win);
}

// The finish zone works from the level start, so entering it wins while checkpoint 4 has still not
// been passed.
TEST(Route, TheFinishWinsBeforeTheCheckpointsArePassed) {
    ShippedGame g(withLevels({route({4, 7, 2})}));
    g.startCareer(0);
    enter(g, *g.parts->spawnPoints[2]);
    EXPECT_EQ(g.gm->gameState, GameState::Win);
    // The win also hides the marker above the finish.
    EXPECT_FALSE(g.parts->spawnPoints[2]->findChild("ArrowGO")->activeSelf());
}

// Checkpoint 3 stands first and third in the route, so one pass activates what follows each of its
// places: 5 after the first and 6 after the second.
TEST(Route, ARepeatedCheckpointActivatesBothSuccessors) {
    ShippedGame g(withLevels({route({3, 5, 3, 6})}));
    g.startCareer(0);
    enter(g, *g.parts->checkPoints[2]);
    EXPECT_EQ(activeCheckPoints(g), std::vector<int>({5, 6}));
    EXPECT_EQ(g.gm->target.get(), g.parts->checkPoints[5]);  // the last one handled
}

// Checkpoint 10 (index 9) is not in the route 4, 7 and is switched on by hand. Entering it finds
// no successor, so checkpoint 4 stays active and stays the target.
TEST(Route, ACheckpointOffTheRouteOnlyDeactivatesItself) {
    ShippedGame g(withLevels({route({4, 7})}));
    g.startCareer(0);
    g.parts->checkPoints[9]->setActive(true);
    enter(g, *g.parts->checkPoints[9]);
    EXPECT_FALSE(g.parts->checkPoints[9]->activeSelf());
    EXPECT_EQ(activeCheckPoints(g), std::vector<int>({4}));
    EXPECT_EQ(g.gm->target.get(), g.parts->checkPoints[3]);
}

// The first level is started only to leave a known target behind. Starting the second, whose route
// is the single checkpoint 5, changes neither that target nor activates checkpoint 5.
TEST(Route, ARouteOfOneCheckpointActivatesNoneAndKeepsTheTarget) {
    ShippedGame g(withLevels({route({4, 7}), route({5})}));
    g.startCareer(0);
    ASSERT_EQ(g.gm->target.get(), g.parts->checkPoints[3]);
    g.startCareer(1);
    EXPECT_TRUE(activeCheckPoints(g).empty());
    EXPECT_EQ(g.gm->target.get(), g.parts->checkPoints[3]);
}

TEST(Route, FinishMarkerBobsAboveItsRestHeight) {
    ShippedGame g(withLevels({route({4, 7})}));
    g.startCareer(0);
    auto* fc = g.parts->spawnPoints[2]->getComponent<FinishContainer>();
    ASSERT_NE(fc, nullptr);
    ASSERT_TRUE(fc->arrow);
    EXPECT_TRUE(fc->arrow->activeSelf());
    const float rest = fc->defPos.y;
    // Both limits start far beyond what the marker can reach, so the first sample replaces them.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 500; ++i) {
        g.frames(1);
        const float y = fc->arrow->transform().position().y - rest;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    // The marker climbs between 0.26 and 0.3 above its rest height and comes back to about that
    // height, so the swing lies above defPos.y and not around it.
    EXPECT_GT(hi, 0.26f);
    EXPECT_LT(hi, 0.3f);
    EXPECT_GT(lo, -0.03f);
    EXPECT_LT(lo, 0.02f);

    // The bobbing follows scaled time: at time scale 0 the height must stay exactly equal over 20
    // frames, with no tolerance.
    g.engine.time().timeScale = 0;
    const float y0 = fc->arrow->transform().position().y;
    g.frames(20);
    EXPECT_EQ(fc->arrow->transform().position().y, y0);
}

// The two levels end at different spawn points, 3 and then 4, so a zone left over from the first
// cannot be taken for the second's own.
TEST(Route, LevelStartPutsMarkersBackAndRemovesFinishZones) {
    ShippedGame g(withLevels({route({4, 7}, 3), route({4, 7}, 4)}));
    g.startCareer(0, 1);
    auto* fc = g.parts->spawnPoints[2]->getComponent<FinishContainer>();
    ASSERT_NE(fc, nullptr);
    const glm::vec3 rest = fc->defPos;
    g.startCareer(1, 0);
    platform::GameObject* marker = g.parts->spawnPoints[2]->findChild("ArrowGO");
    EXPECT_FALSE(marker->activeSelf());
    // The marker is back at its exact rest position as soon as the level has started, while the
    // old zone component is looked for only after one more frame.
    EXPECT_EQ(marker->transform().position(), rest);
    g.frames(1);
    EXPECT_EQ(g.parts->spawnPoints[2]->getComponent<FinishContainer>(), nullptr);
    EXPECT_NE(g.parts->spawnPoints[3]->getComponent<FinishContainer>(), nullptr);
}

TEST(Route, FreerideZonesTakeDeliveredLoadsAway) {
    ShippedGame g(withLevels({route({4, 7})}));
    g.startFreeride();
    // Indices 4 and 6, spawn points 5 and 7, get no delivery zone; the other six of these eight
    // do.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g.parts->spawnPoints[static_cast<size_t>(i)]->getComponent<FinishContainer>() != nullptr,
                  i != 4 && i != 6)
            << "spawn point " << i + 1;
    const glm::vec3 zone = g.parts->spawnPoints[0]->transform().position();
    const glm::vec3 notAZone = g.parts->spawnPoints[4]->transform().position();
    // A Ref turns false once its object is destroyed, which is how the delivered log is told from
    // the one that was kept.
    platform::Ref<platform::GameObject> delivered = &g.dropLog(zone + glm::vec3(0, 1, 0));
    platform::Ref<platform::GameObject> kept = &g.dropLog(notAZone + glm::vec3(0, 1, 0));
    g.frames(5);
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(kept);
    // No payment in freeride, and the car itself is not taken.
    EXPECT_EQ(g.data().userCash, 0);
    enter(g, *g.parts->spawnPoints[0]);
    EXPECT_TRUE(g.truckGO->activeSelf());
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    // The markers stay hidden in freeride.
    EXPECT_FALSE(g.parts->spawnPoints[0]->findChild("ArrowGO")->activeSelf());
}

// The log lies in the zone of spawn point 1, where it would be taken in play. The state is changed
// before the drop, so no frame in Play can see it.
TEST(Route, FreerideZonesDoNothingOutsidePlay) {
    ShippedGame g(withLevels({route({4, 7})}));
    g.startFreeride();
    g.gm->ChangeGameState(GameState::Pause);
    platform::Ref<platform::GameObject> log = &g.dropLog(g.parts->spawnPoints[0]->transform().position());
    g.frames(5);
    EXPECT_TRUE(log);
}

TEST(Route, ArrowPointsAtTheTargetAndHidesInFreerideAndLogLevels) {
    ShippedLevel logs;
    logs.loadLogs = true;
    logs.logsCount = 3;
    ShippedGame g(withLevels({route({4, 7}), logs}));
    // The arrow rides on the truck, 5 units above its origin, and is made before the first level
    // start so that it takes part in each start below. Hiding it switches its renderer off, not
    // its object.
    platform::GameObject& arrowGO = g.scene().create("Arrow", &g.truckGO->transform());
    arrowGO.transform().setLocalPosition({0, 5, 0});
    auto& mr = arrowGO.addComponent<platform::MeshRenderer>();
    auto& arrow = arrowGO.addComponent<TargetArrow>();
    g.startCareer(0);
    EXPECT_TRUE(mr.enabled());
    EXPECT_EQ(arrow.currentTarget(), g.parts->checkPoints[3]);
    glm::vec3 toTarget = g.parts->checkPoints[3]->transform().position() - arrowGO.transform().position();
    // The arrow turns only in the horizontal plane, so the height difference is dropped before the
    // two directions are compared.
    toTarget.y = 0;
    const glm::vec3 fwd = arrowGO.transform().forward();
    EXPECT_NEAR(fwd.y, 0, 1e-4f);
    EXPECT_LT(platform::angles::angleBetween(fwd, toTarget), 0.5f);

    // Level 2 loads logs, so the arrow is hidden. Going back to level 1 shows it again, which also
    // makes the freeride check below start from a visible arrow.
    g.startCareer(1);
    EXPECT_FALSE(mr.enabled());
    g.startCareer(0);
    EXPECT_TRUE(mr.enabled());
    g.startFreeride();
    EXPECT_FALSE(mr.enabled());
}
