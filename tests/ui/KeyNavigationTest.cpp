/*
 * Plays the shipped game with simulated keys, pad buttons and taps, and checks where the focus
 * lands, which screen opens and what the tutorial and driving controls show. NavGame turns each
 * press into a down event, a frame, an up event and two more frames, so a check that follows reads
 * the menus after they have reacted. The route from the start menu into level one is written once
 * and run for each entry of the device table, with a new game each time. The remaining tests cover
 * Escape and dialogs, tutorial wording per input device, fading controls and tilt steering without
 * a sensor.
 */
#include <gtest/gtest.h>

#include <functional>

#include "gameplay/GameMaster.h"
#include "platform/input/Input.h"
#include "platform/ui/Widget.h"
#include "ui/SettingsPanel.h"
#include "tests/support/ShippedGame.h"

using namespace platform;
using loghaul::GameState;

namespace {

// The short run in the constructor brings the start menu up, so a test can press something at
// once.
struct NavGame : loghaul::test::ShippedGame {
    NavGame() { run(0.2f); }
    Input& input() { return ui->input(); }
    // The frame between down and up lets the game see the key held; with both events in one frame
    // the press could be missed. The two frames after the release give the focus or the screen
    // time to change.
    void key(Key k) {
        input().keyEvent(k, true);
        frames(1);
        input().keyEvent(k, false);
        frames(2);
    }
    void pad(GamepadButton b) {
        input().gamepadButton(0, b, true);
        frames(1);
        input().gamepadButton(0, b, false);
        frames(2);
    }
    // Gives an empty string when nothing has the focus, so a comparison with a name fails with a
    // readable message instead of following a null pointer.
    std::string focused() { return ui->focused() ? ui->focused()->gameObject().name : ""; }
};

// One route through the menus: how each device moves and presses.
struct Device {
    const char* name;
    // The game is passed in at the call because the table is built once, while each run creates
    // its own NavGame.
    std::function<void(NavGame&)> left, right, down, press;
};

const Device kDevices[] = {
    {"keys", [](NavGame& g) { g.key(Key::Left); }, [](NavGame& g) { g.key(Key::Right); },
     [](NavGame& g) { g.key(Key::Down); }, [](NavGame& g) { g.key(Key::Enter); }},
    {"pad", [](NavGame& g) { g.pad(GamepadButton::DPadLeft); },
     [](NavGame& g) { g.pad(GamepadButton::DPadRight); }, [](NavGame& g) { g.pad(GamepadButton::DPadDown); },
     [](NavGame& g) { g.pad(GamepadButton::A); }},
};

}  // namespace

TEST(KeyNavigation, FromTheStartMenuToLevelOneWithKeysOrThePadAlone) {
    for (const Device& d : kDevices) {
        SCOPED_TRACE(d.name);
        NavGame g;
        ASSERT_EQ(g.shownScreens(), std::vector<std::string>{"UIStartMenu"});
        d.down(g);  // shows the focus on the screen's first choice
        EXPECT_EQ(g.focused(), "OpenLevelsMenu");
        EXPECT_TRUE(g.ui->focusVisible());
        d.down(g);
        EXPECT_EQ(g.focused(), "OpenSettings");
        g.key(Key::Tab);
        g.key(Key::Tab);
        // The two tabs must have moved the focus off OpenSettings, or this press would open the
        // settings screen.
        d.press(g);
        EXPECT_FALSE(g.active("SettingsScreen")) << "focus after two tabs: " << g.focused();
        // Back up to PLAY and in.
        d.right(g);
        // Where the focus stands by now is left open, so Shift is held and Tab steps backwards
        // until PLAY is reached, eight steps at most. The assertion after it catches a search that
        // never got there.
        if (g.focused() != "OpenLevelsMenu") {
            g.input().keyEvent(Key::LeftShift, true);
            for (int i = 0; i < 8 && g.focused() != "OpenLevelsMenu"; ++i) g.key(Key::Tab);
            g.input().keyEvent(Key::LeftShift, false);
        }
        ASSERT_EQ(g.focused(), "OpenLevelsMenu");
        d.press(g);
        ASSERT_EQ(g.shownScreens(), std::vector<std::string>{"ChangeModeMenu"});
        EXPECT_EQ(g.focused(), "OpenCareer");
        d.right(g);
        EXPECT_EQ(g.focused(), "StartFreeride");
        d.left(g);
        EXPECT_EQ(g.focused(), "OpenCareer");
        d.press(g);
        ASSERT_TRUE(g.active("UILevelsMenu"));
        EXPECT_EQ(g.focused(), "LevelButton1");
        d.right(g);  // level 2 is locked: the focus stays
        EXPECT_EQ(g.focused(), "LevelButton1");
        d.press(g);
        // The first run asks for the steering, then pages through the tutorials.
        ASSERT_TRUE(g.active("ChooseSteeringScreen"));
        d.right(g);
        EXPECT_EQ(g.focused(), "ControlsArrows");
        d.press(g);
        EXPECT_EQ(g.data().controlType, loghaul::ControlTypes::ARROW);
        // Each round either closes an ad or presses on to the next tutorial page, since an ad can
        // come up in between. Twelve rounds are the limit, so a page that does not give way fails
        // the Play check instead of looping forever.
        for (int i = 0; i < 12 && g.gm->gameState != GameState::Play; ++i) {
            if (!g.closeAd()) d.press(g);
            g.run(0.2f);
        }
        EXPECT_EQ(g.gm->gameState, GameState::Play);
        EXPECT_EQ(g.data().currentLevel, 0);
        EXPECT_EQ(g.data().gameMode, loghaul::GameModes::CAREER);
    }
}

