/*
 * Builds the driving HUD as one hidden canvas with buttons, gauges, pedals, a steering wheel and
 * arrows. Helpers make the repeated controls, and the builder then stores refs to the widgets in
 * UIMaster or in the Screens record, where later code picks them up. Some buttons already call
 * UIMaster or swap screens, while others are made with an empty action. Touches reach the driving
 * controls through event triggers: down and up press and release a control, and dragging also
 * turns the wheel. The UIMaster in the Screens record must be set before the build, as it is
 * dereferenced at once.
 */
#include <cmath>

#include "content/screens/MenuScreens.h"
#include "content/screens/Screens.h"
#include "content/TouchControlsFade.h"
#include "platform/core/Scene.h"
#include "platform/math/Angles.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/PedalControl.h"
#include "platform/vehicle/SteeringWheel.h"
#include "ui/ButtonAvailibleCheck.h"
#include "ui/Masters.h"
#include "ui/UIMaster.h"

namespace loghaul::content {

using platform::EventTriggerType;
using platform::GameObject;

namespace {

// A hold-down control: the pedal rises while it is held.
platform::PedalControl& pedal(ScreenKit& k, GameObject& parent, const char* name, const char* text,
                              glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, glm::vec4 colour) {
    // The same object carries the image, the control and the trigger, so the visible panel is also
    // the touch area.
    platform::Image& image = k.panel(parent, name, anchor, pos, size, colour);
    k.caption(image.gameObject(), text, look::kBody);
    auto& p = image.gameObject().addComponent<platform::PedalControl>();
    auto& trigger = image.gameObject().addComponent<platform::EventTrigger>();
    // The callbacks keep their own copy of this Ref, as they run long after this function has
    // returned.
    platform::Ref<platform::PedalControl> ref = p;
    trigger.add(EventTriggerType::PointerDown, [ref](const platform::PointerEventData&) { ref->press(); });
    // Down and up have to be wired as a pair: without the release the pedal would stay held after
    // the finger lifts.
    trigger.add(EventTriggerType::PointerUp, [ref](const platform::PointerEventData&) { ref->release(); });
    return p;
}

// The on-screen wheel turns with the pointer's angle about its centre.
platform::SteeringWheel& steeringWheel(ScreenKit& k, GameObject& parent) {
    platform::Image& rim =
        k.panel(parent, "SteeringWheel", {0, 0}, {40, 30}, {240, 240}, {0.85f, 0.85f, 0.85f, 0.8f});
    rim.sprite = "Circle";
    // It turns about its centre.
    rim.rectTransform().pivot = {0.5f, 0.5f};
    // The panel was placed by its lower left corner at 40, 30. With the pivot in the middle the
    // same spot is half of 240 further on, at 160, 150, so a new wheel size needs a new 120 here
    // as well.
    rim.rectTransform().setAnchoredPosition({40 + 120, 30 + 120});
    platform::Image& hub =
        k.panel(rim.gameObject(), "Hub", {0.5f, 0.5f}, {0, 0}, {170, 170}, {0.1f, 0.1f, 0.1f, 0.55f});
    hub.sprite = "Circle";
    // Hub, spoke and marker take no touches; the trigger sits on the rim, so a press on the
    // decorations has to reach the rim beneath them.
    hub.raycastTarget = false;
    k.panel(rim.gameObject(), "Spoke", {0.5f, 0.5f}, {0, -10}, {220, 22}, {0.85f, 0.85f, 0.85f, 0.8f})
        .raycastTarget = false;
    k.panel(rim.gameObject(), "Marker", {0.5f, 1}, {0, -4}, {16, 36}, look::kAccent).raycastTarget = false;
    auto& wheel = rim.gameObject().addComponent<platform::SteeringWheel>();
    auto& trigger = rim.gameObject().addComponent<platform::EventTrigger>();
    platform::Ref<platform::SteeringWheel> ref = wheel;
    platform::Ref<platform::RectTransform> rect = rim.rectTransform();
    trigger.add(EventTriggerType::PointerDown, [ref](const platform::PointerEventData&) { ref->press(); });
    trigger.add(EventTriggerType::PointerUp, [ref](const platform::PointerEventData&) { ref->release(); });
    // Each event is measured on its own: position minus delta is where the pointer was, and the
    // angle between the two points about the centre is the turn. From straight above the centre to
    // straight right of it, the angle goes from 90 to 0, and the wheel gets a clockwise quarter
    // turn of 90.
    trigger.add(EventTriggerType::Drag, [ref, rect](const platform::PointerEventData& e) {
        // The pivot was moved to the middle above, which is what makes it the centre here. It is
        // read for each event, so the sum still holds after the layout has moved the wheel.
        const glm::vec2 c = rect->screenPivot();  // the centre
        const glm::vec2 a = e.position - e.delta - c, b = e.position - c;
        // Both points are tested, since one unreliable angle is enough to make the wheel jump. A
        // skipped move is not made up later, because the next event only counts its own delta.
        if (glm::length(a) < 4 || glm::length(b) < 4) return;  // too near the centre to tell a direction
        // On the left of the centre atan2 jumps from 180 to -180. A plain subtraction would turn a
        // 2 degree move from 179 to -179 into -358, so the difference goes through deltaAngle.
        const float from = glm::degrees(std::atan2(a.y, a.x)), to = glm::degrees(std::atan2(b.y, b.x));
        // Screen angles grow anticlockwise; the wheel's angle grows clockwise.
        ref->drag(-platform::angles::deltaAngle(from, to));
    });
    return wheel;
}

// A read-only bar made from a Slider: the slider sizes the fill, and input on it is switched off.
// The caller moves it later through the returned reference.
platform::Slider& gauge(ScreenKit& k, GameObject& parent, const char* name, const char* text, float y,
                        glm::vec4 colour) {
    k.label(parent, std::string(name) + "Label", text, {0, 1}, {14, y}, {120, 36}, look::kSmall).horizontal =
        platform::TextHAlign::Left;
    // The track is 24 high beside a 36 high label, so it starts (36 - 24) / 2 = 6 lower to share
    // the label's middle line.
    platform::Image& track = k.panel(parent, name, {0, 1}, {136, y - 6}, {150, 24}, {0, 0, 0, 0.6f});
    track.cornerRadius = 6;
    // Made with no size of its own; the slider takes it over as fillRect.
    platform::Image& fill = k.panel(track.gameObject(), "Fill", {0, 0}, {0, 0}, {0, 0}, colour);
    fill.cornerRadius = 6;
    fill.raycastTarget = false;
    auto& slider = track.gameObject().addComponent<platform::Slider>();
    slider.fillRect = fill.rectTransform();
    slider.interactable = false;
    // A slider that is not interactable shows its disabled colour, so that is set to white to keep
    // the bar from looking greyed out.
    slider.colours.disabled = {1, 1, 1, 1};
    // Starts full, without telling any change listener.
    slider.setValueWithoutNotify(1);
    return slider;
}

// An on/off pair: the "off" look shows while the feature is off; both call the same operation.
void togglePair(ScreenKit& k, GameObject& root, const char* off, const char* on, const char* text, float x,
                std::function<void()> op, platform::Ref<GameObject>& offField,
                platform::Ref<GameObject>& onField) {
    // Both buttons have the same place and size, so just one may be active at a time. Pressing
    // runs the operation but swaps nothing here; the two fields handed back are what lets their
    // owner switch the look.
    platform::Button& a = k.button(root, off, text, {0.5f, 0}, {x, 24}, {150, 64}, op, look::kHudButton);
    platform::Button& b =
        k.button(root, on, text, {0.5f, 0}, {x, 24}, {150, 64}, op, look::kAccent, look::kInk);
    b.gameObject().setActive(false);
    offField = a.gameObject();
    onField = b.gameObject();
}

}  // namespace

// The driving HUD.
void buildHud(Screens& s) {
    ScreenKit& k = s.kit;
    // A precondition of the whole builder: the UIMaster exists already, and the code below only
    // fills its fields.
    UIMaster& hud = *s.hud;
    platform::Ref<UIMaster> h = hud;
    GameObject& root = k.screen(screen_names::Game, layer::Hud);
    // The keys drive here; the arrows do not move a focus over the HUD.
    root.getComponent<platform::Canvas>()->keyNavigation = false;

    // Top-left: pause, map, reset to the road, freeride rescue.
    k.button(
        root, "PauseOn", "II", {0, 1}, {20, -20}, {90, 70}, [h] { h->PauseOn(); }, look::kHudButton);
    k.button(
        root, "MapBtn", "MAP", {0, 1}, {120, -20}, {110, 70}, [h] { h->MapBtn(); }, look::kHudButton);
    k.button(root, "RescueButton", "RESET", {0, 1}, {240, -20}, {130, 70}, {}, look::kHudButton);
    hud.rescueBtn =
        k.button(root, "ShowPopup", "RESCUE", {0, 1}, {380, -20}, {150, 70}, {}, look::kBad).gameObject();

    // Top-centre: timer and crash counter, each shown through its panel.
    GameObject& timerPanel = k.panel(root, "TimerPanel", {0.5f, 1}, {0, -16}, {180, 60}).gameObject();
    // The list is assigned as a whole, so texts put in it earlier are dropped.
    hud.timerTexts = {
        &k.label(timerPanel, "TimerText", "00:00", {0.5f, 0.5f}, {0, 0}, {170, 56}, look::kHeading)};
    // The top-centre items have fixed slots: timer from -16 to -76, crashes from -84 to -134,
    // objective from -140 to -180, ghost delta from -186. A hidden one leaves a gap, as the others
    // do not move up.
    GameObject& crashPanel = k.panel(root, "CrashPanel", {0.5f, 1}, {0, -84}, {220, 50}).gameObject();
    k.label(crashPanel, "CrashTitle", "CRASHES", {0, 0.5f}, {10, 0}, {100, 44}, look::kSmall, look::kAccent);
    hud.crashCounter =
        &k.label(crashPanel, "CrashCounter", "0 / 0", {1, 0.5f}, {-10, 0}, {100, 44}, look::kBody);
    timerPanel.setActive(false);
    crashPanel.setActive(false);
    // Below them, what the run asks for.
    GameObject& objectivePanel =
        k.panel(root, "ObjectivePanel", {0.5f, 1}, {0, -140}, {380, 40}, look::kHudButton).gameObject();
    objectivePanel.getComponent<platform::Image>()->raycastTarget = false;
    platform::Text& objective =
        k.label(objectivePanel, "ObjectiveText", "", {0.5f, 0.5f}, {0, 0}, {364, 36}, look::kSmall);
    objective.minFontSize = 14;
    hud.objectiveTexts = {&objective};
    platform::Text& ghostDelta =
        k.label(root, "GhostDelta", "", {0.5f, 1}, {0, -186}, {520, 40}, look::kBody, look::kAccent);
    ghostDelta.gameObject().setActive(false);
    s.ghostDelta = &ghostDelta;

    // Top-right: gauges.
    GameObject& gauges = k.panel(root, "Gauges", {1, 1}, {-20, -20}, {300, 100}).gameObject();
    // The gauges start 42 apart: a label is 36 high, which leaves 6 between them, and the second
    // ends at -92 inside the 100 high panel.
    s.fuelGauge = &gauge(k, gauges, "FuelGauge", "FUEL", -14, look::kAccent);
    s.durabilityGauge = &gauge(k, gauges, "DurabilityGauge", "CONDITION", -56, look::kGood);

    // Right: crane, lights, horn; beside them the winch.
    Screens* sp = &s;
    // Swaps the two screens directly instead of going through UIMaster. The crane pointer is read
    // on the press, so the crane screen may be built after the HUD but must exist by then.
    hud.craneButton = k.button(
                           root, "CraneButton", "CRANE", {1, 1}, {-20, -140}, {150, 64},
                           [sp] {
                               sp->game->setActive(false);
                               sp->crane->setActive(true);
                               playButtonClick();
                           },
                           look::kHudButton)
                          .gameObject();
    // The button's own caption is empty, and three labels share one spot on it with only LightOff
    // active. Code that changes the light has to hide one as it shows the next, or the texts
    // overlap.
    platform::Button& lights =
        k.button(root, "ChangeLight", "", {1, 1}, {-20, -214}, {150, 64}, {}, look::kHudButton);
    k.label(lights.gameObject(), "LightOff", "LIGHTS", {0.5f, 0.5f}, {0, 0}, {140, 56}, look::kSmall);
    k.label(lights.gameObject(), "LightNear", "NEAR", {0.5f, 0.5f}, {0, 0}, {140, 56}, look::kSmall,
            look::kAccent)
        .gameObject()
        .setActive(false);
    k.label(lights.gameObject(), "LightFar", "FAR", {0.5f, 0.5f}, {0, 0}, {140, 56}, look::kSmall,
            look::kAccent)
        .gameObject()
        .setActive(false);
    k.button(root, "HornButton", "HORN", {1, 1}, {-20, -288}, {150, 64}, {}, look::kHudButton);
    // The camera's next view; bound to the game camera by the game's wiring.
    k.button(root, "NextView", "VIEW", {1, 1}, {-20, -362}, {150, 64}, {}, look::kHudButton);
    k.button(root, "CanAttach", "WINCH", {1, 1}, {-190, -140}, {150, 64}, {}, look::kHudButton);
    // Pulling goes on while the button is held, which a single click cannot express, so the object
    // also gets a trigger for down and up events. No handler is added to it here.
    k.button(root, "DragButton", "PULL", {1, 1}, {-190, -214}, {150, 64}, {}, look::kHudButton)
        .gameObject()
        .addComponent<platform::EventTrigger>();
    k.button(root, "StopDragging", "STOP", {1, 1}, {-190, -288}, {150, 64}, {}, look::kHudButton);

    // Bottom-centre: low gear and diff lock; above them the refuel and repair offers.
    togglePair(
        k, root, "LowGearOff", "LowGearOn", "LOW", -90, [h] { h->LowGear(); }, hud.lowOffButton,
        hud.lowOnButton);
    togglePair(
        k, root, "DiffLockOff", "DiffLockOn", "DIFF", 90, [h] { h->DiffLock(); }, hud.diffLockOffButton,
        hud.diffLockOnButton);
    // The last two members point at fields of the Screens record, so the loop below stores each
    // offer's objects straight into it.
    const struct {
        const char* name;
        const char* sub;
        float x;
        GameObject** button;
        GameObject** subText;
    } offers[] = {
        {"InteractionButton", "InteractionSubText", -170, &s.fuelOffer, &s.fuelOfferSubText},
        {"InteractionRepairButton", "InteractionRepairSubText", 170, &s.repairOffer, &s.repairOfferSubText}};
    for (const auto& o : offers) {
        GameObject& b =
            k.button(root, o.name, "", {0.5f, 0}, {o.x, 110}, {300, 70}, {}, look::kGood).gameObject();
        // A service costs 100 gold: gold the ad brings while the offer stands makes it pressable.
        b.addComponent<ButtonAvailibleCheck>();
        // The hint hangs on the root, not on the button, so hiding the offer does not hide it: the
        // two have to be switched together. The button spans 110 to 180, and the hint starts just
        // above at 184.
        GameObject& sub =
            k.label(root, o.sub, "WATCH AN AD FOR GOLD", {0.5f, 0}, {o.x, 184}, {300, 34}, look::kSmall)
                .gameObject();
        b.setActive(false);
        sub.setActive(false);
        *o.button = &b;
        *o.subText = &sub;
    }

    // Bottom-right: pedals and the gear selector (shown only at rest).
    s.gasPedal = &pedal(k, root, "Gas", "GAS", {1, 0}, {-30, 30}, {130, 200}, {0.27f, 0.62f, 0.29f, 0.75f});
    s.brakePedal =
        &pedal(k, root, "Brake", "BRAKE", {1, 0}, {-180, 30}, {130, 160}, {0.72f, 0.2f, 0.17f, 0.75f});
    // A clear panel that groups the selector and its button, so one setActive on it shows or hides
    // both. It takes no touches itself, as an invisible area would otherwise swallow them.
    GameObject& gearBox = k.panel(root, "GearBox", {1, 0}, {-330, 30}, {110, 260}, {0, 0, 0, 0}).gameObject();
    gearBox.getComponent<platform::Image>()->raycastTarget = false;
    platform::Image& track =
        k.panel(gearBox, "GearBoxScrollbar", {0.5f, 0}, {0, 0}, {70, 180}, look::kHudButton);
    platform::Image& handle = k.panel(track.gameObject(), "Handle", {0, 0}, {0, 0}, {0, 0}, look::kAccent);
    auto& scrollbar = track.gameObject().addComponent<platform::Scrollbar>();
    scrollbar.direction = platform::SlideDirection::TopToBottom;  // drive at the top, reverse below
    // Two steps leave just the values 0, drive at the top, and 1, reverse at the bottom. The size
    // of one half makes the handle cover one of the two letters.
    scrollbar.numberOfSteps = 2;
    scrollbar.size = 0.5f;
    scrollbar.handleRect = handle.rectTransform();
    // Starts in drive without telling listeners, so building the HUD does not count as a gear
    // change.
    scrollbar.setValueWithoutNotify(0);
    k.label(track.gameObject(), "D", "D", {0.5f, 1}, {0, -4}, {60, 80}, look::kHeading, look::kInk).bold =
        true;
    k.label(track.gameObject(), "R", "R", {0.5f, 0}, {0, 4}, {60, 80}, look::kHeading).bold = true;
    hud.gearBoxScrollbar = &scrollbar;
    hud.gearBoxButton =
        &k.button(gearBox, "GearBoxButton", "D / R", {0.5f, 1}, {0, 0}, {110, 64}, {}, look::kHudButton);
    s.gearBox = &gearBox;

    // Left, above the wheel: speed, gear and the drivetrain tags, read while moving.
    GameObject& speedo = k.panel(root, "Speedometer", {0, 0}, {40, 284}, {240, 96}).gameObject();
    // The panel starts at 284, clear of the wheel below it, whose top is at 30 + 240 = 270.
    speedo.getComponent<platform::Image>()->raycastTarget = false;
    platform::Text& speed = k.label(speedo, "SpeedText", "0", {0, 1}, {8, -2}, {100, 60}, look::kHeading);
    // Right-aligned, so a longer number grows to the left. The text ends at 108 and the unit stays
    // beside it at 112.
    speed.horizontal = platform::TextHAlign::Right;
    speed.bold = true;
    k.label(speedo, "SpeedUnit", "km/h", {0, 1}, {112, -20}, {56, 30}, look::kSmall).horizontal =
        platform::TextHAlign::Left;
    platform::Text& gear =
        k.label(speedo, "GearText", "D1", {1, 1}, {-8, -2}, {60, 60}, look::kHeading, look::kAccent);
    gear.bold = true;
    gear.horizontal = platform::TextHAlign::Right;
    // Each tag lights over its dimmed self while its toggle is on.
    auto tag = [&](const char* name, const char* text, float x) -> GameObject& {
        // The dim copy is made first so that the lit one lies over it. It is not returned and
        // stays on; callers only switch the lit one.
        k.label(speedo, std::string(name) + "Dim", text, {0, 0}, {x, 4}, {80, 30}, look::kSmall,
                {0.6f, 0.6f, 0.6f, 0.45f});
        GameObject& lit =
            k.label(speedo, name, text, {0, 0}, {x, 4}, {80, 30}, look::kSmall, look::kAccent).gameObject();
        lit.setActive(false);
        return lit;
    };
    GameObject& lowTag = tag("LowGearTag", "LOW", 40);
    GameObject& diffTag = tag("DiffLockTag", "DIFF", 128);
    hud.speedText = &speed;
    hud.gearText = &gear;
    hud.lowGearTag = lowTag;
    hud.diffLockTag = diffTag;

    // Bottom-left: the wheel, or the arrows.
    s.steeringWheel = &steeringWheel(k, root);
    // UIMaster gets the wheel's transform, while the control itself stays in the Screens record.
    hud.steeringWheel = s.steeringWheel->getComponent<platform::RectTransform>();
    // The arrows span 30 to 330 and the wheel 40 to 280 in the same corner, so they must not be
    // shown together. The wheel starts active and both arrows are hidden below.
    s.leftArrow = &pedal(k, root, "SteerLeft", "<", {0, 0}, {30, 30}, {140, 140}, look::kHudButton);
    s.rightArrow = &pedal(k, root, "SteerRight", ">", {0, 0}, {190, 30}, {140, 140}, look::kHudButton);
    hud.arrows = {s.leftArrow->gameObject(), s.rightArrow->gameObject()};
    s.leftArrow->gameObject().setActive(false);
    s.rightArrow->gameObject().setActive(false);
    // These are the four press-and-release controls, pedals and arrows alike. The wheel is a
    // different type and is passed on separately above.
    hud.inputs = {s.gasPedal, s.brakePedal, s.leftArrow, s.rightArrow};
    // The hidden arrows are listed along with the wheel, so a change of steering scheme needs no
    // new list. The gear box goes in as one object with all its parts.
    root.addComponent<TouchControlsFade>().controls = {
        s.gasPedal->gameObject(),   s.brakePedal->gameObject(),    s.leftArrow->gameObject(),
        s.rightArrow->gameObject(), s.steeringWheel->gameObject(), gearBox};

    root.setActive(false);
    s.game = &root;
}

}  // namespace loghaul::content
