/*
 * Plays the first career level to the win state in a test game world and then dismisses the rating
 * dialog three times, once for each way of giving input. The first pass relies on the win having
 * brought the dialog up by itself; the other two reopen it with show(). Before closing it, a pass
 * hit-tests the centre of the button, so a press by name cannot pass while something else covers
 * the button.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/screens/Screens.h"
#include "data/DataContainer.h"
#include "gameplay/GameMaster.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/RateUsPrompt.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widget.h"
#include "tests/content/GameWorld.h"

using namespace loghaul;
using platform::GameObject;

// The rate prompt over the win screen of the first level, in the game scene at the screenshot
// tests' screen size: "Later" closes it when pressed by name, tapped and clicked with the mouse.
TEST(RatePrompt, LaterClosesItOverTheWinScreen) {
    content::testing::GameWorld w("loghaul-rate-");
    auto& ui = w.engine.get<platform::UiSystem>();
    platform::Input& input = ui.input();
    input.setScreenSize(960, 540);
    w.run(0.3);
    auto& data = *DataContainer::instance;
    data.gameMode = GameModes::CAREER;
    data.currentLevel = 0;
    GameMaster& gm = *w.parts->gameMaster;
    gm.StartGame();
    w.run(3.0);
    gm.ChangeGameState(GameState::Play);
    w.run(0.5);
    gm.ChangeGameState(GameState::Win);
    w.run(0.5);
    // The ad's close button is in the scene only when an ad came up after the win, so it is
    // pressed only if found.
    if (GameObject* close = w.engine.scene().find(platform::LocalAdNetwork::kCloseButtonName)) {
        ASSERT_TRUE(ui.press(*close));
        w.run(0.5);
    }
    platform::RateUsDialog& rate = *w.parts->screens->rateUs;
    for (const char* how : {"name", "touch", "mouse"}) {
        SCOPED_TRACE(how);
        // One side is a std::string, so this compares the text and not two pointers.
        if (how != std::string("name")) {
            rate.show();
            w.run(0.2);
        }
        ASSERT_TRUE(rate.isShowing());
        GameObject* later = w.engine.scene().find("RateUsLater");
        ASSERT_TRUE(later);
        const auto c = later->getComponent<platform::RectTransform>()->screenCorners();
        // The mean of the four corners is the centre, whatever order they come in.
        const glm::vec2 at = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
        platform::Widget* top = ui.widgetAt(at);
        ASSERT_TRUE(top);
        // The hit may land on the button or on a direct child of it; anything nested deeper counts
        // as covering it.
        EXPECT_TRUE(&top->gameObject() == later || top->transform().parent() == &later->transform())
            << top->gameObject().name << " is on top";
        if (how == std::string("name")) {
            ASSERT_TRUE(ui.press("RateUsLater"));
        } else if (how == std::string("touch")) {
            input.tap(at);
        } else {
            input.mouseMove(at);
            input.mouseButton(platform::MouseButton::Left, true);
            // Frames run between press and release, so the UI sees the button held before it goes
            // up.
            w.run(0.1);
            input.mouseButton(platform::MouseButton::Left, false);
        }
        w.run(0.2);
        EXPECT_FALSE(rate.isShowing());
        EXPECT_FALSE(rate.rated());
        EXPECT_EQ(gm.gameState, GameState::Win);
    }
}
