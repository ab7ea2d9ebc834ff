// The road of one career level: start, drive the route, finish, payout, the file on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "tests/support/ShippedGame.h"
#include "drivers/autopilot/RoadRoute.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/FinishContainer.h"
#include "platform/storage/Settings.h"
#include "platform/vehicle/VehicleController.h"

using namespace loghaul;
using namespace loghaul::test;

namespace {

// From the depot along the sawmill road to the sawmill gate.
ShippedLevel roadLevel() {
    ShippedLevel l;
    // Point numbers count from 1: finish 3 is spawnPoints[2] and checkpoint 1 is checkPoints[0],
    // as the driving test checks.
    l.startPointNum = 1;
    l.finishPointNum = 3;
    l.checkPoints = {1, 2, 3};
    l.bonus = 250;
    return l;
}

// Drives to the controller's target along the roads, as a driver who follows the direction arrow
// but keeps to the road (straight across, the forest breaks the truck long before the finish).
class RouteDriver {
  public:
    explicit RouteDriver(ShippedGame& g) : g_(g), route_(g.map().roads()) {}

    // Call once before each frame, with the level started: it reads gm->target's position, so a
    // target must be set.
    void update() {
        const platform::Transform& car = g_.truckGO->transform();
        platform::GameObject* target = g_.gm->target.get();
        // The route is planned only when the target object changes, from the truck's position and
        // flat heading at that moment. The waypoint index restarts with it, since the old one
        // belongs to the old path.
        if (target != target_) {
            target_ = target;
            const glm::vec3 f = car.forward();
            path_ = route_.path(car.position(), target->transform().position(), {f.x, f.z});
            next_ = 0;
        }
        while (next_ + 1 < path_.size() && flatDistance(path_[next_], car.position()) < kLookAhead) ++next_;
        // The skipping above stops at the last waypoint, so the index stays inside any path that
        // has at least one point.
        const glm::vec3 to = path_[next_] - car.position();
        // Signed angle to the waypoint in radians: 0 is straight ahead, positive is to the right.
        // Doubled and clamped below, 0.25 rad steers by 0.5, and anything from 0.5 rad up steers
        // fully.
        const float angle = std::atan2(glm::dot(to, car.right()), glm::dot(to, car.forward()));
        // Below 40 km/h the truck gets throttle, above 45 it brakes, and between the two it
        // coasts, so it does not flip between pedals around one speed.
        const float kmh = g_.truck->speed;
        g_.drive(kmh < kCruise ? 0.7f : 0, kmh > kCruise + 5 ? 0.5f : 0,
                 std::clamp(angle * 2.0f, -1.0f, 1.0f));
    }

  private:
    static constexpr float kLookAhead = 8;  // m
    static constexpr float kCruise = 40;    // km/h
    // Height is left out, so a waypoint above or below the truck still counts as reached.
    static float flatDistance(const glm::vec3& a, const glm::vec3& b) {
        return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
    }

    ShippedGame& g_;
    content::RoadRoute route_;
    // Kept only to notice a change of target; not owned.
    platform::GameObject* target_ = nullptr;
    std::vector<glm::vec3> path_;
    size_t next_ = 0;
};

}  // namespace

TEST(CareerRoad, DrivingTheRouteIntoTheFinishWinsAndPays) {
    ShippedLevel next = roadLevel();
    // Starts closed, so that the win has something to open.
    next.state = LevelSettings::LevelState::Close;
    ShippedGame g(withLevels({roadLevel(), next}));
    g.startCareer(0, 2.0f);
    ASSERT_EQ(g.gm->gameState, GameState::Play);
    ASSERT_TRUE(g.truck->engineRunning);
    EXPECT_TRUE(g.parts->checkPoints[0]->activeSelf());
    EXPECT_EQ(g.gm->target.get(), g.parts->checkPoints[0]);
    EXPECT_NE(g.parts->spawnPoints[2]->getComponent<FinishContainer>(), nullptr);

    bool passed1 = false, passed2 = false;
    RouteDriver driver(g);
    // The limit of 7500 frames makes a stuck truck fail the checks below instead of looping
    // forever.
    for (int i = 0; i < 50 * 150 && g.gm->gameState == GameState::Play; ++i) {
        driver.update();
        g.frames(1);
        // A checkpoint switching itself off is the sign that it was passed. The flags make each
        // block run once, and the second waits for the first, so the order is checked too.
        if (!passed1 && !g.parts->checkPoints[0]->activeSelf()) {
            passed1 = true;
            EXPECT_TRUE(g.parts->checkPoints[1]->activeSelf());
            EXPECT_EQ(g.gm->target.get(), g.parts->checkPoints[1]);
        }
        if (!passed2 && passed1 && !g.parts->checkPoints[1]->activeSelf()) {
            passed2 = true;
            EXPECT_TRUE(g.parts->checkPoints[2]->activeSelf());
        }
    }
    EXPECT_TRUE(passed1);
    EXPECT_TRUE(passed2);
    EXPECT_FALSE(g.parts->checkPoints[2]->activeSelf());
    ASSERT_EQ(g.gm->gameState, GameState::Win);
    EXPECT_TRUE(g.truck->engineRunning) << "driven into the finish, not rolled there broken";
    EXPECT_EQ(std::count(g.broadcasts.begin(), g.broadcasts.end(), GameState::Win), 1);

    DataContainer& dc = g.data();
    EXPECT_EQ(dc.levelSettings[0]->state, LevelSettings::LevelState::Clear);
    EXPECT_EQ(dc.levelSettings[1]->state, LevelSettings::LevelState::Open);
    // The balance starts at 0, so the level's bonus of 250 is all of it; the same sum must be in
    // the "gold" setting.
    EXPECT_EQ(dc.userCash, 250);
    EXPECT_EQ(platform::Settings::shared().getInt("gold"), 250);
    EXPECT_FALSE(g.truckGO->activeSelf());
    EXPECT_TRUE(std::filesystem::exists(DataContainer::filePath()));

    // A fresh start reads the progress back from the file and the balance from "gold".
    DataContainer reread;
    // New objects that share nothing with the played game's levels, so its results cannot show
    // through from memory.
    reread.levelSettings = {std::make_shared<LevelSettings>(), std::make_shared<LevelSettings>()};
    reread.loadContainer();
    EXPECT_EQ(reread.levelSettings[0]->state, LevelSettings::LevelState::Clear);
    EXPECT_EQ(reread.levelSettings[1]->state, LevelSettings::LevelState::Open);
    EXPECT_EQ(reread.userCash, 250);
}

