// The game in a window pauses a level under way when the window loses the focus, and stays paused
// when it comes back; in the menus nothing happens, and a game without a window has no such rule.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/input/Input.h"
#include "tests/support/ShippedGame.h"

using loghaul::GameState;
using loghaul::test::ShippedGame;
using loghaul::test::ShippedGameOptions;

namespace {

ShippedGameOptions windowed() {
    ShippedGameOptions o;
    o.windowed = true;
    return o;
}

void focus(ShippedGame& g, bool on) {
    g.engine.get<platform::Input>().focusChanged(on);
    g.frames(1);
}

bool shows(ShippedGame& g, const char* screen) {
    const auto s = g.shownScreens();
    return std::find(s.begin(), s.end(), screen) != s.end();
}

}  // namespace

TEST(FocusPause, LosingTheFocusInPlayPausesAndRegainingItDoesNotResume) {
    ShippedGame g(windowed());
    g.startCareer(0);
    ASSERT_EQ(g.gm->gameState, GameState::Play);

    focus(g, false);
    EXPECT_EQ(g.gm->gameState, GameState::Pause);
    EXPECT_TRUE(shows(g, "PauseScreen"));
    EXPECT_EQ(g.engine.time().timeScale, 0.0f);

    focus(g, true);
    g.run(1);
    EXPECT_EQ(g.gm->gameState, GameState::Pause);
    EXPECT_TRUE(shows(g, "PauseScreen"));

    // A second loss while paused asks for nothing more; the player's resume plays on.
    g.broadcasts.clear();
    focus(g, false);
    EXPECT_TRUE(g.broadcasts.empty());
    g.press("PauseOff");
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    EXPECT_EQ(g.engine.time().timeScale, 1.0f);
}

TEST(FocusPause, InTheMenusLosingTheFocusChangesNothing) {
    ShippedGame g(windowed());
    g.frames(2);
    ASSERT_EQ(g.gm->gameState, GameState::StartMenu);
    g.broadcasts.clear();
    focus(g, false);
    g.run(0.5f);
    EXPECT_EQ(g.gm->gameState, GameState::StartMenu);
    EXPECT_TRUE(g.broadcasts.empty());
    EXPECT_TRUE(shows(g, "UIStartMenu"));
}

TEST(FocusPause, AGameWithoutAWindowHasNoSuchRule) {
    ShippedGame g;
    EXPECT_EQ(g.object("FocusPause"), nullptr);
    g.startCareer(0);
    focus(g, false);
    g.run(0.5f);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    EXPECT_EQ(g.engine.time().timeScale, 1.0f);
}