TEST(KeyNavigation, EscapeOnTheStartMenuAsksAndEnterQuits) {
    NavGame g;
    g.key(Key::Escape);
    ASSERT_TRUE(g.active("QuitDialog"));
    EXPECT_FALSE(g.engine.quitRequested());
    // Cancel with Escape (pad B) keeps the game running.
    g.pad(GamepadButton::B);
    EXPECT_FALSE(g.active("QuitDialog"));
    EXPECT_FALSE(g.engine.quitRequested());
    g.key(Key::Escape);
    ASSERT_TRUE(g.active("QuitDialog"));
    // Enter presses whatever has the focus, so the dialog has to open on ConfirmQuit for the next
    // key to quit.
    EXPECT_EQ(g.focused(), "ConfirmQuit");
    g.key(Key::Enter);
    EXPECT_TRUE(g.engine.quitRequested());
}

TEST(KeyNavigation, EscapeGoesBackAndAButtonUnderADialogIsNotReached) {
    NavGame g;
    // No arrow is needed first: Enter acts on the start menu's first choice even before the focus
    // is shown.
    g.key(Key::Enter);
    ASSERT_TRUE(g.active("ChangeModeMenu"));
    g.key(Key::Escape);
    EXPECT_TRUE(g.active("UIStartMenu"));
    // The quit question covers the start menu: the arrows stay among its two buttons.
    g.key(Key::Escape);
    // Three tabs for two buttons also try the step past the last one, where the focus could slip
    // through to the menu underneath.
    for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right, Key::Tab, Key::Tab, Key::Tab}) {
        g.key(k);
        EXPECT_TRUE(g.focused() == "ConfirmQuit" || g.focused() == "CancelQuit") << g.focused();
    }
}

TEST(KeyNavigation, TutorialNamesTheBoundKeysAndTheTouchWordsForTouchPlayers) {
    NavGame g;
    // The first career level from the menus: the first run's main tutorial comes up.
    g.key(Key::Enter);
    g.key(Key::Enter);
    g.key(Key::Enter);
    g.key(Key::Enter);  // steering: the wheel
    ASSERT_TRUE(g.active("TutorialPanel"));
    g.key(Key::Enter);  // to the page about driving
    const std::string keys = g.text("TutorialText");
    EXPECT_NE(keys.find("Drive with W / Up"), std::string::npos) << keys;
    // A brace left in the text would mean that a placeholder was not replaced by a key's name.
    EXPECT_EQ(keys.find('{'), std::string::npos) << keys;

    // Replaces the first of the two keys, so "W / Up" becomes "Y / Up". The page is already open
    // and has to pick up the change without being reopened.
    g.screens->settings->rebind("Throttle", false, 0, InputSource::key(Key::Y));
    g.frames(1);
    EXPECT_NE(g.text("TutorialText").find("Drive with Y / Up"), std::string::npos) << g.text("TutorialText");

    // Any pad input is enough to switch the wording; the A button would also turn the page.
    g.pad(GamepadButton::DPadDown);
    EXPECT_NE(g.text("TutorialText").find("Drive with pad RightTrigger"), std::string::npos)
        << g.text("TutorialText");

    g.input().tap({5, 5});
    g.frames(2);
    EXPECT_NE(g.text("TutorialText").find("Drive with the GAS pedal"), std::string::npos)
        << g.text("TutorialText");
}

TEST(KeyNavigation, DrivingControlsFadeAfterAKeyAndComeBackOnATouch) {
    NavGame g;
    g.startCareer(0, 0.5f);
    ASSERT_EQ(g.gm->gameState, GameState::Play);
    // A missing object gives -1, which is neither shown (1) nor faded (0), so a wrong name fails
    // both kinds of check.
    auto opacity = [&](const char* name) {
        platform::GameObject* o = g.object(name);
        return o ? o->getComponent<platform::Widget>()->opacity : -1.0f;
    };
    // Starts from touch as the latest input, so the controls are fully visible before the key
    // fades them. The second that follows lets a fade finish.
    g.input().tap({5, 5});
    g.run(1);
    for (const char* name : {"Gas", "GearBoxButton"}) EXPECT_EQ(opacity(name), 1.0f) << name;
    g.key(Key::W);
    g.run(1);
    for (const char* name : {"Gas", "GearBoxButton"}) EXPECT_EQ(opacity(name), 0.0f) << name;
    // A touch anywhere brings them back.
    g.input().tap({640, 700});
    g.run(1);
    for (const char* name : {"Gas", "GearBoxButton"}) EXPECT_EQ(opacity(name), 1.0f) << name;
}

TEST(KeyNavigation, WithoutATiltSensorTiltSteersWithTheKeys) {
    NavGame g;
    ASSERT_FALSE(g.input().hasTiltSensor());
    ASSERT_NE(g.object("NoTiltNote"), nullptr);
    EXPECT_NE(g.text("NoTiltNote").find("keys"), std::string::npos);
    g.startCareer(0, 1.0f);
    g.ui->press("PauseOn");
    g.frames(1);
    g.press("ControlsGyro");
    EXPECT_EQ(g.data().controlType, loghaul::ControlTypes::GYRO);
    EXPECT_TRUE(g.truck->useAccelerometerForSteer);
    // Steering is chosen in the pause menu, where game time stands still; the pause has to end
    // before holding D can turn the wheels.
    g.press("PauseOff");
    g.input().keyEvent(Key::D, true);
    g.run(0.5f);
    EXPECT_GT(g.truck->controls.steer, 0.5f);
    g.input().keyEvent(Key::D, false);
}
