#include <gtest/gtest.h>

#include <string>

#include "content/screens/Screens.h"
#include "gameplay/GameMaster.h"
#include "platform/input/Input.h"
#include "platform/ui/RateUsPrompt.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widget.h"
#include "tests/support/ShippedGame.h"

using namespace loghaul;
using loghaul::test::ShippedGame;

// The rate prompt over the win screen of the first level: "Later" closes it, and only it, when
// pressed by name, tapped and clicked with the mouse, in the window the game opens with and at the
// screenshot tests' smaller size. An interstitial over the win screen is closed first, as a player
// would.
TEST(RatePrompt, LaterClosesItOverTheWinScreen) {
    for (const glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(960, 540)}) {
        SCOPED_TRACE(size.x);
        ShippedGame g;
        platform::Input& input = g.ui->input();
        input.setScreenSize(size.x, size.y);
        g.run(0.3f);
        g.startCareer(0, 3.0f);
        ASSERT_EQ(g.gm->gameState, GameState::Play);
        g.gm->ChangeGameState(GameState::Win);
        g.run(0.5f);
        g.closeAd();
        platform::RateUsDialog& rate = *g.screens->rateUs;
        for (const char* how : {"name", "touch", "mouse"}) {
            SCOPED_TRACE(how);
            if (how != std::string("name")) {
                rate.show();
                g.run(0.2f);
            }
            ASSERT_TRUE(rate.isShowing());
            platform::GameObject* later = g.object("RateUsLater");
            ASSERT_TRUE(later);
            const auto c = later->getComponent<platform::RectTransform>()->screenCorners();
            const glm::vec2 at = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
            platform::Widget* top = g.ui->widgetAt(at);
            ASSERT_TRUE(top);
            EXPECT_TRUE(&top->gameObject() == later || top->transform().parent() == &later->transform())
                << top->gameObject().name << " is on top";
            if (how == std::string("name")) {
                g.press("RateUsLater");
            } else if (how == std::string("touch")) {
                input.tap(at);
            } else {
                input.mouseMove(at);
                input.mouseButton(platform::MouseButton::Left, true);
                g.run(0.1f);
                input.mouseButton(platform::MouseButton::Left, false);
            }
            g.run(0.2f);
            EXPECT_FALSE(rate.isShowing());
            EXPECT_FALSE(rate.rated());
            EXPECT_TRUE(g.openedAddresses.empty());
            EXPECT_EQ(g.gm->gameState, GameState::Win);
            EXPECT_TRUE(g.canPress("NextLevel")) << "the win screen stays";
        }
    }
}
