/*
 * Works the settings panel of a running game through its buttons and through key and pad events,
 * and checks that a choice reaches the part of the game it governs, the label on screen and the
 * stored settings. A rebinding takes a fixed order: press the slot's button to start a capture,
 * send the input, then run a frame so that the game sees it. A control that is already bound
 * raises a question first, and the bindings stay as they are until it is answered. The fixture
 * records display choices through a static hook and clears both hooks when a test ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/screens/SettingsScreen.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/storage/Settings.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/ShippedGame.h"
#include "ui/SettingsPanel.h"

using namespace loghaul;
using namespace loghaul::test;
using platform::GamepadButton;
using platform::Key;

namespace {

class SettingsPanelTest : public testing::Test {
  protected:
    SettingsPanelTest() {
        // The hook is reached through a static function and the lambda holds this fixture's
        // address, so it must not outlive the fixture; the destructor removes it.
        SettingsPanel::displayHook() = [this](const DisplayChoices& d) { applied.push_back(d); };
        game.frames(2);
    }
    ~SettingsPanelTest() override {
        SettingsPanel::displayHook() = nullptr;
        // Only one test sets this hook, with a lambda that refers to a local variable of its body.
        // Both hooks are cleared here before the members are destroyed, so the game's own teardown
        // cannot call into either.
        SettingsPanel::vsyncHook() = nullptr;
    }

    SettingsPanel& panel() { return *game.screens->settings; }
    platform::Input& input() { return game.engine.get<platform::Input>(); }
    platform::Settings& store() { return platform::Settings::shared(); }
    // Press and release get a frame each, so the game sees the key go down in one frame and up in
    // another.
    void tapKey(Key k) {
        input().keyEvent(k, true);
        game.frames(1);
        input().keyEvent(k, false);
        game.frames(1);
    }

    // Declared before the game and so destroyed after it, as members go in reverse order.
    std::vector<DisplayChoices> applied;
    ShippedGame game;
};

// The settings lie over the current screen as an overlay. Opening them from the pause screen must
// keep the Pause state, so that closing them leads back there.
TEST_F(SettingsPanelTest, OpensOverTheStartMenuAndThePauseScreenWithoutChangingTheState) {
    const std::vector<std::string> before = game.shownScreens();
    const GameState state = game.gm->gameState;
    game.press("OpenSettings");
    EXPECT_TRUE(game.active(content::settings_names::Screen));
    EXPECT_EQ(game.shownScreens(), before) << "the screen under the overlay stays up";
    EXPECT_EQ(game.gm->gameState, state);
    game.press("CloseSettings");
    EXPECT_FALSE(game.active(content::settings_names::Screen));
    EXPECT_EQ(game.shownScreens(), before);

    game.gm->ChangeGameState(GameState::Pause);
    game.frames(2);
    ASSERT_TRUE(game.active("PauseScreen"));
    game.press("OpenSettings");
    EXPECT_TRUE(game.active(content::settings_names::Screen));
    EXPECT_EQ(game.gm->gameState, GameState::Pause);
    game.press("CloseSettings");
    EXPECT_TRUE(game.active("PauseScreen"));
    EXPECT_FALSE(game.active(content::settings_names::Screen));
}

TEST_F(SettingsPanelTest, VolumesStepClampAndReachTheAudio) {
    // Rows add up: each gives both volumes as they stand after its presses and those of all rows
    // above. A press moves by 0.1 from a start of 1.0. Twelve presses down stop at 0, so two up
    // give 0.2; nine up from 0.7 would be 1.6 and stop at 1.0.
    struct Case {
        const char* button;
        int presses;
        float music, sound;
    };
    const Case cases[] = {
        {"MusicVolumeDown", 3, 0.7f, 1.0f},
        {"SoundVolumeDown", 12, 0.7f, 0.0f},
        {"SoundVolumeUp", 2, 0.7f, 0.2f},
        {"MusicVolumeUp", 9, 1.0f, 0.2f},
    };
    game.press("OpenSettings");
    auto& audio = game.engine.get<platform::AudioSystem>();
    for (const Case& c : cases) {
        for (int i = 0; i < c.presses; ++i) game.press(c.button);
        // Compared with a tolerance because repeated float steps of 0.1 need not land exactly on
        // the decimal value.
        EXPECT_NEAR(audio.musicVolume(), c.music, 1e-4) << c.button;
        EXPECT_NEAR(audio.soundVolume(), c.sound, 1e-4) << c.button;
        // The fallback of 1 means that a volume not stored yet reads as full, which is what the
        // first row expects of the sound.
        EXPECT_NEAR(store().getFloat(SettingsPanel::kMusicKey, 1), c.music, 1e-4) << c.button;
        EXPECT_NEAR(store().getFloat(SettingsPanel::kSoundKey, 1), c.sound, 1e-4) << c.button;
    }
    EXPECT_EQ(game.text("SoundVolumeText"), "20 %");
}

TEST_F(SettingsPanelTest, InterfaceScaleStepsWithinItsRange) {
    game.press("OpenSettings");
    game.press("InterfaceScaleUp");
    EXPECT_FLOAT_EQ(game.ui->interfaceScale(), 1.1f);
    // More presses than the range has steps, here and on the way down, so that both ends are
    // reached and then pushed against.
    for (int i = 0; i < 20; ++i) game.press("InterfaceScaleUp");
    EXPECT_FLOAT_EQ(game.ui->interfaceScale(), SettingsPanel::kMaxScale);
    for (int i = 0; i < 30; ++i) game.press("InterfaceScaleDown");
    EXPECT_FLOAT_EQ(game.ui->interfaceScale(), SettingsPanel::kMinScale);
    EXPECT_FLOAT_EQ(store().getFloat(SettingsPanel::kScaleKey), SettingsPanel::kMinScale);
    EXPECT_EQ(game.text("InterfaceScaleText"), "0.8x");
}

TEST_F(SettingsPanelTest, DisplayChoicesGoToTheAppAndTheStore) {
    game.press("OpenSettings");
    // Drops what was recorded before the presses, so that the count below is of these three alone.
    applied.clear();
    game.press("ToggleFullscreen");
    game.press("ToggleVsync");
    game.press("NextFrameCap");  // 60 -> 120
    // Each press hands over the whole set of choices, not just the changed one. The count has to
    // hold before back() is called, which is undefined on an empty vector.
    ASSERT_EQ(applied.size(), 3u);
    EXPECT_EQ(applied.back(), (DisplayChoices{true, false, 120}));
    EXPECT_EQ(SettingsPanel::loadDisplay(store()), (DisplayChoices{true, false, 120}));
    EXPECT_EQ(store().getInt(SettingsPanel::kFullscreenKey), 1);
    // The caps wrap round through "no cap".
    std::vector<int> seen;
    // Five presses make one full round from 120: 144, then 0 for no cap, 30, 60 and 120 again.
    for (int i = 0; i < 5; ++i) {
        game.press("NextFrameCap");
        seen.push_back(panel().display().frameCap);
    }
    EXPECT_EQ(seen, (std::vector<int>{144, 0, 30, 60, 120}));
    EXPECT_EQ(game.text("NextFrameCap/Label"), "FRAME CAP: 120");
}

TEST_F(SettingsPanelTest, DefaultsDriveWithKeysAndPad) {
    EXPECT_FLOAT_EQ(input().axis("Throttle"), 0);
    input().keyEvent(Key::W, true);
    input().keyEvent(Key::A, true);
    game.frames(1);
    EXPECT_FLOAT_EQ(input().axis("Throttle"), 1);
    EXPECT_FLOAT_EQ(input().axis("Steer"), -1);
    // The keys are let go before the pad is tried. The pad is connected first, then its button is
    // pressed.
    input().keyEvent(Key::W, false);
    input().keyEvent(Key::A, false);
    input().gamepadConnected(0);
    input().gamepadButton(0, GamepadButton::Y, true);
    game.frames(1);
    EXPECT_TRUE(input().button("Horn"));
}

TEST_F(SettingsPanelTest, PressAKeyRebindsKeepingTheDirectionAndIsStored) {
    game.press("OpenSettings");
    // The arguments are the action, whether the slot belongs to the pad, and the slot's index;
    // this is the first key slot of Throttle, which holds W.
    game.press(content::bindButtonName("Throttle", false, 0));
    EXPECT_TRUE(panel().capturing());
    EXPECT_FALSE(game.text("CapturePrompt").empty());
    tapKey(Key::P);
    EXPECT_FALSE(panel().capturing());
    EXPECT_EQ(game.text(content::bindButtonName("Throttle", false, 0) + "/Label"), "P");

    // The left-steering slot (A) becomes Y and still steers left.
    game.press(content::bindButtonName("Steer", false, 2));
    // Steer's key slots are D, Right, -A and -Left in that order, so index 2 is a slot that steers
    // left. The minus belongs to the slot and not to the key, so Y takes it over.
    tapKey(Key::Y);
    input().keyEvent(Key::P, true);
    input().keyEvent(Key::Y, true);
    // W is held too and stays down after P is let go. The throttle of 0 further down then proves
    // that W is no longer bound.
    input().keyEvent(Key::W, true);
    game.frames(1);
    EXPECT_FLOAT_EQ(input().axis("Throttle"), 1);
    EXPECT_FLOAT_EQ(input().axis("Steer"), -1);
    input().keyEvent(Key::P, false);
    input().keyEvent(Key::Y, false);
    game.frames(1);
    EXPECT_FLOAT_EQ(input().axis("Throttle"), 0) << "W no longer drives";

    // The direction is stored as a minus before the source, so the text has to hold -Key.Y and not
    // just Key.Y.
    const std::string stored = store().getString(SettingsPanel::kBindingsKey);
    EXPECT_NE(stored.find("Key.P"), std::string::npos) << stored;
    EXPECT_NE(stored.find("-Key.Y"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("Key.W"), std::string::npos) << stored;
    // The pause screen's controls list follows.
    EXPECT_NE(game.text("ControlsHelp").find("Throttle: P Up"), std::string::npos)
        << game.text("ControlsHelp");

    // A fresh panel on the same store reads them back.
    platform::InputBindings expected = panel().bindings();
    // Loading sets the panel's bindings from the store again, so the expected ones were copied
    // beforehand.
    panel().load();
    EXPECT_EQ(panel().bindings(), expected);
}

TEST_F(SettingsPanelTest, CaptureWaitsForItsDeviceAndEscapeCancels) {
    game.press("OpenSettings");
    game.press(content::bindButtonName("Horn", true, 0));
    tapKey(Key::J);
    EXPECT_TRUE(panel().capturing()) << "a key does not end a gamepad capture";
    input().gamepadConnected(0);
    // Taken at once with no question about a swap, unlike the B button in the next test.
    input().gamepadButton(0, GamepadButton::Guide, true);
    game.frames(1);
    input().gamepadButton(0, GamepadButton::Guide, false);
    game.frames(1);
    EXPECT_FALSE(panel().capturing());
    EXPECT_EQ(panel().sourcesOf("Horn", true), std::vector{platform::InputSource::pad(GamepadButton::Guide)});
    // Keys and pad buttons of an action are separate lists: the new pad button leaves H in place.
    EXPECT_EQ(panel().sourcesOf("Horn", false), std::vector{platform::InputSource::key(Key::H)});

    game.press(content::bindButtonName("Horn", false, 0));
    // During a capture Escape is not taken as the new key; it ends the capture and the old binding
    // stays.
    tapKey(Key::Escape);
    EXPECT_FALSE(panel().capturing());
    EXPECT_EQ(panel().sourcesOf("Horn", false), std::vector{platform::InputSource::key(Key::H)});
}

// Goes through the answers in turn: no, yes, yes within one action, and Escape. The last case
// binds a slot to the key it already has, which raises no question.
TEST_F(SettingsPanelTest, AKeyBoundElsewhereAsksToSwap) {
    using platform::InputSource;
    game.press("OpenSettings");
    EXPECT_FALSE(game.active("SwapConfirm"));
    // No: both keep their keys.
    game.press(content::bindButtonName("Throttle", false, 0));
    tapKey(Key::D);
    ASSERT_TRUE(panel().swapQuestion().has_value());
    EXPECT_TRUE(game.active("SwapConfirm"));
    EXPECT_EQ(game.text("SwapText"), "D is bound to Steer. Swap?");
    EXPECT_EQ(panel().bindings(), SettingsPanel::defaultBindings()) << "nothing changes before the answer";
    game.press("DeclineSwap");
    EXPECT_FALSE(game.active("SwapConfirm"));
    EXPECT_EQ(panel().bindings(), SettingsPanel::defaultBindings());

    // Yes: W steers right, D drives.
    game.press(content::bindButtonName("Throttle", false, 0));
    tapKey(Key::D);
    game.press("ConfirmSwap");
    EXPECT_FALSE(game.active("SwapConfirm"));
    EXPECT_EQ(panel().sourcesOf("Throttle", false),
              (std::vector{InputSource::key(Key::D), InputSource::key(Key::Up)}));
    // W moves into the slot that D left. Throttle goes from W, Up to D, Up, and the first slot of
    // Steer from D to W.
    EXPECT_EQ(panel().sourcesOf("Steer", false)[0], InputSource::key(Key::W));
    input().keyEvent(Key::D, true);
    input().keyEvent(Key::W, true);
    game.frames(1);
    EXPECT_FLOAT_EQ(input().axis("Throttle"), 1);
    EXPECT_FLOAT_EQ(input().axis("Steer"), 1);
    // Let go, so that neither key is still down when the next capture starts.
    input().keyEvent(Key::D, false);
    input().keyEvent(Key::W, false);

    // Within one action each slot keeps its direction: A steers right, D left.
    panel().resetToDefaults();
    // The first slot holds D and steers right, while A sits in the third and steers left. The swap
    // trades the keys and leaves the signs where they are: D, Right, -A, -Left becomes A, Right,
    // -D, -Left.
    game.press(content::bindButtonName("Steer", false, 0));
    tapKey(Key::A);
    EXPECT_EQ(game.text("SwapText"), "A is bound to Steer. Swap?");
    game.press("ConfirmSwap");
    EXPECT_EQ(panel().sourcesOf("Steer", false),
              (std::vector{InputSource::key(Key::A), InputSource::key(Key::Right),
                           InputSource::key(Key::D, true), InputSource::key(Key::Left, true)}));

    // On the pad too, and pressing the slot's own control changes nothing.
    game.press(content::bindButtonName("Horn", true, 0));
    input().gamepadConnected(0);
    input().gamepadButton(0, GamepadButton::B, true);
    game.frames(1);
    input().gamepadButton(0, GamepadButton::B, false);
    game.frames(1);
    // Pad B looks back while driving and works the grapple in crane control; the first holder is named.
    EXPECT_EQ(game.text("SwapText"), "Pad B is bound to Look back. Swap?");
    tapKey(Key::Escape);
    EXPECT_FALSE(panel().swapQuestion().has_value()) << "Escape says no";
    game.press(content::bindButtonName("Horn", false, 0));
    // H is what this slot already holds, so the capture just ends.
    tapKey(Key::H);
    EXPECT_FALSE(panel().swapQuestion().has_value());
    EXPECT_FALSE(panel().capturing());
}

TEST_F(SettingsPanelTest, EverySourceOfEveryActionHasItsButton) {
    game.press("OpenSettings");
    const platform::InputBindings defaults = SettingsPanel::defaultBindings();
    for (const auto& b : defaults.all()) {
        for (const bool pad : {false, true}) {
            const std::vector<platform::InputSource> sources = panel().sourcesOf(b.name, pad);
            // The index of a source in its list is also the slot number in its button's name, so a
            // source without a button fails here by name.
            for (size_t i = 0; i < sources.size(); ++i) {
                const std::string name = content::bindButtonName(b.name, pad, static_cast<int>(i));
                ASSERT_TRUE(game.canPress(name)) << name;
                std::string shown = sources[i].toString();
                // Labels leave out the device and the sign: -Key.A is shown as A. For a text
                // without a dot, find gives npos, which plus 1 wraps to 0 and keeps the whole
                // text.
                shown = shown.substr(shown.find('.') + 1);
                EXPECT_EQ(game.text(name + "/Label"), shown) << name;
            }
        }
    }
}

TEST_F(SettingsPanelTest, VsyncShowsWhatTheDriverGranted) {
    // Captured by reference, so changing it later changes what the hook answers from then on.
    bool granted = true;
    SettingsPanel::vsyncHook() = [&granted] { return granted; };
    game.press("OpenSettings");
    EXPECT_EQ(game.text("ToggleVsync/Label"), "VSYNC: ON");
    // Changed before the press, because the label is checked after the panel has handled it.
    granted = false;
    game.press("ToggleVsync");  // off, and the driver agrees
    EXPECT_EQ(game.text("ToggleVsync/Label"), "VSYNC: OFF");
    game.press("ToggleVsync");  // on, refused
    // The player's choice stays on although it was refused. The label joins the two: choice off
    // gives OFF, choice on but not granted gives OFF (not available).
    EXPECT_TRUE(panel().display().vsync);
    EXPECT_EQ(game.text("ToggleVsync/Label"), "VSYNC: OFF (not available)");
}

TEST_F(SettingsPanelTest, ResetRestoresEveryDefault) {
    // One setting of each kind is moved off its default first: a volume, the scale, a display
    // choice and a binding.
    game.press("OpenSettings");
    game.press("MusicVolumeDown");
    game.press("InterfaceScaleUp");
    game.press("ToggleVsync");
    panel().rebind("Horn", false, 0, platform::InputSource::key(Key::M));
    game.press("ResetSettings");
    EXPECT_EQ(panel().bindings(), SettingsPanel::defaultBindings());
    EXPECT_FLOAT_EQ(panel().musicVolume(), 1);
    EXPECT_FLOAT_EQ(game.ui->interfaceScale(), 1);
    EXPECT_EQ(panel().display(), DisplayChoices{});
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the key begins with the prefix. No such key may remain, while keys of other parts may.
    for (const std::string& key : store().keys()) EXPECT_NE(key.rfind("settings.", 0), 0u) << key;
}

TEST_F(SettingsPanelTest, UnreadableStoredValuesFallBackToDefaults) {
    // A half-damaged binding text keeps what it can read; bad numbers are clamped.
    store().setString(SettingsPanel::kBindingsKey,
                      "axis Throttle = Key.P\nnonsense line\nbutton Horn = Key.Nope");
    // Both numbers lie outside their ranges, one above and one below: 7 is cut to a volume of 1
    // and -3 is raised to the smallest scale.
    store().setFloat(SettingsPanel::kMusicKey, 7.0f);
    store().setFloat(SettingsPanel::kScaleKey, -3.0f);
    // Emptied just before loading, so that the warning found below comes from this load.
    platform::Log::clear();
    panel().load();
    EXPECT_TRUE(platform::Log::contains("bindings", platform::LogLevel::Warning));
    // A line that can be read replaces the action's key list as a whole: P alone is left, without
    // W and Up.
    EXPECT_EQ(panel().sourcesOf("Throttle", false), std::vector{platform::InputSource::key(Key::P)});
    // Steer is not in the stored text and keeps its defaults; a newly made panel supplies them for
    // the comparison.
    EXPECT_EQ(panel().sourcesOf("Steer", false), SettingsPanel().sourcesOf("Steer", false));
    EXPECT_FLOAT_EQ(panel().musicVolume(), 1);
    EXPECT_FLOAT_EQ(panel().interfaceScale(), SettingsPanel::kMinScale);
}

TEST(SettingsPanelText, ControlsListNamesEveryActionWithKeysAndPad) {
    const std::string text = SettingsPanel::controlsText(SettingsPanel::defaultBindings());
    // Unlike the button labels, this list keeps the minus of the left-steering keys, and the pad's
    // sources follow after a bar.
    EXPECT_NE(text.find("Steer: D Right -A -Left  |  Pad LeftX"), std::string::npos) << text;
    EXPECT_NE(text.find("Horn: H  |  Pad Y"), std::string::npos) << text;
    const platform::InputBindings defaults = SettingsPanel::defaultBindings();
    // The colon after the label ties the match to the start of an entry's list, not to the same
    // word elsewhere in the text.
    for (const auto& b : defaults.all())
        EXPECT_NE(text.find(SettingsPanel::actionLabel(b.name) + ":"), std::string::npos) << b.name;
}

}  // namespace
