/*
 * Builds the pause, win and lose screens, all on the result layer and all hidden at first. Their
 * buttons call UIMaster, so it has to be set in the Screens record beforehand. Win and lose share
 * a helper for the shaded box with its title and another for the replay button. Texts that change
 * per run, such as the bonus and the cause of a loss, are handed to UIMaster as refs.
 */
#include "content/screens/MenuScreens.h"
#include "content/replay/ReplayWatch.h"
#include "content/screens/Screens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/UIMaster.h"

namespace loghaul::content {

using platform::GameObject;

namespace {

// Shades the root and returns the box, so that callers place their widgets relative to the box,
// not the screen.
GameObject& resultBox(ScreenKit& k, GameObject& root, const char* title, glm::vec4 colour) {
    k.shade(root);
    GameObject& box = k.panel(root, "Box", {0.5f, 0.5f}, {0, 0}, {760, 460}, look::kDialog).gameObject();
    k.label(box, "Title", title, {0.5f, 1}, {0, -30}, {700, 80}, look::kTitle, colour).bold = true;
    return box;
}

// The run just ended, played back (the recorder wrote it as the screen came up).
void addWatchReplay(ScreenKit& k, GameObject& box, const HudTexts& texts) {
    // Anchored to the box's bottom edge at -70 and 70 high, the button hangs directly below the
    // box and takes no room from the buttons inside. The caption is read while building, so the
    // HUD texts must be filled by then.
    k.button(box, "WatchReplay", texts.replay.watch, {0.5f, 0}, {0, -70}, {340, 70}, [] {
        // The latest replay is looked up on the press, not while building, when no run has ended
        // yet. If there is none, the press does nothing.
        if (ReplayWatch::latest()) ReplayWatch::request(*ReplayWatch::latest());
    });
}

}  // namespace

// Pause: resume, restart, leave, and the steering scheme.
void buildPauseScreen(Screens& s) {
    ScreenKit& k = s.kit;
    platform::Ref<UIMaster> h = s.hud;
    GameObject& root = k.screen(screen_names::Pause, layer::Result);
    k.shade(root);
    k.label(root, "Title", "PAUSED", {0.5f, 1}, {0, -60}, {700, 80}, look::kTitle).bold = true;
    k.button(
         root, "PauseOff", "RESUME", {0.5f, 0.5f}, {-320, 110}, {300, 90}, [h] { h->PauseOff(); },
         look::kAccent, look::kInk)
        .defaultFocus = true;
    k.button(root, "Restart", "RESTART", {0.5f, 0.5f}, {-320, 0}, {300, 90}, [h] { h->Restart(); });
    k.button(root, "ToMainMenu", "MENU", {0.5f, 0.5f}, {-320, -110}, {300, 90}, [h] { h->ToMainMenu(); });

    // Three buttons of 156 fit the width of 520: they span 14 to 170, 182 to 338 and 350 to 506,
    // with 12 between them.
    GameObject& steering = k.panel(root, "SteeringBox", {0.5f, 0.5f}, {-320, -220}, {520, 100}).gameObject();
    k.label(steering, "SteeringTitle", "STEERING", {0, 1}, {14, -4}, {200, 30}, look::kSmall, look::kAccent);
    // The order matters in all three buttons: keepSteeringInProfile takes no argument, so the
    // scheme must already be set when it runs.
    k.button(steering, "ControlsDriveWheel", "WHEEL", {0, 0}, {14, 10}, {156, 56}, [h] {
        h->ControlsDriveWheel();
        keepSteeringInProfile();
    });
    k.button(steering, "ControlsArrows", "ARROWS", {0.5f, 0}, {0, 10}, {156, 56}, [h] {
        h->ControlsArrows();
        keepSteeringInProfile();
    });
    k.button(steering, "ControlsGyro", "TILT", {1, 0}, {-14, 10}, {156, 56}, [h] {
        h->ControlsGyro();
        keepSteeringInProfile();
    });

    GameObject& help = k.panel(root, "ControlsBox", {0.5f, 0.5f}, {300, -40}, {560, 460}).gameObject();
    k.label(help, "ControlsTitle", "CONTROLS", {0.5f, 1}, {0, -12}, {500, 40}, look::kBody, look::kAccent)
        .bold = true;
    // The on-screen controls; the game adds its keyboard and gamepad bindings below.
    platform::Text& text = k.label(help, "ControlsHelp",
                                   "GAS / BRAKE: hold to drive and to brake\n"
                                   "WHEEL or < >: steer (TILT: lean the device)\n"
                                   "D / R: drive or reverse, at a standstill\n"
                                   "LOW: low gear for steep climbs\n"
                                   "DIFF: lock the differential in mud\n"
                                   "CRANE: sticks turn the base and the rotator,\n"
                                   "    sliders lift the booms and close the jaws\n"
                                   "WINCH: arm, touch a tree, hold PULL\n"
                                   "RESET: back onto the road\n"
                                   "MAP: stop or run time while you look",
                                   {0.5f, 0}, {0, 16}, {520, 380}, look::kSmall);
    // Left and top alignment keeps these lines in place when more are added below them.
    text.horizontal = platform::TextHAlign::Left;
    text.vertical = platform::TextVAlign::Top;
    text.minFontSize = 14;
    s.controlsHelp = &text;

    root.setActive(false);
    s.pause = &root;
}

void buildWinScreen(Screens& s) {
    ScreenKit& k = s.kit;
    platform::Ref<UIMaster> h = s.hud;
    GameObject& root = k.screen(screen_names::Win, layer::Result);
    GameObject& box = resultBox(k, root, "LEVEL COMPLETE", look::kAccent);
    k.label(box, "BonusTitle", "BONUS", {0.5f, 0.5f}, {0, 95}, {400, 40}, look::kBody);
    // UIMaster writes the bonus through this ref; "0" is only there until then.
    s.hud->bonusText =
        &k.label(box, "BonusText", "0", {0.5f, 0.5f}, {0, 40}, {400, 60}, look::kTitle, look::kAccent);
    // The button spans 130 to 220 from the box's bottom. The two below it end at 104 and the bonus
    // text starts at 240, so a taller button would soon touch it.
    s.hud->nextLevelButton = &k.button(
        box, "NextLevel", "NEXT LEVEL", {0.5f, 0}, {0, 130}, {340, 90}, [h] { h->NextLevel(); },
        look::kAccent, look::kInk);
    // A confirm key goes on to the next level, while the back key leaves for the menu.
    s.hud->nextLevelButton->defaultFocus = true;
    k.button(box, "Restart", "RESTART", {0.5f, 0}, {-190, 24}, {300, 80}, [h] { h->Restart(); });
    k.button(box, "ToMainMenu", "MENU", {0.5f, 0}, {190, 24}, {300, 80}, [h] {
         h->ToMainMenu();
     }).backButton = true;
    // Uses the HUD's texts as they are now, so they have to be loaded before this screen is built.
    addWatchReplay(k, box, s.hud->texts);
    root.setActive(false);
    s.win = &root;
}

void buildLoseScreen(Screens& s) {
    ScreenKit& k = s.kit;
    platform::Ref<UIMaster> h = s.hud;
    GameObject& root = k.screen(screen_names::Lose, layer::Result);
    GameObject& box = resultBox(k, root, "LEVEL FAILED", look::kBad);
    // Why: the lose path fills it in before the screen shows.
    platform::Text& cause = k.label(box, "LoseCause", "", {0.5f, 0.5f}, {0, 50}, {680, 80}, look::kBody);
    // Causes differ in length, so the text may shrink to fit its 680 by 80 area, but not below
    // size 16.
    cause.shrinkToFit = true;
    cause.minFontSize = 16;
    s.hud->loseCauseText = &cause;
    // With no next level to offer, the starting focus is on RESTART here.
    k.button(
         box, "Restart", "RESTART", {0.5f, 0}, {-190, 40}, {300, 90}, [h] { h->Restart(); }, look::kAccent,
         look::kInk)
        .defaultFocus = true;
    k.button(box, "ToMainMenu", "MENU", {0.5f, 0}, {190, 40}, {300, 90}, [h] {
         h->ToMainMenu();
     }).backButton = true;
    addWatchReplay(k, box, s.hud->texts);
    root.setActive(false);
    s.lose = &root;
}

}  // namespace loghaul::content
