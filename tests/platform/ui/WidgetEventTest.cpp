/*
 * Checks how pointer input and presses by name turn into widget events. The fixture holds an
 * engine with the UI system installed and one canvas, and its helpers put centred images and
 * buttons on that canvas. Touches queued on the input take effect when frame() runs, while
 * press(), touch() and widgetAt() answer at once. Results are read back from click counters, from
 * a list of events filled by a recording component, or from the engine's log. Positions are pixels
 * from the bottom left, equal to canvas units except in the test that changes the screen size.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

using namespace platform;

namespace {

// Records every pointer event its object gets, as "<object>.<event>".
class PointerLog : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerClickHandler {
  public:
    // Keeps a reference, not a copy, so the vector must outlive event delivery. Several objects
    // can share one vector, which then shows the order of events across objects.
    explicit PointerLog(std::vector<std::string>& out) : out_(out) {}
    void onPointerEnter(const PointerEventData&) override { out_.push_back(gameObject().name + ".enter"); }
    void onPointerExit(const PointerEventData&) override { out_.push_back(gameObject().name + ".exit"); }
    void onPointerDown(const PointerEventData&) override { out_.push_back(gameObject().name + ".down"); }
    void onPointerUp(const PointerEventData&) override { out_.push_back(gameObject().name + ".up"); }
    void onPointerClick(const PointerEventData&) override { out_.push_back(gameObject().name + ".click"); }

  private:
    std::vector<std::string>& out_;
};

// Members are built in declaration order: the engine, the UI system installed on it, then the
// input taken from that system. The constructor body runs after them, so the UI system is already
// in place when the canvas is created.
class WidgetEventTest : public testing::Test {
  protected:
    WidgetEventTest() { canvas = &engine.scene().create("Canvas").addComponent<Canvas>(); }
    // Makes an image whose centre is measured from the parent's lower-left corner; without a
    // parent it goes directly under the canvas.
    GameObject& widget(const char* name, glm::vec2 centre, glm::vec2 size, Transform* parent = nullptr) {
        GameObject& o = engine.scene().create(name, parent ? parent : &canvas->transform());
        o.addComponent<Image>().rectTransform().place({0, 0}, centre, size);
        // Must follow place(), which sets the pivot to the anchor. With the pivot at the middle, a
        // 100 by 100 widget at {100, 100} covers 50..150 on both axes; left at {0, 0} it would
        // cover 100..200.
        o.getComponent<RectTransform>()->pivot = {0.5f, 0.5f};
        return o;
    }
    Button& button(const char* name, glm::vec2 centre, glm::vec2 size = {100, 50}) {
        return widget(name, centre, size).addComponent<Button>();
    }
    // Queued touches become events and button tints are refreshed during the frame, so a test must
    // call this before it checks either.
    void frame() { engine.runFrame(1.0 / 60); }
    Engine engine;
    UiSystem& ui = UiSystem::install(engine);
    Input& input = ui.input();
    Canvas* canvas;
    std::vector<std::string> log;
};

TEST_F(WidgetEventTest, TopmostIsTheLaterSiblingWithinACanvas) {
    GameObject& back = widget("Back", {100, 100}, {100, 100});
    GameObject& front = widget("Front", {120, 100}, {100, 100});
    // Back covers x 50..150 and Front 70..170, so x 115 lies in both and x 60 only in Back. No
    // frame has run: the hit test uses the widgets as they stand at the call.
    EXPECT_EQ(&ui.widgetAt({115, 100})->gameObject(), &front);
    EXPECT_EQ(&ui.widgetAt({60, 100})->gameObject(), &back);
    EXPECT_EQ(ui.widgetAt({400, 400}), nullptr);
    front.getComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(&ui.widgetAt({115, 100})->gameObject(), &back) << "a non-target lets pointers through";
    front.getComponent<Image>()->raycastTarget = true;
    front.setActive(false);
    EXPECT_EQ(&ui.widgetAt({115, 100})->gameObject(), &back) << "an inactive widget is not hit";
}

TEST_F(WidgetEventTest, ChildrenDrawAndHitAbovetheirParent) {
    GameObject& panel = widget("Panel", {200, 200}, {300, 300});
    GameObject& label = widget("Label", {0, 0}, {50, 50}, &panel.transform());
    // Moves the label's anchor to the panel's middle, so it covers 175..225 on both axes. Left at
    // the panel's lower-left corner it would cover 25..75 and miss the tested point.
    label.getComponent<RectTransform>()->anchorMin =
        label.getComponent<RectTransform>()->anchorMax = {0.5f, 0.5f};
    EXPECT_EQ(&ui.widgetAt({200, 200})->gameObject(), &label);
    // The order runs from back to front: a parent comes before its child, and the last entry is
    // the topmost.
    const auto order = ui.drawOrder();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(&order[0]->gameObject(), &panel);
    EXPECT_EQ(&order[1]->gameObject(), &label);
}

TEST_F(WidgetEventTest, HigherSortOrderCanvasIsOnTopAndADisabledCanvasIsNot) {
    GameObject& low = widget("Low", {100, 100}, {100, 100});
    Canvas& popup = engine.scene().create("Popup").addComponent<Canvas>();
    popup.sortOrder = 5;
    GameObject& high = engine.scene().create("High", &popup.transform());
    high.addComponent<Image>().rectTransform().place({0, 0}, {100, 100}, {100, 100});
    // Both widgets cover the same square, so only the canvases decide the hit. Popup wins with 5
    // against 1, then loses with 5 against 9, which shows that the sort order outranks the order
    // of creation.
    canvas->sortOrder = 1;
    EXPECT_EQ(&ui.widgetAt({100, 100})->gameObject(), &high);
    canvas->sortOrder = 9;
    EXPECT_EQ(&ui.widgetAt({100, 100})->gameObject(), &low);
    canvas->setEnabled(false);
    EXPECT_EQ(&ui.widgetAt({100, 100})->gameObject(), &high);
    // A disabled canvas drops out of the order altogether, however high its sort order.
    EXPECT_EQ(ui.canvasOrder().size(), 1u);
}

TEST_F(WidgetEventTest, PressByNameRaisesClickListenersInOrder) {
    Button& b = button("PauseOn", {640, 360});
    std::vector<int> order;
    b.onClick.add([&] { order.push_back(1); });
    b.onClick.add([&] { order.push_back(2); });
    b.onClick.add([&] { order.push_back(3); });
    // press() runs the listeners before it returns, so no frame is needed.
    EXPECT_TRUE(ui.press("PauseOn"));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// One way to make a press by name fail. A plain function pointer is enough for setUp because the
// lambdas in the table capture nothing.
struct RefusedPress {
    const char* what;
    void (*setUp)(Button&, Canvas&);
    // Text that must occur in an Info message, so that a press refused for the wrong reason also
    // fails the test.
    const char* logged;
};

class PressRefusedTest : public WidgetEventTest, public testing::WithParamInterface<RefusedPress> {};

TEST_P(PressRefusedTest, DoesNothingAndReportsFalse) {
    Button& b = button("PauseOn", {640, 360});
    int clicks = 0;
    b.onClick.add([&] { ++clicks; });
    // Spoils the working button before the log is cleared, so the message found below can only
    // come from the press.
    GetParam().setUp(b, *canvas);
    Log::clear();
    EXPECT_FALSE(ui.press("PauseOn")) << GetParam().what;
    EXPECT_EQ(clicks, 0) << GetParam().what;
    EXPECT_TRUE(Log::contains(GetParam().logged, LogLevel::Info)) << GetParam().what;
}

// An inactive object or parent gives one message, and a button that is disabled or not
// interactable gives another. Disabling the Canvas component is reported apart from deactivating
// its object. The last case renames the button, so the lookup by name finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PressRefusedTest,
    testing::Values(RefusedPress{"inactive object",
                                 [](Button& b, Canvas&) { b.gameObject().setActive(false); }, "inactive"},
                    RefusedPress{"inactive parent",
                                 [](Button&, Canvas& c) { c.gameObject().setActive(false); }, "inactive"},
                    RefusedPress{"not interactable", [](Button& b, Canvas&) { b.interactable = false; },
                                 "not interactable"},
                    RefusedPress{"button component disabled", [](Button& b, Canvas&) { b.setEnabled(false); },
                                 "not interactable"},
                    RefusedPress{"canvas disabled", [](Button&, Canvas& c) { c.setEnabled(false); },
                                 "canvas is disabled"},
                    RefusedPress{"no such name", [](Button& b, Canvas&) { b.gameObject().name = "Other"; },
                                 "no object of that name"}));

TEST_F(WidgetEventTest, PressPicksTheActiveOneOfSeveralWithTheSameName) {
    Button& hidden = button("CloseButton", {100, 100});
    Button& shown = button("CloseButton", {300, 100});
    // The hidden button was created first, so a lookup that gave up at the first match would
    // refuse the press.
    hidden.gameObject().setActive(false);
    int a = 0, b = 0;
    hidden.onClick.add([&] { ++a; });
    shown.onClick.add([&] { ++b; });
    EXPECT_TRUE(ui.press("CloseButton"));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST_F(WidgetEventTest, PressOfAnObjectWithNoHandlerIsRefused) {
    // It has an image but no component that handles pointer events.
    widget("Picture", {100, 100}, {10, 10});
    EXPECT_FALSE(ui.press("Picture"));
}

TEST_F(WidgetEventTest, PressDeliversTheFullSequence) {
    GameObject& o = widget("Target", {100, 100}, {50, 50});
    o.addComponent<PointerLog>(log);
    EXPECT_TRUE(ui.press("Target"));
    // A press by name plays a whole visit of a pointer, including entering before the down and
    // leaving after the click, all within the call.
    EXPECT_EQ(log, (std::vector<std::string>{"Target.enter", "Target.down", "Target.up", "Target.click",
                                             "Target.exit"}));
}

TEST_F(WidgetEventTest, TouchTapClicksTheButtonUnderIt) {
    Button& b = button("Go", {640, 360});
    int clicks = 0;
    b.onClick.add([&] { ++clicks; });
    // The button covers 590..690 by 335..385, so this point is inside. The tap only waits in the
    // input until the next frame.
    input.tap({650, 370});
    frame();
    EXPECT_EQ(clicks, 1);
    input.tap({10, 10});
    frame();
    EXPECT_EQ(clicks, 1);
    // touch() needs no frame: it clicks at once and returns the object that took the touch, or
    // null when nothing lies under the point.
    EXPECT_EQ(ui.touch({640, 360}), &b.gameObject());
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(ui.touch({10, 10}), nullptr);
}

TEST_F(WidgetEventTest, ReleasingAwayFromTheButtonGivesUpButNoClick) {
    Button& b = button("Go", {640, 360});
    b.gameObject().addComponent<PointerLog>(log);
    int clicks = 0;
    b.onClick.add([&] { ++clicks; });
    input.touchBegin(1, {640, 360});
    frame();
    EXPECT_TRUE(b.isPressed());
    // This point is outside the button, so the button stops looking pressed although the finger is
    // still down.
    input.touchMove(1, {900, 600});
    frame();
    EXPECT_FALSE(b.isPressed()) << "pressed only while the pointer is inside";
    input.touchEnd(1, {900, 600});
    frame();
    EXPECT_EQ(clicks, 0);
    // The up event still goes to the object that took the down, even after its exit. A click needs
    // the release to be over the button too.
    EXPECT_EQ(log, (std::vector<std::string>{"Go.enter", "Go.down", "Go.exit", "Go.up"}));
}

TEST_F(WidgetEventTest, NonInteractableButtonStillBlocksButDoesNotClick) {
    Button& b = button("Next", {640, 360});
    b.interactable = false;
    int clicks = 0;
    b.onClick.add([&] { ++clicks; });
    input.tap({640, 360});
    frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b.gameObject().getComponent<Image>()->tint, b.colours.disabled);
    // The button still takes up its area on screen, so a caller asking whether the point belongs
    // to the UI gets yes even though nothing was clicked.
    EXPECT_TRUE(ui.isPointOverWidget({640, 360}));
}

TEST_F(WidgetEventTest, ClickOnALabelInsideAButtonGoesToTheButton) {
    Button& b = button("Play", {640, 360}, {300, 100});
    GameObject& label = engine.scene().create("Label", &b.transform());
    label.addComponent<Text>().text = "PLAY";
    // Makes the label fill the button and lie in front of it, so the tap falls on both. The label
    // handles no click itself, so the click has to go up to its parent.
    label.getComponent<RectTransform>()->stretch();
    int clicks = 0;
    b.onClick.add([&] { ++clicks; });
    input.tap({640, 360});
    frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetEventTest, PressOfALabelReachesItsButtonOnlyWhenInteractable) {
    Button& b = button("Play", {640, 360}, {300, 100});
    engine.scene().create("PlayLabel", &b.transform()).addComponent<Text>().text = "PLAY";
    int clicks = 0;
    b.onClick.add([&] { ++clicks; });
    // The named object has no handler, so the press is passed up to the button. The button's own
    // state then decides: once it is not interactable, the press by the label's name is refused as
    // well.
    EXPECT_TRUE(ui.press("PlayLabel"));
    EXPECT_EQ(clicks, 1);
    b.interactable = false;
    EXPECT_FALSE(ui.press("PlayLabel"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetEventTest, EventTriggerEntriesForDownUpAndExit) {
    GameObject& drag = widget("DragButton", {200, 200}, {100, 100});
    auto& trigger = drag.addComponent<EventTrigger>();
    std::vector<std::string> seen;
    trigger.add(EventTriggerType::PointerDown,
                [&](const PointerEventData& e) { seen.push_back("down " + std::to_string(e.pointerId)); });
    trigger.add(EventTriggerType::PointerExit, [&](const PointerEventData&) { seen.push_back("exit"); });
    trigger.add(EventTriggerType::PointerUp, [&](const PointerEventData&) { seen.push_back("up"); });
    trigger.add(EventTriggerType::PointerDown,
                [&](const PointerEventData&) { seen.push_back("down again"); });
    input.touchBegin(4, {200, 200});
    frame();
    // Both listeners for the same event type run, in the order they were added, and the event
    // carries the id given to touchBegin().
    EXPECT_EQ(seen, (std::vector<std::string>{"down 4", "down again"}));
    seen.clear();
    input.touchMove(4, {210, 190});
    frame();
    EXPECT_TRUE(seen.empty()) << "moving inside is not an exit";
    input.touchMove(4, {500, 500});
    frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"exit"}));
    seen.clear();
    // Both calls fall in one frame. The pointer left in the previous step, so it first comes back
    // over the widget; that adds nothing to the list because no enter listener was added. The lift
    // then raises up, followed by a second exit.
    input.touchMove(4, {200, 200});
    input.touchEnd(4, {200, 200});
    frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"up", "exit"})) << "a lifted touch also leaves";
}

TEST_F(WidgetEventTest, PointerOverAWidgetPerPointerIncludingTheFrameItLifted) {
    widget("Hud", {100, 100}, {100, 100});
    input.touchBegin(1, {100, 100});
    input.touchBegin(2, {700, 500});
    frame();
    EXPECT_TRUE(ui.isPointerOverWidget(1));
    EXPECT_FALSE(ui.isPointerOverWidget(2));
    // Pointer 3 was never begun; an unknown id gives false.
    EXPECT_FALSE(ui.isPointerOverWidget(3));
    // Without an id the question is whether some pointer is over a widget, and pointer 1 is.
    EXPECT_TRUE(ui.isPointerOverWidget());
    input.touchEnd(1, {100, 100});
    frame();
    // The lifted pointer is kept for the frame that handles its lift and is gone after the next
    // one. Code that checks for UI while reacting to a release therefore still gets the right
    // answer.
    EXPECT_TRUE(ui.isPointerOverWidget(1)) << "still over it while its lift is read";
    frame();
    EXPECT_FALSE(ui.isPointerOverWidget(1));
    // tap() returns the id it used, which is needed to ask about a pointer that begins and ends
    // within one frame.
    const int tapped = input.tap({100, 100});
    frame();
    EXPECT_TRUE(ui.isPointerOverWidget(tapped)) << "a one-frame tap on a widget";
}

TEST_F(WidgetEventTest, HeldPointerLeavesAWidgetThatHidesUnderIt) {
    GameObject& o = widget("Panel", {100, 100}, {100, 100});
    o.addComponent<PointerLog>(log);
    input.touchBegin(1, {100, 100});
    frame();
    EXPECT_TRUE(ui.isPointerOverWidget(1));
    // The widget now covers 550..650 while the finger stays at 100. The exit must come from
    // testing the held pointer again each frame, not from pointer movement.
    o.getComponent<RectTransform>()->setAnchoredPosition({600, 600});
    frame();
    EXPECT_FALSE(ui.isPointerOverWidget(1));
    EXPECT_EQ(log.back(), "Panel.exit");
}

TEST_F(WidgetEventTest, EnterAndExitFollowTheHierarchy) {
    GameObject& panel = widget("Panel", {300, 300}, {400, 400});
    panel.addComponent<PointerLog>(log);
    // Placed from the panel's lower-left corner at 100, so its centre is at 150 and it covers
    // 130..170 on both axes.
    GameObject& inner = widget("Inner", {50, 50}, {40, 40}, &panel.transform());
    inner.addComponent<PointerLog>(log);
    input.touchBegin(1, {500, 500});  // panel spans 100..500: just outside
    frame();
    input.touchMove(1, {150, 150});  // the panel's lower-left: Inner sits there
    frame();
    input.touchMove(1, {300, 300});  // panel only
    frame();
    input.touchMove(1, {800, 800});
    frame();
    // Entering Inner also enters its parent, child first. Going from Inner to the bare panel gives
    // only Inner's exit: the panel is neither left nor entered again, since the pointer was inside
    // it all along. No down appears because the touch began outside.
    EXPECT_EQ(log, (std::vector<std::string>{"Inner.enter", "Panel.enter", "Inner.exit", "Panel.exit"}));
}

TEST_F(WidgetEventTest, ThrowingListenerIsLoggedAndTheFrameGoesOn) {
    GameObject& o = widget("Bad", {100, 100}, {50, 50});
    auto& trigger = o.addComponent<EventTrigger>();
    trigger.add(EventTriggerType::PointerDown,
                [](const PointerEventData&) { throw std::runtime_error("boom"); });
    // Sits on the same object as the throwing trigger, so its full list of events shows that the
    // exception stops neither the other component nor the later events.
    o.addComponent<PointerLog>(log);
    Log::clear();
    input.tap({100, 100});
    EXPECT_NO_THROW(frame());
    // The exception's own text must reach the log as an error.
    EXPECT_TRUE(Log::contains("boom", LogLevel::Error));
    EXPECT_EQ(log, (std::vector<std::string>{"Bad.enter", "Bad.down", "Bad.up", "Bad.click", "Bad.exit"}));
}

TEST_F(WidgetEventTest, ButtonTintFollowsItsState) {
    Button& b = button("Go", {640, 360});
    Image& img = *b.gameObject().getComponent<Image>();
    frame();
    EXPECT_EQ(img.tint, b.colours.normal);
    input.touchBegin(1, {640, 360});
    frame();
    EXPECT_EQ(img.tint, b.colours.pressed);
    input.touchEnd(1, {640, 360});
    frame();
    EXPECT_EQ(img.tint, b.colours.normal);
    b.interactable = false;
    frame();
    EXPECT_EQ(img.tint, b.colours.disabled);
    // The tint multiplies the image's own colour and does not replace it.
    EXPECT_EQ(img.drawColour(), img.colour * b.colours.disabled);
}

TEST_F(WidgetEventTest, ScreenResizeReachesTheCanvasesAtTheNextFrame) {
    GameObject& o = widget("Corner", {0, 0}, {10, 10});
    // Undoes the centred placement: anchor and pivot are now the top-right corner, so the widget
    // touches the corner of the screen at whatever size.
    o.getComponent<RectTransform>()->place({1, 1}, {0, 0}, {10, 10});
    input.setScreenSize(1920, 1080);
    frame();
    EXPECT_NEAR(canvas->scale(), 1.5f, 1e-5);
    // At scale 1.5 the 10-unit widget is 15 pixels wide and covers 1905..1920 by 1065..1080. With
    // the old layout this point would be outside the widget.
    EXPECT_EQ(ui.widgetAt({1915, 1075}), o.getComponent<Image>());
}

}  // namespace
