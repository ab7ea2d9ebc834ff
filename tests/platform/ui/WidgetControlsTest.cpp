/*
 * Checks sliders, scrollbars, toggles, the joystick and event triggers by sending touches through
 * the engine, as a player would. The helpers place widgets on a canvas, queue one touch event and
 * run a frame so that the UI system handles it; the tests then compare values, rectangles and the
 * recorded callbacks. Expected numbers follow from the pixel layout, with the screen centre at
 * (640, 360) and y growing upwards. Where a test records events, it also proves that an unchanged
 * value sends none.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"

using namespace platform;

namespace {

class WidgetControlsTest : public testing::Test {
  protected:
    WidgetControlsTest() { canvas = &engine.scene().create("Canvas").addComponent<Canvas>(); }
    // A 200 x 20 track centred on the screen (x 540..740, y 350..370).
    GameObject& track(const char* name) {
        GameObject& o = engine.scene().create(name, &canvas->transform());
        o.addComponent<Image>().rectTransform().place({0.5f, 0.5f}, {0, 0}, {200, 20});
        return o;
    }
    // Adds a child image at its parent's anchors. A sizeDelta of zero leaves its size to the
    // anchors, which the slider and scrollbar move.
    RectTransform& part(GameObject& parent, const char* name, glm::vec2 sizeDelta) {
        GameObject& o = engine.scene().create(name, &parent.transform());
        RectTransform& rt = o.addComponent<Image>().rectTransform();
        rt.sizeDelta = sizeDelta;
        rt.setAnchoredPosition({0, 0});
        return rt;
    }
    // The touch is only queued by touchBegin; the frame after it delivers it to the widgets. All
    // three helpers use touch id 1, so a press, its drags and its release form one gesture.
    void press(glm::vec2 at) {
        input.touchBegin(1, at);
        frame();
    }
    void drag(glm::vec2 to) {
        input.touchMove(1, to);
        frame();
    }
    void release(glm::vec2 at) {
        input.touchEnd(1, at);
        frame();
    }
    void frame() { engine.runFrame(1.0 / 60); }
    Engine engine;
    // Later members are built from earlier ones: the UI system needs the engine, and input comes
    // from the UI system.
    UiSystem& ui = UiSystem::install(engine);
    Input& input = ui.input();
    Canvas* canvas;
};

TEST_F(WidgetControlsTest, SliderFollowsThePointerAndReportsChanges) {
    GameObject& o = track("Slider");
    Slider& s = o.addComponent<Slider>();
    s.maxValue = 10;
    s.fillRect = &part(o, "Fill", {0, 0});
    s.handleRect = &part(o, "Handle", {20, 20});
    std::vector<float> seen;
    s.onValueChanged.add([&](float v) { seen.push_back(v); });
    // The track starts at x 540 and is 200 wide, so (590 - 540) / 200 = 0.25, times 10 gives 2.5.
    press({590, 360});  // a quarter along the track, off the handle (which sits at 0)
    EXPECT_FLOAT_EQ(s.value(), 2.5f);
    EXPECT_FLOAT_EQ(s.fillRect->anchorMax.x, 0.25f);
    EXPECT_FLOAT_EQ(s.handleRect->anchorMin.x, 0.25f);
    EXPECT_NEAR(s.handleRect->screenRect().centre().x, 590, 1e-3);
    drag({740, 380});  // the pointer may leave the slider: it still drags
    EXPECT_FLOAT_EQ(s.value(), 10);
    // Already at the maximum, so this drag is clamped to the same value and adds no event to the
    // list.
    drag({900, 360});
    EXPECT_FLOAT_EQ(s.value(), 10);
    release({900, 360});
    EXPECT_EQ(seen, (std::vector<float>{2.5f, 10}));
}

TEST_F(WidgetControlsTest, PressingTheSliderHandleKeepsItsValueUntilDragged) {
    GameObject& o = track("Slider");
    Slider& s = o.addComponent<Slider>();
    s.maxValue = 10;
    s.handleRect = &part(o, "Handle", {20, 20});
    s.setValue(5);
    // At 5 the handle spans 630..650, so this press lands on it, 5 right of its centre. That
    // offset is kept instead of jumping to the pointer.
    press({645, 360});
    EXPECT_FLOAT_EQ(s.value(), 5);
    // Less the offset of 5 the centre goes to 690: (690 - 540) / 200 = 0.75, times 10 gives 7.5.
    drag({695, 360});
    EXPECT_FLOAT_EQ(s.value(), 7.5f);
}

struct SliderCase {
    const char* what;
    SlideDirection direction;
    bool wholeNumbers;
    glm::vec2 at;
    float expected;
};

class SliderPressTest : public WidgetControlsTest, public testing::WithParamInterface<SliderCase> {};

TEST_P(SliderPressTest, ValueAtThePressPoint) {
    const SliderCase& c = GetParam();
    GameObject& o = track("Slider");
    // Vertical directions need an upright track: 20 wide and 200 high, so y runs from 260 to 460.
    if (slideAxis(c.direction) == 1) o.getComponent<RectTransform>()->sizeDelta = {20, 200};
    Slider& s = o.addComponent<Slider>();
    s.minValue = 0;
    s.maxValue = 10;
    s.direction = c.direction;
    s.wholeNumbers = c.wholeNumbers;
    press(c.at);
    EXPECT_FLOAT_EQ(s.value(), c.expected) << c.what;
}

// At x 594 the share is 54 / 200 = 0.27, so 2.7, or 3 in whole numbers, or 7.3 from the right. At
// x 590 the value is 2.5, which rounds to the even 2. At y 410 the share is 150 / 200 = 0.75 from
// the bottom, so 7.5 going up and 2.5 going down.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderPressTest,
    testing::Values(SliderCase{"left to right", SlideDirection::LeftToRight, false, {594, 360}, 2.7f},
                    SliderCase{"whole numbers", SlideDirection::LeftToRight, true, {594, 360}, 3},
                    SliderCase{
                        "whole numbers, half to even", SlideDirection::LeftToRight, true, {590, 360}, 2},
                    SliderCase{"right to left", SlideDirection::RightToLeft, false, {594, 360}, 7.3f},
                    SliderCase{"bottom to top", SlideDirection::BottomToTop, false, {640, 410}, 7.5f},
                    SliderCase{"top to bottom", SlideDirection::TopToBottom, false, {640, 410}, 2.5f}));

TEST_F(WidgetControlsTest, NonInteractableSliderDoesNotMoveAndSilentSetsDoNotNotify) {
    Slider& s = track("Slider").addComponent<Slider>();
    int changes = 0;
    s.onValueChanged.add([&](float) { ++changes; });
    s.interactable = false;
    // With the default range of 0 to 1 this press would give 0.8 if the slider took input.
    press({700, 360});
    EXPECT_FLOAT_EQ(s.value(), 0);
    s.setValueWithoutNotify(0.4f);
    EXPECT_FLOAT_EQ(s.value(), 0.4f);
    // The value is already 0.4 from the silent call, so this set changes nothing and stays quiet.
    s.setValue(0.4f);
    EXPECT_EQ(changes, 0) << "no change, no event";
    // interactable blocks the pointer but not calls from code. 7 is clamped to 1 and counts as one
    // change.
    s.setValue(7);
    EXPECT_FLOAT_EQ(s.value(), 1);
    EXPECT_EQ(changes, 1);
}

TEST_F(WidgetControlsTest, ScrollbarHandleDragsWithThePointer) {
    GameObject& o = track("Crane1");
    Scrollbar& s = o.addComponent<Scrollbar>();
    s.size = 0.2f;
    s.handleRect = &part(o, "Handle", {0, 0});
    s.setValue(0.5f);
    // The handle covers 40 of 200 and travels 160: at 0.5 it spans 620..660.
    EXPECT_NEAR(s.handleRect->screenRect().x, 620, 1e-3);
    EXPECT_NEAR(s.handleRect->screenRect().width, 40, 1e-3);
    std::vector<float> seen;
    s.onValueChanged.add([&](float v) { seen.push_back(v); });
    // The handle's centre is at 640, so it is grabbed 10 right of its centre, and that distance
    // holds for the drags below.
    press({650, 360});
    EXPECT_FLOAT_EQ(s.value(), 0.5f) << "pressing the handle does not move it";
    // The centre goes to 680 and the left edge to 660: (660 - 540) / 160 = 0.75.
    drag({690, 360});
    EXPECT_FLOAT_EQ(s.value(), 0.75f);
    drag({1000, 360});
    EXPECT_FLOAT_EQ(s.value(), 1);
    // With the centre at 580 the left edge is at 560: (560 - 540) / 160 = 0.125. The overshoot to
    // 1000 leaves no lag when dragging back.
    drag({590, 360});  // grabbed 10 right of its centre: the centre goes to 580
    EXPECT_FLOAT_EQ(s.value(), 0.125f);
    release({590, 360});
    EXPECT_EQ(seen, (std::vector<float>{0.75f, 1, 0.125f}));
}

TEST_F(WidgetControlsTest, TwoStepScrollbarAsAGearSelector) {
    GameObject& o = track("GearBox");
    Scrollbar& s = o.addComponent<Scrollbar>();
    s.size = 0.5f;
    // Two steps leave just the values 0 and 1.
    s.numberOfSteps = 2;
    s.handleRect = &part(o, "Handle", {0, 0});
    std::vector<float> seen;
    s.onValueChanged.add([&](float v) { seen.push_back(v); });
    // At 0 the handle spans 540..640, so the press hits bare track and moves it to the other step.
    press({720, 360});  // on the track, right of the handle
    release({720, 360});
    EXPECT_FLOAT_EQ(s.value(), 1);
    s.setValue(0.5f);  // halves go to the even step
    EXPECT_FLOAT_EQ(s.value(), 0);
    // 0.6 is past the middle and goes up to 1, a third change after 1 and 0.
    s.setValue(0.6f);
    EXPECT_FLOAT_EQ(s.value(), 1);
    EXPECT_EQ(seen, (std::vector<float>{1, 0, 1}));
}

// A press-and-hold helper beside a scrollbar: both hear the press.
class HoldToCentre : public Component, public PointerDownHandler, public PointerUpHandler {
  public:
    bool pressed = false;
    void onPointerDown(const PointerEventData&) override { pressed = true; }
    void onPointerUp(const PointerEventData&) override {
        pressed = false;
        // Needs a Scrollbar on the same object; the result is used without a check.
        getComponent<Scrollbar>()->setValue(0.5f);
    }
};

TEST_F(WidgetControlsTest, ComponentBesideAScrollbarGetsDownAndUpToo) {
    GameObject& o = track("Unit1");
    Scrollbar& s = o.addComponent<Scrollbar>();
    s.handleRect = &part(o, "Handle", {0, 0});
    s.setValue(0.5f);
    auto& hold = o.addComponent<HoldToCentre>();
    press({640, 360});
    EXPECT_TRUE(hold.pressed);
    // 60 pixels over a travel of 160 adds 0.375 to 0.5. The travel of 160 comes from the default
    // size, which leaves the handle a fifth of the track.
    drag({700, 360});
    EXPECT_FLOAT_EQ(s.value(), 0.875f);
    EXPECT_TRUE(hold.pressed);
    release({700, 360});
    EXPECT_FALSE(hold.pressed);
    // The helper's set on release must be the last word: the scrollbar does not put the dragged
    // value back.
    EXPECT_FLOAT_EQ(s.value(), 0.5f);
}

TEST_F(WidgetControlsTest, ToggleFlipsOnClickAndShowsItsCheck) {
    GameObject& o = track("Low");
    Toggle& t = o.addComponent<Toggle>();
    // Uses the toggle's own child image if adding the component made one, and creates a check
    // image otherwise.
    Image& check = o.transform().childCount() == 0
                       ? engine.scene().create("Check", &o.transform()).addComponent<Image>()
                       : *o.transform().child(0).gameObject().getComponent<Image>();
    t.graphic = &check;
    // Puts the toggle in a known state without an event; the check image must follow even so.
    t.setIsOnWithoutNotify(false);
    std::vector<bool> seen;
    t.onValueChanged.add([&](bool on) { seen.push_back(on); });
    EXPECT_FALSE(check.enabled());
    // Pressing by name performs a whole click, so one call flips the toggle once.
    EXPECT_TRUE(ui.press("Low"));
    EXPECT_TRUE(t.isOn());
    EXPECT_TRUE(check.enabled());
    EXPECT_TRUE(ui.press("Low"));
    EXPECT_FALSE(t.isOn());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(WidgetControlsTest, JoystickFeedsNamedVirtualAxesAndSpringsBack) {
    GameObject& o = engine.scene().create("RotateStick", &canvas->transform());
    o.addComponent<Image>().rectTransform().place({0, 0}, {100, 100}, {200, 200});  // centre (200, 200)
    Joystick& j = o.addComponent<Joystick>();
    j.horizontalAxis = "RotationStickHor";
    j.verticalAxis = "RotationStickVer";
    // Full deflection is 80 pixels from the centre, so an axis reads distance / 80, limited to the
    // range -1 to 1.
    j.range = 80;
    j.handle = &part(o, "Knob", {60, 60});
    // One frame is enough for the axes to exist, before any touch, and they read 0.
    frame();
    EXPECT_TRUE(input.virtualInput().hasAxis("RotationStickHor"));
    EXPECT_FLOAT_EQ(input.axis("RotationStickHor"), 0);
    press({240, 200});
    EXPECT_FLOAT_EQ(input.axis("RotationStickHor"), 0.5f);
    EXPECT_FLOAT_EQ(input.axis("RotationStickVer"), 0);
    // The pointer is 300 above the centre, far past the range: the axis stops at 1 and the knob at
    // 80.
    drag({200, 500});
    EXPECT_FLOAT_EQ(input.axis("RotationStickHor"), 0);
    EXPECT_FLOAT_EQ(input.axis("RotationStickVer"), 1);
    EXPECT_EQ(j.handle->anchoredPosition(), glm::vec2(0, 80));
    drag({100, 200});
    EXPECT_FLOAT_EQ(input.axis("RotationStickHor"), -1);
    release({100, 200});
    EXPECT_FLOAT_EQ(input.axis("RotationStickHor"), 0);
    EXPECT_EQ(j.handle->anchoredPosition(), glm::vec2(0, 0));
    // 60 right of the centre gives 60 / 80 = 0.75, held so that the stick is in use when it is
    // hidden.
    press({260, 200});
    EXPECT_FLOAT_EQ(input.axis("RotationStickHor"), 0.75f);
    // Hiding the stick takes its axes away at once, without a frame, so a held deflection cannot
    // stick; a missing axis reads 0.
    o.setActive(false);  // hidden while held: reads 0
    EXPECT_FALSE(input.virtualInput().hasAxis("RotationStickHor"));
    EXPECT_FLOAT_EQ(input.axis("RotationStickHor"), 0);
}

TEST_F(WidgetControlsTest, EventTriggerDragStartsPastTheThreshold) {
    GameObject& o = track("Pad");
    auto& trigger = o.addComponent<EventTrigger>();
    std::vector<std::string> seen;
    // The name is copied into each callback as a string, since the loop variables are gone by the
    // time the events arrive.
    for (auto [type, name] :
         {std::pair{EventTriggerType::BeginDrag, "begin"}, std::pair{EventTriggerType::Drag, "drag"},
          std::pair{EventTriggerType::EndDrag, "end"}, std::pair{EventTriggerType::PointerClick, "click"}})
        trigger.add(type, [&seen, n = std::string(name)](const PointerEventData&) { seen.push_back(n); });
    ui.dragThreshold = 10;
    press({600, 360});
    // 5 pixels from the press is within the threshold of 10, so nothing is sent.
    drag({605, 360});
    EXPECT_TRUE(seen.empty());
    // 15 pixels from the press passes the threshold: this one move sends both begin and the first
    // drag.
    drag({615, 360});
    drag({620, 360});
    // The release is still over the pad, so a click is sent even after a drag, and it comes before
    // the end of the drag.
    release({620, 360});
    EXPECT_EQ(seen, (std::vector<std::string>{"begin", "drag", "drag", "click", "end"}));
}

}  // namespace
