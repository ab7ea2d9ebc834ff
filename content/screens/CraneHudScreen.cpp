/*
 * Builds the crane's control screen: two sticks, three sliders, a few buttons, and the timer and
 * objective texts. The controls are created here but not wired to a crane; pointers to them go
 * into Screens, and the texts and the root are registered with the HUD master for other code to
 * drive. The screen starts hidden and trades places with the driving HUD.
 */
#include "content/screens/MenuScreens.h"
#include "content/screens/Screens.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"
#include "ui/Masters.h"
#include "ui/UIMaster.h"

namespace loghaul::content {

using platform::GameObject;

namespace {

// Builds a round base with a knob on it and puts the Joystick on the base. The two axis names are
// stored as raw pointers or strings by the component, so the callers pass literals, which live as
// long as the program.
platform::Joystick& stick(ScreenKit& k, GameObject& root, const char* name, const char* text,
                          glm::vec2 anchor, glm::vec2 pos, const char* horizontal, const char* vertical) {
    platform::Image& base = k.panel(root, name, anchor, pos, {220, 220}, {0.1f, 0.11f, 0.12f, 0.55f});
    base.sprite = "Circle";
    platform::Image& knob =
        k.panel(base.gameObject(), "Handle", {0.5f, 0.5f}, {0, 0}, {96, 96}, look::kAccent);
    knob.sprite = "Circle";
    // The knob lies over the base and would otherwise catch the touch meant for the Joystick on
    // the base.
    knob.raycastTarget = false;
    k.label(base.gameObject(), "Caption", text, {0.5f, 1}, {0, 40}, {220, 36}, look::kSmall);
    auto& joystick = base.gameObject().addComponent<platform::Joystick>();
    joystick.horizontalAxis = horizontal;
    joystick.verticalAxis = vertical;
    joystick.range = 80;
    joystick.handle = knob.rectTransform();
    return joystick;
}

// A press-and-hold slider: the crane moves its joint while it is held off the centre.
platform::Scrollbar& craneSlider(ScreenKit& k, GameObject& root, const char* name, const char* text,
                                 float x) {
    // The Scrollbar goes on the track, and the handle takes no raycasts, so a press on the handle
    // still reaches the track.
    platform::Image& track = k.panel(root, name, {0.5f, 0}, {x, 40}, {80, 300}, {0.1f, 0.11f, 0.12f, 0.6f});
    platform::Image& handle = k.panel(track.gameObject(), "Handle", {0, 0}, {0, 0}, {0, 0}, look::kAccent);
    handle.raycastTarget = false;
    k.label(track.gameObject(), "Caption", text, {0.5f, 1}, {0, 40}, {160, 36}, look::kSmall);
    k.label(track.gameObject(), "Up", "+", {0.5f, 1}, {0, -6}, {60, 40}, look::kBody).bold = true;
    k.label(track.gameObject(), "Down", "-", {0.5f, 0}, {0, 6}, {60, 40}, look::kBody).bold = true;
    auto& scrollbar = track.gameObject().addComponent<platform::Scrollbar>();
    scrollbar.direction = platform::SlideDirection::BottomToTop;
    scrollbar.size = 0.25f;
    scrollbar.handleRect = handle.rectTransform();
    // Half way is the rest position, since the joint moves only while the slider is off the
    // centre. Setting it without notifying keeps building the screen from counting as an input.
    scrollbar.setValueWithoutNotify(0.5f);
    return scrollbar;
}

}  // namespace

// The crane controls that replace the driving HUD while the crane is worked.
void buildCraneHud(Screens& s) {
    ScreenKit& k = s.kit;
    platform::Ref<UIMaster> h = s.hud;
    GameObject& root = k.screen(screen_names::Crane, layer::Hud);
    // The keys drive here; the arrows do not move a focus over the HUD.
    root.getComponent<platform::Canvas>()->keyNavigation = false;
    k.button(
        root, "PauseOn", "II", {0, 1}, {20, -20}, {90, 70}, [h] { h->PauseOn(); }, look::kHudButton);
    // The button's handler keeps this pointer, so the Screens object has to outlive the button.
    // Going through it also means s.crane is read at the press; it is not assigned until the end
    // of this function.
    Screens* sp = &s;
    k.button(
        root, "CloseCraneControls", "DRIVE", {0, 1}, {120, -20}, {150, 70},
        [sp] {
            // The two screens are swapped together, so the crane controls and the driving HUD are
            // not both left showing.
            sp->crane->setActive(false);
            sp->game->setActive(true);
            playButtonClick();
        },
        look::kAccent, look::kInk);
    // Swings the crane back to straight; bound to the crane by connectCrane.
    k.button(root, "ReleaseSmoothAll", "CENTRE", {0, 1}, {280, -20}, {150, 70}, {}, look::kHudButton);
    // The level's countdown goes on while the crane is worked; the title sits below it.
    GameObject& timerPanel = k.panel(root, "CraneTimerPanel", {0.5f, 1}, {0, -16}, {180, 60}).gameObject();
    s.hud->timerTexts.emplace_back(
        &k.label(timerPanel, "CraneTimerText", "00:00", {0.5f, 0.5f}, {0, 0}, {170, 56}, look::kHeading));
    // Hidden until a countdown needs it; the text is already registered with the HUD's other timer
    // texts.
    timerPanel.setActive(false);
    // The top column is stacked by hand: the timer ends at 16 + 60 = 76, the title runs from 84 to
    // 134 and the objective starts at 138. Changing one height means moving what is below it.
    k.label(root, "CraneTitle", "CRANE", {0.5f, 1}, {0, -84}, {400, 50}, look::kBody).bold = true;
    // The loading level's count is read here, where the logs are loaded.
    GameObject& objectivePanel =
        k.panel(root, "CraneObjectivePanel", {0.5f, 1}, {0, -138}, {380, 40}, look::kHudButton).gameObject();
    // The panel only shows text, so it lets touches through.
    objectivePanel.getComponent<platform::Image>()->raycastTarget = false;
    platform::Text& objective =
        k.label(objectivePanel, "CraneObjectiveText", "", {0.5f, 0.5f}, {0, 0}, {364, 36}, look::kSmall);
    objective.minFontSize = 14;
    s.hud->objectiveTexts.emplace_back(&objective);

    // The sticks mirror each other in the bottom corners, and each has its own pair of axis names,
    // so their inputs stay apart.
    s.baseStick =
        &stick(k, root, "CraneBaseStick", "BASE", {0, 0}, {50, 50}, "RotationStickHor", "RotationStickVer");
    s.rotatorStick = &stick(k, root, "CraneRotatorStick", "ROTATOR", {1, 0}, {-50, 50}, "RotationHandHor",
                            "RotationHandVer");
    // The offsets are from the bottom centre. At 200 apart, the 160-wide captions leave 40 between
    // neighbours.
    s.boom1Slider = &craneSlider(k, root, "Boom1Slider", "BOOM 1", -200);
    s.boom2Slider = &craneSlider(k, root, "Boom2Slider", "BOOM 2", 0);
    s.grappleSlider = &craneSlider(k, root, "GrappleSlider", "GRAPPLE", 200);

    // Hidden last, once everything is built; the stored pointers stay valid because the objects
    // exist while inactive.
    root.setActive(false);
    s.crane = &root;
    s.hud->CraneUI = root;
}

}  // namespace loghaul::content
