/*
 * Exercises the in-game HUD and the pause, win and lose screens over a catalogue of six small
 * levels, each picked by index for the feature it switches on. Tests start a level, then either
 * press widgets by name or call the HUD's methods directly, and read back texts, visible screens,
 * vehicle flags and the game state. Direct calls reach buttons that are covered or disabled at
 * that moment. State changes can also bring up an ad, which has to be closed before the rate
 * prompt appears.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/RateUsPrompt.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widget.h"
#include "platform/vehicle/PedalControl.h"
#include "platform/vehicle/SteeringWheel.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/ShippedGame.h"
#include "ui/UIMaster.h"

using namespace loghaul;
using namespace loghaul::test;

namespace {

TEST(UiTimerText, WholeSecondsHalvesToEvenMinutesPastTwoDigits) {
    // Seconds are rounded before being split into minutes, so 59.5 becomes 60 and reads 01:00,
    // never 00:60. Halves go to the even second: 58.5 gives 58 and 1.5 gives 2. Negative times
    // read as zero.
    const struct {
        float seconds;
        const char* text;
    } cases[] = {{75.4f, "01:15"}, {6000, "100:00"}, {0, "00:00"},       {59.5f, "01:00"}, {58.5f, "00:58"},
                 {0.5f, "00:00"},  {1.5f, "00:02"},  {3599.4f, "59:59"}, {-0.4f, "00:00"}, {-3, "00:00"}};
    for (const auto& c : cases) EXPECT_EQ(UIMaster::FormatTime(c.seconds), c.text) << c.seconds;
}

// The HUD over a catalogue of its own: timed, crash-counted, plain and well-paid levels.
class UiHudTest : public testing::Test {
  protected:
    // Indices count from 0: level 0 is timed, 1 counts crashes and 3 pays 750, while 2, 4 and 5
    // keep the defaults. Level 5 must stay last for the win screen test.
    static ShippedGameOptions levels() {
        std::vector<ShippedLevel> l(6);
        l[0].timeLimit = 120;
        l[1].enableCrashes = true;
        l[1].crashCount = 3;
        l[3].bonus = 750;
        ShippedGameOptions o;
        o.levels = l;
        return o;
    }
    UiHudTest() { game.frames(2); }
    UIMaster& hud() { return *game.screens->hud; }
    void startCareer(int level) { game.startCareer(level, 5 * kShippedStep); }
    void startFreeride() { game.startFreeride(5 * kShippedStep); }
    ShippedGame game{levels()};
};

TEST_F(UiHudTest, TimedCareerLevelShowsTheRemainingTime) {
    startCareer(0);
    ASSERT_EQ(game.gm->gameState, GameState::Play);
    EXPECT_TRUE(game.active("TimerPanel"));
    // The value leaves room for a frame taking a little off: anything from 75.4 down to just above
    // 74.5 still rounds to 75.
    game.gm->timer = 75.4f;
    game.frames(1);
    EXPECT_EQ(game.text("TimerText"), "01:15");
    game.gm->timer = 6000;
    game.frames(1);
    EXPECT_EQ(game.text("TimerText"), "100:00");
    // With counting off, the text must keep its old value although the timer now holds 10.
    game.gm->countTime = false;
    game.gm->timer = 10;
    game.frames(1);
    EXPECT_EQ(game.text("TimerText"), "100:00") << "a stopped timer is not redrawn";
}

TEST_F(UiHudTest, UntimedLevelAndFreerideShowNoTimer) {
    startCareer(1);
    EXPECT_FALSE(game.active("TimerPanel"));
    game.run(1);
    EXPECT_FALSE(game.active("TimerPanel"));
    startFreeride();
    game.gm->countTime = true;  // even with the clock running, freeride shows no timer
    game.frames(2);
    EXPECT_FALSE(game.active("TimerPanel"));
    EXPECT_FALSE(game.active("CrashPanel"));
}

TEST_F(UiHudTest, CrashCounterReadsCountOverLimitAndShowsOnlyWhenCounted) {
    startCareer(1);
    EXPECT_EQ(game.text("CrashCounter"), "0 / 3");
    EXPECT_TRUE(game.active("CrashPanel"));
    // The method only writes the numbers it is given, so the text can be checked without staging
    // crashes.
    hud().CountCrashes(2, 3);
    EXPECT_EQ(game.text("CrashCounter"), "2 / 3");
    startCareer(2);
    EXPECT_FALSE(game.active("CrashPanel")) << "a level without crash counting";
}

TEST_F(UiHudTest, GearSelectorHalfMeansDriveAndTwoTapsReturnToDrive) {
    startCareer(0);
    platform::VehicleController& car = *game.truck;
    // Values up to and including 0.5 select drive and anything higher selects reverse. The last
    // three rows lie outside the 0 to 1 range and follow the same rule.
    const struct {
        float value;
        bool reverse;
    } cases[] = {{0, false},   {0.5f, false},  {0.6f, true}, {1, true},
                 {1.5f, true}, {-0.4f, false}, {2.5f, true}};
    for (const auto& c : cases) {
        // Set before each call so that the check below shows ChangeGear clearing it.
        car.changingGear = true;
        hud().ChangeGear(c.value);
        EXPECT_EQ(car.reverseGear, c.reverse) << c.value;
        EXPECT_EQ(car.automaticGear, !c.reverse) << c.value;
        EXPECT_FALSE(car.changingGear);
    }
    // The table ends in reverse, so drive is restored first; the car then gets three seconds to
    // come to rest, since the gear button shows only when it stands still.
    hud().ChangeGear(0);
    game.run(3);
    ASSERT_TRUE(game.active("GearBoxButton")) << "the car stands still";
    game.press("GearBoxButton");
    // The button works by moving the scrollbar between 0 and 1, and the gear follows that value.
    EXPECT_EQ(hud().gearBoxScrollbar->value(), 1);
    EXPECT_TRUE(car.reverseGear);
    game.press("GearBoxButton");
    EXPECT_EQ(hud().gearBoxScrollbar->value(), 0);
    EXPECT_FALSE(car.reverseGear);
    EXPECT_TRUE(car.automaticGear);
}

TEST_F(UiHudTest, LevelStartRebuildsTheGearListenersAndSwitchesLowGearAndDiffLockOff) {
    startCareer(0);
    // Each switch is a pair of buttons named after the state they show: pressing the Off one turns
    // the feature on and puts the On one in its place.
    game.press("LowGearOff");
    game.press("DiffLockOff");
    EXPECT_TRUE(game.gm->lowGear);
    EXPECT_TRUE(game.gm->diffLock);
    EXPECT_TRUE(game.active("LowGearOn"));
    EXPECT_FALSE(game.active("LowGearOff"));
    EXPECT_TRUE(game.active("DiffLockOn"));
    startCareer(0);
    startCareer(0);
    EXPECT_FALSE(game.gm->lowGear);
    EXPECT_FALSE(game.gm->diffLock);
    EXPECT_TRUE(game.active("LowGearOff"));
    EXPECT_FALSE(game.active("LowGearOn"));
    EXPECT_TRUE(game.active("DiffLockOff"));
    // Three level starts have run by now. If each added a listener without removing the old one,
    // there would be three, and a single gear change would be handled several times.
    EXPECT_EQ(hud().gearBoxScrollbar->onValueChanged.size(), 1u);
    EXPECT_EQ(hud().gearBoxButton->onClick.size(), 1u);
}

TEST_F(UiHudTest, SteeringSchemesSetTheControlsAndOnlyMoveOnWhenNotPaused) {
    startCareer(0);
    platform::VehicleController& car = *game.truck;
    // Choosing a scheme while paused must leave the pause in place, so the rows are all pressed
    // from this screen.
    game.press("PauseOn");
    ASSERT_EQ(game.gm->gameState, GameState::Pause);
    const struct {
        const char* button;
        ControlTypes type;
        bool wheelShown, arrowsShown, wheelFlag, tilt;
    } rows[] = {{"ControlsDriveWheel", ControlTypes::WHEEL, true, false, true, false},
                {"ControlsArrows", ControlTypes::ARROW, false, true, false, false},
                {"ControlsDriveWheel", ControlTypes::WHEEL, true, false, true, false},
                // Tilt leaves the wheel flag as it was.
                {"ControlsGyro", ControlTypes::GYRO, false, false, true, true},
                {"ControlsArrows", ControlTypes::ARROW, false, true, false, false},
                {"ControlsGyro", ControlTypes::GYRO, false, false, false, true}};
    // The order of the rows matters. Tilt comes once after the wheel and once after the arrows,
    // and the wheel flag is expected to be true the first time and false the second.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button);
        game.press(r.button);
        EXPECT_EQ(game.data().controlType, r.type);
        // The HUD itself is hidden behind the pause screen: its widgets' own flags count.
        EXPECT_EQ(game.shownSelf("SteeringWheel"), r.wheelShown);
        EXPECT_EQ(game.shownSelf("SteerLeft"), r.arrowsShown);
        EXPECT_EQ(game.shownSelf("SteerRight"), r.arrowsShown);
        EXPECT_EQ(car.steeringWheelControl, r.wheelFlag);
        EXPECT_EQ(car.useAccelerometerForSteer, r.tilt);
        EXPECT_EQ(game.gm->gameState, GameState::Pause) << "picked from the pause screen";
    }
    // The stored scheme is applied at the next level start.
    game.data().controlType = ControlTypes::ARROW;
    startCareer(0);
    EXPECT_TRUE(game.active("SteerLeft"));
    EXPECT_FALSE(game.active("SteeringWheel"));
}

TEST_F(UiHudTest, SchemeChosenOutsideThePauseMovesOnToTheLevelTutorial) {
    startCareer(0);
    // Called directly during play, where the same choice moves the game on instead of leaving its
    // state alone.
    hud().ControlsArrows();
    EXPECT_EQ(game.broadcasts.back(), GameState::LevelTutorial);
    EXPECT_TRUE(game.active("TutorialPanel"));
}

TEST_F(UiHudTest, PauseAndResumeStopAndRestartTime) {
    startCareer(0);
    game.press("PauseOn");
    EXPECT_EQ(game.engine.time().timeScale, 0);
    EXPECT_EQ(game.gm->gameState, GameState::Pause);
    EXPECT_EQ(game.shownScreens(), std::vector<std::string>{"PauseScreen"});
    // Frames keep running during the next second, yet the scaled clock must not advance at all.
    const double t = game.engine.time().time;
    game.run(1);
    EXPECT_EQ(game.engine.time().time, t) << "no game time passes while paused";
    hud().MapBtn();  // the HUD's map button, reached while the pause screen covers the HUD
    EXPECT_EQ(game.engine.time().timeScale, 1) << "the map button runs time without leaving the pause";
    EXPECT_EQ(game.gm->gameState, GameState::Pause);
    // Time is stopped again by hand, since the map button has just started it; otherwise PauseOff
    // would have nothing to restart.
    game.engine.time().timeScale = 0;
    game.press("PauseOff");
    EXPECT_EQ(game.engine.time().timeScale, 1);
    EXPECT_EQ(game.gm->gameState, GameState::Play);
    EXPECT_EQ(game.shownScreens(), std::vector<std::string>{"UIGame"});
    // During play the map button toggles: the first press stops time and the second starts it, and
    // the game state ends as Play.
    game.press("MapBtn");
    EXPECT_EQ(game.engine.time().timeScale, 0);
    game.press("MapBtn");
    EXPECT_EQ(game.engine.time().timeScale, 1);
    EXPECT_EQ(game.gm->gameState, GameState::Play);
}

TEST_F(UiHudTest, RatePromptOnTheFirstThirdAndFifthLevelsOnly) {
    platform::RateUsDialog& rate = *game.screens->rateUs;
    for (int level = 0; level < 6; ++level) {
        SCOPED_TRACE(level);
        startCareer(level);
        hud().UpdateWinScreen(100);
        EXPECT_EQ(game.gm->gameState, GameState::Win);
        // The prompt comes once the win screen's ad has gone.
        game.frames(1);
        // closeAd reports whether an ad was up. Only then is another frame needed for the prompt
        // to follow.
        if (game.closeAd()) game.frames(1);
        EXPECT_EQ(rate.isShowing(), level == 0 || level == 2 || level == 4);
        // Answering later puts the prompt away without marking the game as rated, so it can return
        // on the next level that asks.
        if (rate.isShowing()) game.press("RateUsLater");
    }
    startCareer(2);
    hud().UpdateWinScreen(100);
    game.frames(1);
    if (game.closeAd()) game.frames(1);
    ASSERT_TRUE(rate.isShowing());
    game.press("RateUsRate");
    EXPECT_TRUE(rate.rated());
    EXPECT_EQ(platform::Settings::shared().getInt("rated"), 1);
    // This level showed the prompt in the loop above, so its absence now can only come from having
    // rated.
    startCareer(4);
    hud().UpdateWinScreen(100);
    game.frames(1);
    if (game.closeAd()) game.frames(1);
    EXPECT_FALSE(rate.isShowing()) << "stays hidden once rated";
    ASSERT_FALSE(rate.storeAddress.empty()) << "the game's rate prompt has no store address";
    EXPECT_EQ(game.openedAddresses, std::vector<std::string>{rate.storeAddress});
    // Finding the prefix at position 0 means that the address starts with it.
    EXPECT_EQ(rate.storeAddress.rfind("https://", 0), 0u) << rate.storeAddress;
}

TEST_F(UiHudTest, WinScreenShowsTheBonusAndNoNextLevelAfterTheLast) {
    startCareer(3);
    game.gm->ChangeGameState(GameState::Win);
    EXPECT_EQ(game.text("BonusText"), "750");
    EXPECT_TRUE(game.canPress("NextLevel"));
    // Index 5 is the last of the six levels, so there is nothing to move on to.
    startCareer(5);
    game.gm->ChangeGameState(GameState::Win);
    EXPECT_FALSE(game.canPress("NextLevel"));
    // Called there anyway it replays the last level.
    hud().NextLevel();
    EXPECT_EQ(game.data().currentLevel, 5);
    EXPECT_EQ(game.gm->gameState, GameState::LevelTutorial);
    EXPECT_EQ(game.text("TutorialText"), game.data().levelSettings[5]->tutorial);
}

TEST_F(UiHudTest, LoseScreenLetsGoOfEveryPedalAndCentresTheWheel) {
    startCareer(0);
    for (auto& pedal : hud().inputs) {
        pedal->press();
        // Set by hand because a press alone has not built up any input yet; the lose screen must
        // clear both the press and the value.
        pedal->input = 0.8f;
    }
    game.screens->steeringWheel->press();
    game.screens->steeringWheel->drag(200);
    hud().UpdateLoseScreen();
    for (auto& pedal : hud().inputs) {
        EXPECT_FALSE(pedal->pressing);
        EXPECT_EQ(pedal->input, 0);
    }
    EXPECT_EQ(hud().steeringWheel->transform().localRotation(), glm::quat(1, 0, 0, 0));
    // Resetting the picture alone would not be enough: an angle left over in the wheel could turn
    // it again on the next frames.
    game.frames(3);
    EXPECT_EQ(hud().steeringWheel->transform().localRotation(), glm::quat(1, 0, 0, 0))
        << "and it stays centred";
    EXPECT_EQ(game.gm->gameState, GameState::Lose);
    EXPECT_EQ(game.shownScreens(), std::vector<std::string>{"LoseScreen"});
}

TEST_F(UiHudTest, RescueButtonAndPointsOnlyInFreeride) {
    startCareer(0);
    EXPECT_FALSE(game.active("ShowPopup"));
    startFreeride();
    EXPECT_TRUE(game.active("ShowPopup"));
    // Going back to career shows that the button is switched off again and not merely hidden by
    // default.
    startCareer(0);
    EXPECT_FALSE(game.active("ShowPopup"));
}

}  // namespace
