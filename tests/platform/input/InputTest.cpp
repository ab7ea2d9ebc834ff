/*
 * Feeds the input service directly, without SDL, and checks what game code reads from it. Keys,
 * touches, mouse buttons and pads are collected between frames and become visible at the next
 * frame(), where down and up edges last for that one frame. Tilt, screen size and virtual controls
 * can be read as soon as they are set. Bindings then combine keys, pads and virtual controls under
 * one name, which axis() and button() look up.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

using namespace platform;

namespace {

class InputTest : public testing::Test {
  protected:
    void frame() { engine.runFrame(1.0 / 60); }
    Engine engine;
    Input& input = Input::install(engine);
};

TEST_F(InputTest, InstallIsIdempotent) {
    // A second install must return the service already there, or the state fed through the first
    // reference would be lost to later users.
    EXPECT_EQ(&Input::install(engine), &input);
    EXPECT_EQ(engine.find<Input>(), &input);
}

TEST_F(InputTest, FedStateAppearsAtTheNextFrameAndStaysForIt) {
    input.keyEvent(Key::W, true);
    // Still false: the event waits for the next frame, so all code within one frame sees the same
    // state.
    EXPECT_FALSE(input.key(Key::W));
    frame();
    EXPECT_TRUE(input.key(Key::W));
    EXPECT_TRUE(input.keyDown(Key::W));
    EXPECT_FALSE(input.keyUp(Key::W));
    frame();
    EXPECT_TRUE(input.key(Key::W));
    EXPECT_FALSE(input.keyDown(Key::W));
    input.keyEvent(Key::W, false);
    frame();
    EXPECT_FALSE(input.key(Key::W));
    EXPECT_TRUE(input.keyUp(Key::W));
    frame();
    EXPECT_FALSE(input.keyUp(Key::W));
}

TEST_F(InputTest, KeyPressedAndReleasedWithinOneFrameShowsBothEdges) {
    input.keyEvent(Key::Space, true);
    // Edges have to be recorded as events arrive. Comparing the held state of one frame with the
    // next would miss this press, because the key is up both times.
    input.keyEvent(Key::Space, false);
    frame();
    EXPECT_TRUE(input.keyDown(Key::Space));
    EXPECT_TRUE(input.keyUp(Key::Space));
    EXPECT_FALSE(input.key(Key::Space));
}

TEST_F(InputTest, RepeatedKeyDownFromAutoRepeatIsNotANewPress) {
    input.keyEvent(Key::A, true);
    frame();
    // Only a change from up to down is a press; the key is already down here.
    input.keyEvent(Key::A, true);
    frame();
    EXPECT_TRUE(input.key(Key::A));
    EXPECT_FALSE(input.keyDown(Key::A));
}

TEST_F(InputTest, TouchPhasesFollowTheFinger) {
    input.touchBegin(3, {100, 200});
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, 3);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    // A frame with no event for a finger that is down turns its phase to Stationary.
    frame();
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Stationary);
    input.touchMove(3, {110, 190});
    frame();
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Moved);
    // The delta is the new position minus the one of the frame before: (110 - 100, 190 - 200).
    EXPECT_EQ(input.touch(0).deltaPosition, glm::vec2(10, -10));
    input.touchEnd(3, {112, 190});
    frame();
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    // The position given with the end is kept, even though no move to it was fed.
    EXPECT_EQ(input.touch(0).position, glm::vec2(112, 190));
    // An ended touch is reported for one frame and then removed, so index 0 is out of range
    // afterwards.
    frame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_THROW(input.touch(0), std::out_of_range);
}

TEST_F(InputTest, TapWithinOneFrameIsSeenAsEndedAndAsDownThenUpEvents) {
    // tap() feeds both the begin and the end and returns the finger id it chose.
    const int id = input.tap({50, 60});
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, id);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    // A touch has room for one phase only, so Ended hides the Began. The event list keeps both, in
    // order, for code that must see the press.
    ASSERT_EQ(input.pointerEvents().size(), 2u);
    EXPECT_EQ(input.pointerEvents()[0].kind, PointerEvent::Kind::Down);
    EXPECT_EQ(input.pointerEvents()[1].kind, PointerEvent::Kind::Up);
    frame();
    EXPECT_TRUE(input.pointerEvents().empty());
}

TEST_F(InputTest, FingerIdsFromTapsAvoidFingersInUse) {
    input.touchBegin(1, {0, 0});
    // No frame is needed here: free ids are judged by the events fed so far. The search starts at
    // 1, which leaves the mouse finger alone.
    EXPECT_EQ(input.freeFingerId(), 2);
    input.touchEnd(1, {0, 0});
    EXPECT_EQ(input.freeFingerId(), 1);
}

TEST_F(InputTest, MouseLeftButtonActsAsFingerZero) {
    input.mouseMove({10, 20});
    input.mouseButton(MouseButton::Left, true);
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, Input::kMouseFinger);
    EXPECT_EQ(input.touch(0).position, glm::vec2(10, 20));
    EXPECT_TRUE(input.mouseDown(MouseButton::Left));
    input.mouseMove({30, 20});
    frame();
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Moved);
    input.mouseButton(MouseButton::Left, false);
    frame();
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    input.mouseMove({40, 40});  // hovering is not a touch
    frame();
    // The first frame drops the ended touch; after the second, the count shows that hovering made
    // no new one.
    frame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_EQ(input.mousePosition(), glm::vec2(40, 40));
}

TEST_F(InputTest, MouseOnlyModeMakesNoTouches) {
    // The button itself must still read as held; only the touch made from it goes away.
    input.setMouseActsAsTouch(false);
    input.mouseButton(MouseButton::Left, true);
    frame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(input.mouseHeld(MouseButton::Left));
}

TEST_F(InputTest, MoveOfAFingerThatIsNotDownIsLoggedAndIgnored) {
    Log::clear();
    input.touchMove(9, {1, 1});
    frame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(Log::contains("finger 9", LogLevel::Warning));
}

TEST_F(InputTest, TiltIsSettable) {
    // The value before any tilt has been fed.
    EXPECT_EQ(input.tilt(), glm::vec3(0, 0, -1));
    input.setTilt({0.3f, -0.2f, -0.9f});
    EXPECT_EQ(input.tilt(), glm::vec3(0.3f, -0.2f, -0.9f));
}

TEST_F(InputTest, GamepadButtonsAndAxesPerPadAndAnyPad) {
    input.gamepadConnected(0);
    input.gamepadConnected(1);
    input.gamepadButton(1, GamepadButton::A, true);
    input.gamepadAxis(0, GamepadAxis::LeftX, -0.4f);
    input.gamepadAxis(1, GamepadAxis::LeftX, 0.7f);
    input.gamepadAxis(1, GamepadAxis::RightY, 5.0f);  // out of range: clamped
    frame();
    EXPECT_EQ(input.gamepads(), (std::vector<int>{0, 1}));
    EXPECT_FALSE(input.padButton(0, GamepadButton::A));
    EXPECT_TRUE(input.padButton(1, GamepadButton::A));
    // kAnyPad asks all connected pads; here only pad 1 has the button down.
    EXPECT_TRUE(input.padButtonDown(Input::kAnyPad, GamepadButton::A));
    EXPECT_FLOAT_EQ(input.padAxis(0, GamepadAxis::LeftX), -0.4f);
    // Gives the stronger of -0.4 and 0.7, not their sum of 0.3.
    EXPECT_FLOAT_EQ(input.padAxis(Input::kAnyPad, GamepadAxis::LeftX), 0.7f);
    EXPECT_FLOAT_EQ(input.padAxis(1, GamepadAxis::RightY), 1.0f);
    // No button-up was fed for pad 1, so disconnecting has to release what it held.
    input.gamepadDisconnected(1);
    frame();
    EXPECT_FALSE(input.padButton(Input::kAnyPad, GamepadButton::A));
}

TEST_F(InputTest, VirtualAxesReadZeroUntilFedAndClamp) {
    VirtualInput& v = input.virtualInput();
    // An axis nobody has registered reads zero and is no error, so callers need not check first.
    EXPECT_FLOAT_EQ(v.axis("RotationStickHor"), 0);
    EXPECT_TRUE(v.registerAxis("RotationStickHor"));
    // False tells the caller that the name is already taken.
    EXPECT_FALSE(v.registerAxis("RotationStickHor"));
    v.setAxis("RotationStickHor", -0.25f);
    EXPECT_FLOAT_EQ(input.axis("RotationStickHor"), -0.25f);
    v.setAxis("RotationStickHor", 3);
    EXPECT_FLOAT_EQ(v.axis("RotationStickHor"), 1);
    // NaN compares false with both limits and would slip through a plain clamp, so it has to be
    // turned into zero separately.
    v.setAxis("RotationStickHor", std::nanf(""));
    EXPECT_FLOAT_EQ(v.axis("RotationStickHor"), 0);
    v.setAxis("RotationStickHor", 0.5f);
    v.unregisterAxis("RotationStickHor");
    EXPECT_FALSE(v.hasAxis("RotationStickHor"));
    EXPECT_FLOAT_EQ(input.axis("RotationStickHor"), 0);
}

TEST_F(InputTest, VirtualButtonEdgesLastUntilTheEndOfTheFrame) {
    VirtualInput& v = input.virtualInput();
    v.setButton("Horn", true);
    // Unlike a fed key, a virtual button shows its edge at once, without a frame. The end of the
    // frame clears the edge but leaves the button held.
    EXPECT_TRUE(input.buttonDown("Horn"));
    frame();
    EXPECT_FALSE(input.buttonDown("Horn"));
    EXPECT_TRUE(input.button("Horn"));
    v.setButton("Horn", false);
    EXPECT_TRUE(input.buttonUp("Horn"));
    EXPECT_FALSE(input.button("Horn"));
}

// One row of the table below: the keys held, the raw stick value and the virtual value, with the
// axis value they must give. `what` is printed on failure.
struct AxisCase {
    const char* what;
    std::vector<Key> keys;
    float stick;
    float virtualValue;
    float expected;
};

class BoundAxisTest : public InputTest, public testing::WithParamInterface<AxisCase> {};

TEST_P(BoundAxisTest, CombinesKeysStickAndVirtualAxis) {
    const AxisCase& c = GetParam();
    input.bindings().bindAxis("Steer", {InputSource::key(Key::D), InputSource::key(Key::A, true),
                                        InputSource::pad(GamepadAxis::LeftX)});
    input.gamepadConnected(0);
    input.gamepadAxis(0, GamepadAxis::LeftX, c.stick);
    for (Key k : c.keys) input.keyEvent(k, true);
    // A value of zero means the virtual axis is never set in that case.
    if (c.virtualValue != 0) input.virtualInput().setAxis("Steer", c.virtualValue);
    frame();
    EXPECT_NEAR(input.axis("Steer"), c.expected, 1e-6) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundAxisTest,
                         testing::Values(AxisCase{"nothing", {}, 0, 0, 0},
                                         AxisCase{"right key", {Key::D}, 0, 0, 1},
                                         AxisCase{"left key", {Key::A}, 0, 0, -1},
                                         AxisCase{"both keys cancel", {Key::A, Key::D}, 0, 0, 0},
                                         AxisCase{"stick inside dead zone", {}, 0.15f, 0, 0},
                                         AxisCase{"stick rescaled past dead zone", {}, 0.6f, 0, 0.5f},
                                         AxisCase{"full stick left", {}, -1, 0, -1},
                                         AxisCase{"key beats a small stick", {Key::A}, 0.6f, 0, -1},
                                         AxisCase{"larger virtual wins", {}, 0.6f, -0.8f, -0.8f},
                                         AxisCase{"stick beats smaller virtual", {}, 1.0f, -0.8f, 1.0f}));

TEST_F(InputTest, BoundButtonsFromKeysPadButtonsAndTriggers) {
    input.bindings().bindButton("Horn", {InputSource::key(Key::H), InputSource::pad(GamepadButton::Y),
                                         InputSource::pad(GamepadAxis::RightTrigger)});
    input.gamepadConnected(0);
    frame();
    EXPECT_FALSE(input.button("Horn"));
    // A trigger bound to a button counts as pressed when pulled far enough: 0.9 is down, 0.1 is
    // up. The crossing also makes the down and up edges, as a real button would.
    input.gamepadAxis(0, GamepadAxis::RightTrigger, 0.9f);
    frame();
    EXPECT_TRUE(input.button("Horn"));
    EXPECT_TRUE(input.buttonDown("Horn"));
    frame();
    EXPECT_FALSE(input.buttonDown("Horn"));
    input.gamepadAxis(0, GamepadAxis::RightTrigger, 0.1f);
    frame();
    EXPECT_TRUE(input.buttonUp("Horn"));
    input.keyEvent(Key::H, true);
    frame();
    EXPECT_TRUE(input.buttonDown("Horn"));
}

TEST_F(InputTest, FirstPressedControlOfTheFrameForRebinding) {
    frame();
    EXPECT_FALSE(input.firstPressedThisFrame());
    input.gamepadConnected(0);
    // Both controls are pressed within the same frame, and the stick, fed before the key, is the
    // one reported. Its negative value gives the inverted source, so a rebinding keeps the
    // direction.
    input.gamepadAxis(0, GamepadAxis::LeftY, -0.9f);
    input.keyEvent(Key::J, true);
    frame();
    ASSERT_TRUE(input.firstPressedThisFrame());
    EXPECT_EQ(*input.firstPressedThisFrame(), InputSource::pad(GamepadAxis::LeftY, true));
    frame();
    // The stick and the key are still held, but neither is newly pressed.
    EXPECT_FALSE(input.firstPressedThisFrame());
}

TEST_F(InputTest, ScreenSizeRejectsEmptySizes) {
    input.setScreenSize(1920, 1080);
    // A zero in either dimension rejects the whole call and the last good size stays.
    input.setScreenSize(0, 1080);
    EXPECT_EQ(input.screenSize(), glm::ivec2(1920, 1080));
}

}  // namespace