// Winning level 0 turns a Close successor into Open, but leaves Open and Clear alone: a level
// already cleared must not drop back to Open.
TEST(CareerRoad, WinningOpensOnlyAClosedSuccessor) {
    struct Case {
        LevelSettings::LevelState next;
        LevelSettings::LevelState after;
    };
    using S = LevelSettings::LevelState;
    for (Case c : {Case{S::Close, S::Open}, Case{S::Open, S::Open}, Case{S::Clear, S::Clear}}) {
        ShippedLevel second = roadLevel();
        second.state = c.next;
        ShippedGame g(withLevels({roadLevel(), second}));
        g.startCareer(0);
        // Sets the win directly, without driving, so only its effect on the levels is tested.
        g.gm->ChangeGameState(GameState::Win);
        EXPECT_EQ(g.data().levelSettings[0]->state, S::Clear);
        EXPECT_EQ(g.data().levelSettings[1]->state, c.after);
    }
}

// Level 1 is the last of two, so there is no successor to open. The win must still clear it and
// pay, and leave level 0 as it was.
TEST(CareerRoad, WinningTheLastLevelOpensNothing) {
    ShippedLevel first = roadLevel();
    first.state = LevelSettings::LevelState::Clear;
    ShippedGame g(withLevels({first, roadLevel()}));
    g.startCareer(1);
    g.gm->ChangeGameState(GameState::Win);
    EXPECT_EQ(g.data().levelSettings[1]->state, LevelSettings::LevelState::Clear);
    EXPECT_EQ(g.data().levelSettings[0]->state, LevelSettings::LevelState::Clear);
    EXPECT_EQ(g.data().userCash, 250);
}

TEST(CareerRoad, WinIsBroadcastOnceAfterThePayout) {
    ShippedGame g(withLevels({roadLevel()}));
    g.startCareer(0);
    // -1 tells a listener that was never called from one called before the payout, which would see
    // 0.
    int cashSeenByListener = -1;
    // The variable's address serves as the owner key for removal. The listener captures locals by
    // reference, so it must be removed before they go out of scope.
    GameMaster::addOnGameStateChange(
        [&](GameState s) {
            if (s == GameState::Win) cashSeenByListener = g.data().userCash;
        },
        &cashSeenByListener);
    g.gm->ChangeGameState(GameState::Win);
    // Repeating the state must neither broadcast nor pay again: the balance stays 250, not 500.
    g.gm->ChangeGameState(GameState::Win);
    GameMaster::removeOnGameStateChangeOwner(&cashSeenByListener);
    EXPECT_EQ(cashSeenByListener, 250);
    EXPECT_EQ(std::count(g.broadcasts.begin(), g.broadcasts.end(), GameState::Win), 1);
    EXPECT_EQ(g.data().userCash, 250);
}

TEST(CareerRoad, LossPaysAndWritesNothing) {
    ShippedGame g(withLevels({roadLevel()}));
    g.startCareer(0);
    // last_write_time throws when the file is missing, so this also needs the save to exist once
    // the career has started.
    const auto before = std::filesystem::last_write_time(DataContainer::filePath());
    g.gm->ChangeGameState(GameState::Lose);
    EXPECT_EQ(g.data().userCash, 0);
    EXPECT_EQ(g.data().levelSettings[0]->state, LevelSettings::LevelState::Open);
    // The key must be absent altogether, not merely hold 0.
    EXPECT_FALSE(platform::Settings::shared().has("gold"));
    EXPECT_EQ(std::filesystem::last_write_time(DataContainer::filePath()), before);
    // A loss also stops game time.
    EXPECT_EQ(g.engine.time().timeScale, 0);
}
