#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/screens/Screens.h"
#include "gameplay/GameMaster.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/ui/RateUsPrompt.h"
#include "tests/support/ShippedGame.h"

using namespace loghaul;
using loghaul::test::ShippedGame;

namespace {

// What covers the result screen in one frame.
std::string overlayShown(ShippedGame& g) {
    const bool ad = platform::LocalAdNetwork::of(g.engine)->isShowing();
    const bool rate = g.screens->rateUs->isShowing();
    if (ad && rate) return "ad+rate";
    return ad ? "ad" : rate ? "rate" : "none";
}

// Frame by frame from the end of a level: the overlays in the order they came, each once. The
// player closes whatever is on top a few frames after it came; the result screen stays under all.
std::vector<std::string> overlaysAfter(ShippedGame& g, GameState result, const char* screen) {
    g.gm->ChangeGameState(result);
    std::vector<std::string> seen;
    for (int frame = 0, since = 0; frame < 200; ++frame, ++since) {
        g.frames(1);
        const std::string now = overlayShown(g);
        EXPECT_NE(now, "ad+rate") << "frame " << frame;
        if (seen.empty() || seen.back() != now) {
            seen.push_back(now);
            since = 0;
        }
        const std::vector<std::string> screens = g.shownScreens();
        EXPECT_EQ(screens, std::vector<std::string>{screen}) << "frame " << frame;
        if (since == 5 && now == "ad") g.closeAd();
        if (since == 5 && now == "rate") g.press("RateUsLater");
    }
    return seen;
}

}  // namespace

// The first win fills the win screen and asks for the rate prompt and an interstitial; the player
// sees the ad first, then the prompt, one at a time over the win screen. A later loss shows its ad
// over the lose screen, and nothing else.
TEST(ResultOverlays, OneAtATimeTheAdFirstThenTheRatePrompt) {
    ShippedGame g;
    g.run(0.3f);
    g.startCareer(0, 3.0f);
    g.closeAd();
    g.run(3.0f);  // the next interstitial loads
    ASSERT_EQ(g.gm->gameState, GameState::Play);
    EXPECT_EQ(overlaysAfter(g, GameState::Win, "WinScreen"),
              (std::vector<std::string>{"ad", "rate", "none"}));

    g.startCareer(1, 3.0f);
    g.closeAd();
    g.run(3.0f);
    ASSERT_EQ(g.gm->gameState, GameState::Play);
    EXPECT_EQ(overlaysAfter(g, GameState::Lose, "LoseScreen"), (std::vector<std::string>{"ad", "none"}));
}
