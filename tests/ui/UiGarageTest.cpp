/*
 * Plays through the garage, the level list, the earn button and the minimap of the assembled game,
 * pressing widgets by name and comparing labels, button states, the data container and the stored
 * gold. Purchases are checked against the price list loaded from the game's own content, so
 * expectations follow that file instead of fixed numbers. Tests often write straight into the game
 * data; the screens pick this up when they are next opened or refreshed, or on the next frame for
 * the behaviours that poll.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/data/LevelCatalogueFile.h"
#include "content/screens/MenuScreens.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "outreach/QVAdsManager.h"
#include "platform/storage/Settings.h"
#include "tests/support/ShippedGame.h"
#include "ui/ButtonAvailibleCheck.h"
#include "ui/ButtonMovement.h"
#include "ui/LevelButton.h"
#include "ui/MinimapMaster.h"
#include "ui/UpgradeMaster.h"

using namespace loghaul;
using namespace loghaul::test;

namespace {

using LS = LevelSettings::LevelState;

// The garage and the level list over a catalogue of an open, a cleared and a closed level.
class UiGarageTest : public testing::Test {
  protected:
    // Leaves the game on the menu from which both the garage and the career list are opened, which
    // is where the tests take over.
    UiGarageTest() {
        platform::Settings::shared().setInt("FirstRun", 0);
        game.frames(2);
        game.press("OpenLevelsMenu");
    }
    // The first level keeps its default state. List index n belongs to the button numbered n + 1,
    // so the closed level at index 2 is LevelButton3.
    static ShippedGameOptions levels() {
        std::vector<ShippedLevel> l(3);
        l[1].state = LS::Clear;
        l[2].state = LS::Close;
        ShippedGameOptions o;
        o.levels = l;
        return o;
    }
    // The price list the game ships: entry k is what level k costs.
    static const std::vector<int>& prices() {
        // Loaded on the first call and kept for the whole run, so the tests share one read of the
        // file.
        static const std::vector<int> p = content::loadGaragePrices(
            (content::LevelCatalogueFile::defaultDirectory() / "garage.json").string());
        return p;
    }
    // The highest level that can be bought is the last index: a list of four prices gives 3. An
    // empty list would give -1.
    static int top() { return static_cast<int>(prices().size()) - 1; }
    // Cash is set before the press because opening the garage draws the rows and decides which
    // buttons are enabled.
    void openGarage(int cash) {
        game.data().userCash = cash;
        game.press("OpenGarage");
    }
    // The fallback of -1 tells a value that was never stored from a stored balance of 0.
    int storedGold() { return platform::Settings::shared().getInt("gold", -1); }
    UpgradesData& ud() { return *game.data().upgradesData; }
    ShippedGame game{levels()};
};

TEST_F(UiGarageTest, EachPurchaseRaisesOneLevelAndTheTopLevelHidesTheButton) {
    ASSERT_GE(top(), 2);
    int cash = 0;
    // Entry 0 is left out because nobody buys the starting level. With prices 0, 100 and 250 the
    // sum is 350, and the purchases leave 250 and then exactly 0.
    for (int level = 1; level <= top(); ++level) cash += prices()[level];
    openGarage(cash);
    EXPECT_TRUE(game.active("GarageScreen"));
    for (int level = 0; level < top(); ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(game.text("EngineLevelText"), "LEVEL " + std::to_string(level + 1))
            << "the level the button buys";
        EXPECT_EQ(game.text("EnginePriceText"), std::to_string(prices()[level + 1]));
        EXPECT_TRUE(game.canPress("UpgradeEngine")) << "the last one with a balance equal to the price";
        game.press("UpgradeEngine");
        cash -= prices()[level + 1];
        EXPECT_EQ(ud().engine, level + 1);
        EXPECT_EQ(game.data().userCash, cash);
        // The balance is written to the settings with every purchase, not just when the garage
        // closes.
        EXPECT_EQ(storedGold(), cash);
    }
    EXPECT_EQ(game.data().userCash, 0);
    EXPECT_EQ(game.text("EngineLevelText"), "LEVEL " + std::to_string(top())) << "the top level";
    EXPECT_FALSE(game.active("UpgradeEngine"));
    // Called directly because the button is now hidden. The method itself has to stop at the top,
    // as there is no price entry beyond it.
    game.screens->garage->UpgradeEngine();
    EXPECT_EQ(ud().engine, top()) << "no next price at the top";

    // The other rows keep their own levels on the same price list.
    EXPECT_EQ(ud().brakes, 0);
    EXPECT_EQ(ud().tires, 0);
    EXPECT_EQ(game.text("BrakesLevelText"), "LEVEL 1");
    EXPECT_EQ(game.text("TiresPriceText"), std::to_string(prices()[1]));
    EXPECT_FALSE(game.canPress("UpgradeBrakes")) << "0 gold";
}

TEST_F(UiGarageTest, OneBelowThePriceIsDisabledAndBuyingAnywayOnlyRefreshesAndStores) {
    const int price = prices().at(1);
    openGarage(price - 1);
    EXPECT_FALSE(game.canPress("UpgradeBrakes"));
    // A stored amount that differs from the balance shows that even a refused purchase writes the
    // current cash over it.
    platform::Settings::shared().setInt("gold", 5);
    game.screens->garage->UpgradeBrakes();
    EXPECT_EQ(ud().brakes, 0);
    EXPECT_EQ(game.data().userCash, price - 1);
    EXPECT_EQ(storedGold(), price - 1);
    // Covers the other side of the limit: cash equal to the price is enough once UpdateAll has
    // refreshed the row.
    game.data().userCash = price;
    game.screens->garage->UpdateAll();
    EXPECT_TRUE(game.canPress("UpgradeBrakes"));
}

TEST_F(UiGarageTest, ShowingTheGarageRedrawsFromTheContainer) {
    ud().tires = 1;
    openGarage(0);
    EXPECT_EQ(game.text("TiresLevelText"), "LEVEL 2");
    game.press("CloseGarage");
    EXPECT_TRUE(game.active("ChangeModeMenu"));
    // Changed while the garage is closed, so only a redraw on opening can show the new level and
    // hide the button.
    ud().tires = top();
    game.press("OpenGarage");
    EXPECT_EQ(game.text("TiresLevelText"), "LEVEL " + std::to_string(top()));
    EXPECT_FALSE(game.active("UpgradeTires"));
}

TEST(UiGarageEarn, EarnButtonFollowsRewardedAdReadinessFrameByFrame) {
    ShippedGame game;
    platform::Settings::shared().setInt("FirstRun", 0);
    game.frames(2);
    game.press("OpenLevelsMenu");
    game.press("OpenGarage");
    EXPECT_FALSE(game.canPress("AddGold")) << "nothing loaded yet";
    int enabledAt = -1;
    for (int frame = 0; frame < 250 && enabledAt < 0; ++frame) {
        game.frames(1);
        // Compared on every frame, so a button that lagged even one frame behind the ad would
        // fail.
        EXPECT_EQ(game.canPress("AddGold"), QVAdsManager::IsAvailableRewarded());
        if (QVAdsManager::IsAvailableRewarded()) enabledAt = frame;
    }
    // If no ad became ready within 250 frames, enabledAt is still -1 and this check fails as well.
    EXPECT_GT(enabledAt, 50) << "about 2.5 s of initialisation and loading";
}

// The earn button keeps no state of its own from the last visit: an ad taken while the garage was
// closed leaves it unavailable from the moment the garage opens, for a press by name and for a
// second finger landing on it in the frame the garage opens.
TEST(UiGarageEarn, EarnButtonIsUnavailableFromTheMomentTheGarageOpens) {
    for (const bool byTouch : {false, true}) {
        SCOPED_TRACE(byTouch ? "touch" : "press");
        ShippedGame game;
        platform::Settings::shared().setInt("FirstRun", 0);
        game.frames(2);
        game.press("OpenLevelsMenu");
        auto centre = [&](const std::string& name) {
            // The average of the four corners is the centre of the rectangle, even if it is
            // rotated.
            const auto c = game.object(name)->getComponent<platform::RectTransform>()->screenCorners();
            return (c[0] + c[1] + c[2] + c[3]) * 0.25f;
        };
        const glm::vec2 openAt = centre("OpenGarage");
        game.press("OpenGarage");
        for (int i = 0; i < 500 && !QVAdsManager::IsAvailableRewarded(); ++i) game.frames(1);
        ASSERT_TRUE(game.canPress("AddGold"));
        // Measured while the garage is open; the point is used later, when a tap must land there
        // in the very frame the garage reopens.
        const glm::vec2 earnAt = centre("AddGold");
        int earnPresses = 0;
        // Counts clicks that really reach the button, which its enabled state alone would not
        // reveal.
        game.object("AddGold")->getComponent<platform::Button>()->onClick.add([&] { ++earnPresses; });
        game.press("CloseGarage");

        game.gm->AddGold();  // the ad is taken elsewhere; the next one is not loaded yet
        game.frames(1);
        game.press(platform::LocalAdNetwork::kCloseButtonName);
        ASSERT_FALSE(QVAdsManager::IsAvailableRewarded());
        if (byTouch) {
            // Both taps are queued before a single frame runs, so the second is handled right
            // after the first has opened the garage.
            game.ui->input().tap(openAt);
            game.ui->input().tap(earnAt);
            game.frames(1);
            // Shows that the first tap did its work; with the garage still closed, zero earn
            // presses would mean nothing.
            EXPECT_TRUE(game.active("GarageScreen"));
        } else {
            // No frame runs between opening and checking, so the button must be right as part of
            // the opening itself and not after its first update.
            ASSERT_TRUE(game.ui->press("OpenGarage"));
            EXPECT_FALSE(game.canPress("AddGold"));
            EXPECT_FALSE(game.ui->press("AddGold"));
        }
        EXPECT_EQ(earnPresses, 0);
        EXPECT_FALSE(game.canPress("AddGold"));
    }
}

TEST_F(UiGarageTest, OpenAndClearedLevelsLookAlikeAndClosedOnesDoNotMove) {
    game.press("OpenCareer");
    for (const char* name : {"LevelButton1", "LevelButton2"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(game.canPress(name));
        EXPECT_FALSE(game.active(std::string(name) + "/Lock"));
        EXPECT_EQ(game.object(name)->getComponent<ButtonMovement>()->pressedOffset, glm::vec2(0, -3));
    }
    EXPECT_EQ(game.text("LevelButton2/Label"), "2");
    platform::GameObject& closed = *game.object("LevelButton3");
    EXPECT_EQ(closed.getComponent<ButtonMovement>()->pressedOffset, glm::vec2(0, 0));
    const glm::vec3 at = closed.transform().position();
    // Calling the handler directly gets round the lock, leaving the zero offset as the reason the
    // button stays put.
    closed.getComponent<ButtonMovement>()->onPointerDown({});
    EXPECT_EQ(closed.transform().position(), at);
    closed.getComponent<ButtonMovement>()->onPointerUp({});
    EXPECT_FALSE(game.ui->press("LevelButton3")) << "a locked level cannot be pressed";

    // Opening it shows on the next visit of the list.
    game.data().levelSettings[2]->state = LS::Open;
    game.press("BackToModeMenu");
    game.press("OpenCareer");
    EXPECT_TRUE(game.canPress("LevelButton3"));
    EXPECT_EQ(game.text("LevelButton3/Label"), "3");
}

TEST_F(UiGarageTest, HundredGoldButtonsAreEnabledFromExactlyOneHundred) {
    const auto checks = game.scene().findComponents<ButtonAvailibleCheck>(true);
    ASSERT_FALSE(checks.empty()) << "no button of the game's screens carries a ButtonAvailibleCheck";
    for (ButtonAvailibleCheck* check : checks) {
        SCOPED_TRACE(check->gameObject().name);
        // Its screen on, as the player would find it.
        for (platform::Transform* t = &check->transform(); t; t = t->parent())
            t->gameObject().setActive(true);
        auto* button = check->gameObject().getComponent<platform::Button>();
        ASSERT_TRUE(button);
        const struct {
            int cash;
            // The order switches the expected state on, off and on again, with 100 and 99 on
            // either side of the limit, so a button stuck in one state fails.
            bool enabled;
        } cases[] = {{100, true}, {99, false}, {0, false}, {5000, true}, {-50, false}};
        for (const auto& c : cases) {
            game.data().userCash = c.cash;
            // The check reads the cash as frames run, so one frame is needed after each change.
            game.frames(1);
            EXPECT_EQ(button->interactable, c.enabled) << c.cash;
        }
    }
}

TEST_F(UiGarageTest, MinimapMarkerFollowsTheCarOnlyWhilePlaying) {
    const auto minimaps = game.scene().findComponents<MinimapMaster>(true);
    ASSERT_EQ(minimaps.size(), 1u);
    ASSERT_TRUE(minimaps[0]->carPoint);
    platform::Transform& marker = minimaps[0]->carPoint->transform();
    // A recognisable position planted by hand: if the marker were updated on the menu, it would
    // not still be there after the frame.
    marker.setPosition({1, 2, 3});
    game.frames(1);
    EXPECT_EQ(marker.position(), glm::vec3(1, 2, 3)) << "not on a menu";
    game.startCareer(0, 1);
    const glm::vec3 car = game.truckGO->transform().position();
    // The marker sits 10 units above the car: a car at (4, 1, 9) puts it at (4, 11, 9).
    EXPECT_EQ(marker.position(), car + glm::vec3(0, 10, 0));
    game.press("PauseOn");
    marker.setPosition({1, 2, 3});
    game.frames(3);
    EXPECT_EQ(marker.position(), glm::vec3(1, 2, 3)) << "paused";
}

}  // namespace
