#include <gtest/gtest.h>

#include <functional>

#include "gameplay/FinishContainer.h"
#include "tests/support/ShippedGame.h"

using loghaul::FinishContainer;
using loghaul::GameState;
using loghaul::test::ShippedGame;

namespace {

// The finish zones live on, in the scene, on which spawn points (1-based).
std::vector<int> finishZones(ShippedGame& g) {
    std::vector<int> out;
    for (FinishContainer* f : g.scene().findComponents<FinishContainer>(true)) {
        const auto& points = g.parts->spawnPoints;
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i].get() == &f->gameObject()) out.push_back(static_cast<int>(i) + 1);
    }
    return out;
}

struct LevelAfter {
    const char* name;
    std::function<void(ShippedGame&)> before;  // the run the player leaves
    std::function<void(ShippedGame&)> start;   // how the player starts the next one
    std::vector<int> finishes;                 // the next level's own finish zones
};

class LevelStartClearsFinish : public testing::TestWithParam<LevelAfter> {};

// A level start leaves no finish zone of the run before it, and none of those wins the new level
// in the physics steps before they go.
TEST_P(LevelStartClearsFinish, TheNewLevelRunsWithItsOwnFinishOnly) {
    ShippedGame g;
    g.frames(2);
    GetParam().before(g);
    const int gold = g.data().userCash;
    const size_t broadcasts = g.broadcasts.size();
    GetParam().start(g);
    g.run(3);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    EXPECT_EQ(g.data().userCash, gold) << "nothing paid";
    for (size_t i = broadcasts; i < g.broadcasts.size(); ++i)
        EXPECT_NE(g.broadcasts[i], GameState::Win) << "broadcast " << i;
    EXPECT_EQ(finishZones(g), GetParam().finishes);
}

INSTANTIATE_TEST_SUITE_P(
    PlayerPaths, LevelStartClearsFinish,
    testing::Values(
        // Freeride puts a delivery zone on most spawn points, the level's start among them.
        LevelAfter{"FreerideThenLevel1",
                   [](ShippedGame& g) {
                       g.startFreeride();
                       g.run(1);
                       g.press("PauseOn");
                       g.press("ToMainMenu");
                   },
                   [](ShippedGame& g) { g.startCareer(0, 0); },
                   {3}},
        // Level 2 ends in its finish, where level 3 (loading logs, no finish) starts.
        LevelAfter{"Level2WonThenNextLevel",
                   [](ShippedGame& g) {
                       g.startCareer(1);
                       g.teleport(g.parts->spawnPoints[4]->transform().position());
                       g.run(1);
                       ASSERT_EQ(g.gm->gameState, GameState::Win);
                   },
                   [](ShippedGame& g) {
                       g.press("NextLevel");
                       ASSERT_EQ(g.gm->gameState, GameState::LevelTutorial);
                       for (int i = 0; i < 10 && g.gm->gameState == GameState::LevelTutorial; ++i)
                           g.press("CloseTutorial");
                   },
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
