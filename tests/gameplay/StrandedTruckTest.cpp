/*
 * Empties the tank or breaks the truck in the middle of a run and checks what becomes of the run
 * once the popup has gone. The parameterised test starts career or freeride, waits for the engine,
 * lowers one PlayerData value and then follows the popup frame by frame, because a career loss
 * must not come before it ends. The last test restarts while the popup shows, when the loss is
 * still to come, and checks that the new run is spared it.
 */
#include <gtest/gtest.h>

#include "tests/support/ShippedGame.h"

using loghaul::GameState;
using loghaul::PlayerData;
using loghaul::test::ShippedGame;

namespace {

struct Stranded {
    const char* name;
    bool career;
    bool dryTank;  // otherwise broken
    const char* popup;
};

class StrandedTruck : public testing::TestWithParam<Stranded> {};

// Career has no rescue: once the popup has been shown, the run is lost. Freeride keeps its rescue.
TEST_P(StrandedTruck, CareerLosesAfterThePopupFreerideWaitsForRescue) {
    const Stranded& c = GetParam();
    ShippedGame g;
    g.frames(2);
    if (c.career)
        g.startCareer(0);
    else
        g.startFreeride();
    ASSERT_EQ(g.gm->gameState, GameState::Play);
    // The engine must be running first, or the later check that it stopped would pass without the
    // lowered value having done anything.
    for (int i = 0; i < 250 && !g.truck->engineRunning; ++i) g.frames(1);
    ASSERT_TRUE(g.truck->engineRunning);
    if (c.dryTank)
        PlayerData::setFuel(1);
    else
        PlayerData::setDurability(5);
    g.frames(1);
    EXPECT_FALSE(g.truck->engineRunning);
    ASSERT_TRUE(g.active("PopupText"));
    EXPECT_EQ(g.text("PopupText"), c.popup);

    int popupFrames = 0;
    // The cap of 500 frames ends the loop should the popup never go, and the check after it then
    // fails.
    while (g.active("PopupText") && popupFrames < 500) {
        EXPECT_EQ(g.gm->gameState, GameState::Play) << "still showing its popup, frame " << popupFrames;
        g.frames(1);
        ++popupFrames;
    }
    EXPECT_GT(popupFrames, 100) << "the popup's own time, about 4 s";
    EXPECT_LT(popupFrames, 500) << "the popup went";
    g.run(1);
    if (c.career) {
        EXPECT_EQ(g.gm->gameState, GameState::Lose);
        EXPECT_TRUE(g.active("LoseScreen"));
        EXPECT_EQ(g.data().userCash, 0) << "nothing paid";
    } else {
        EXPECT_EQ(g.gm->gameState, GameState::Play);
        EXPECT_TRUE(g.canPress("RescueButton"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, StrandedTruck,
    testing::Values(Stranded{"CareerBroken", true, false, "YOU BROKE\n CALL RESCUE"},
                    Stranded{"CareerDryTank", true, true, "YOU OUT OF FUEL\n CALL RESCUE"},
                    Stranded{"FreerideBroken", false, false, "YOU BROKE\n CALL RESCUE"},
                    Stranded{"FreerideDryTank", false, true, "YOU OUT OF FUEL\n CALL RESCUE"}),
    [](const auto& info) { return std::string(info.param.name); });

// A restart while the popup shows starts a fresh run that is not lost.
TEST(StrandedTruck, ARestartDuringThePopupKeepsTheNewRunInPlay) {
    ShippedGame g;
    g.frames(2);
    g.startCareer(0, 3);
    ASSERT_TRUE(g.truck->engineRunning);
    PlayerData::setDurability(5);
    g.run(1);
    ASSERT_TRUE(g.active("PopupText"));
    g.press("PauseOn");
    g.press("Restart");
    // The restart's interstitial holds the game's clock until the player closes it.
    g.closeAd();
    // 8 s is well past the popup's 4 s or so, so a loss left over from the old run would have
    // struck by now.
    g.run(8);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    EXPECT_TRUE(g.truck->engineRunning) << "a fresh truck";
}

}  // namespace
