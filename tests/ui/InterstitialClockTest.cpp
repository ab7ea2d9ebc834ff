#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "outreach/QVAdsManager.h"
#include "platform/ads/LocalAdNetwork.h"
#include "tests/support/ShippedGame.h"
#include "ui/UIMaster.h"

using loghaul::GameState;
using loghaul::QVAdsManager;
using loghaul::test::ShippedGame;

namespace {

constexpr int kLevel7 = 6;  // "Against the clock": 420 s
constexpr float kLimit = 420;

// The game as shipped, its local ad network holding an interstitial, then career level 7 started:
// the start's interstitial is on screen.
void startLevel7UnderAnAd(ShippedGame& g) {
    // The network starts up and loads in real time: 0.5 s and 2 s with the shipped settings.
    g.run(3);
    ASSERT_TRUE(QVAdsManager::IsAvailableInterstitial());
    g.startCareer(kLevel7, 0);
    ASSERT_EQ(g.gm->gameState, GameState::Play);
    ASSERT_TRUE(g.active(platform::LocalAdNetwork::kOverlayName)) << "no interstitial at the level start";
}

TEST(InterstitialClock, AnAdAtTheLevelStartCostsTheLevelNoTime) {
    ShippedGame g;
    startLevel7UnderAnAd(g);
    const glm::vec3 spawned = g.truckGO->transform().position();
    const float fuel = loghaul::PlayerData::Fuel();

    g.run(10);  // looking at the ad
    EXPECT_EQ(g.engine.time().timeScale, 0);
    EXPECT_FLOAT_EQ(g.gm->timer, kLimit);
    EXPECT_EQ(g.truckGO->transform().position(), spawned) << "physics ran behind the ad";
    EXPECT_EQ(loghaul::PlayerData::Fuel(), fuel);

    g.press(platform::LocalAdNetwork::kCloseButtonName);
    EXPECT_FALSE(g.active(platform::LocalAdNetwork::kOverlayName));
    EXPECT_EQ(g.engine.time().timeScale, 1);
    g.run(5);
    // The full limit less what was played after the ad (the press's frame included), within the
    // float timer's rounding over 251 frames.
    EXPECT_NEAR(g.gm->timer, kLimit - 5 - loghaul::test::kShippedStep, 0.01);
}

// Whatever the game does while the ad is up, the clock stands until it closes, and then has the
// scale the game would have had without the ad.
TEST(InterstitialClock, OnClosingTheScaleIsWhatTheGameSetMeanwhile) {
    struct Case {
        std::string during;
        std::function<void(ShippedGame&)> act;
        float scaleAfter;
        GameState stateAfter;
    };
    auto pause = [](ShippedGame&) { loghaul::UIMaster::current().PauseOn(); };
    const std::vector<Case> cases = {
        {"nothing", [](ShippedGame&) {}, 1, GameState::Play},
        {"a pause", pause, 0, GameState::Pause},
        {"a pause and its end",
         [pause](ShippedGame& g) {
             pause(g);
             g.run(1);
             loghaul::UIMaster::current().PauseOff();
         },
         1, GameState::Play},
        {"a win", [](ShippedGame& g) { g.gm->ChangeGameState(GameState::Win); }, 0, GameState::Win},
        {"a loss", [](ShippedGame& g) { g.gm->ChangeGameState(GameState::Lose); }, 0, GameState::Lose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("during the ad: " + c.during);
        ShippedGame g;
        startLevel7UnderAnAd(g);
        g.run(1);
        c.act(g);
        g.run(1);
        EXPECT_EQ(g.engine.time().timeScale, 0) << "the clock ran behind the ad";
        EXPECT_FLOAT_EQ(g.gm->timer, kLimit);
        g.press(platform::LocalAdNetwork::kCloseButtonName);
        EXPECT_EQ(g.engine.time().timeScale, c.scaleAfter);
        EXPECT_EQ(g.gm->gameState, c.stateAfter);
    }
}

}  // namespace
