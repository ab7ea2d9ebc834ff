#include <gtest/gtest.h>

#include "tests/support/ShippedGame.h"

using loghaul::test::ShippedGame;
using loghaul::test::ShippedGameOptions;
using loghaul::test::ShippedLevel;

// The fixture is the game's own scene: the catalogue a test gives replaces the designer's, and a
// career level starts at its spawn point through the screen switcher.
TEST(ShippedGame, ATestCatalogueReplacesTheDesignersAndALevelStartsInPlay) {
    ShippedGameOptions o;
    ShippedLevel l;
    l.startPointNum = 2;
    l.finishPointNum = 4;
    l.bonus = 321;
    o.levels = {l, l};
    ShippedGame g(o);
    g.frames(2);
    ASSERT_EQ(g.data().levelSettings.size(), 2u);
    EXPECT_EQ(g.data().levelSettings[0]->bonus, 321);
    g.startCareer(0);
    EXPECT_EQ(g.gm->gameState, loghaul::GameState::Play);
    const glm::vec3 spawn = g.parts->spawnPoints[1]->transform().position();
    EXPECT_LT(glm::distance(g.truckGO->transform().position(), spawn), 6.0f);
}
