/*
 * Feeds SDL events to the adapter and checks what the input service reports. Each event goes
 * through handle(), whose result tells whether it was used; keys, touches, pads and focus then
 * show up only after the next frame(). Screen size, resize and quit take effect at once. The tests
 * also pin down the conversions: y turned to point up, finger and controller ids made small, and
 * stick values scaled to one.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInputSource.h"

using namespace platform;

namespace {

// SDL events are built by hand: no window or device is needed to feed them.
class InputSdlSourceTest : public testing::Test {
  protected:
    // The members already exist when this body runs. The height of 600 is what the y conversions
    // below are measured against.
    InputSdlSourceTest() { input.setScreenSize(800, 600); }
    SDL_Event key(Uint32 type, SDL_Scancode code) {
        // Zeroed, so fields a test does not set, such as the device in `which`, have a known
        // value.
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        return e;
    }
    SDL_Event mouseButton(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    void frame() { engine.runFrame(1.0 / 60); }
    Engine engine;
    // Members are built in the order they are declared: install() needs the engine, and the source
    // needs the input.
    Input& input = Input::install(engine);
    SdlInputSource source{input};
};

TEST_F(InputSdlSourceTest, ScancodesMapToKeys) {
    EXPECT_EQ(SdlInputSource::keyFromScancode(SDL_SCANCODE_A), Key::A);
    EXPECT_EQ(SdlInputSource::keyFromScancode(SDL_SCANCODE_Z), Key::Z);
    EXPECT_EQ(SdlInputSource::keyFromScancode(SDL_SCANCODE_1), Key::Num1);
    EXPECT_EQ(SdlInputSource::keyFromScancode(SDL_SCANCODE_0), Key::Num0);
    EXPECT_EQ(SdlInputSource::keyFromScancode(SDL_SCANCODE_F12), Key::F12);
    EXPECT_EQ(SdlInputSource::keyFromScancode(SDL_SCANCODE_KP_9), Key::Keypad9);
    EXPECT_EQ(SdlInputSource::keyFromScancode(SDL_SCANCODE_AC_BACK), Key::Back);
    EXPECT_EQ(SdlInputSource::keyFromScancode(SDL_SCANCODE_RALT), Key::RightAlt);
    // A scancode with no matching key gives Key::Unknown.
    EXPECT_EQ(SdlInputSource::keyFromScancode(SDL_SCANCODE_MUTE), Key::Unknown);
}

TEST_F(InputSdlSourceTest, KeysAndLostFocusReleaseThem) {
    EXPECT_TRUE(source.handle(key(SDL_KEYDOWN, SDL_SCANCODE_W)));
    frame();
    EXPECT_TRUE(input.key(Key::W));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    // No key-up event is fed, so the release seen below can come only from the loss of focus.
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    source.handle(focus);
    frame();
    EXPECT_FALSE(input.key(Key::W));
    EXPECT_TRUE(input.keyUp(Key::W));
}

TEST_F(InputSdlSourceTest, FocusChangesReachTheInputServiceAtTheNextFrame) {
    std::vector<bool> raised;
    input.onFocusChanged.add([&](bool f) { raised.push_back(f); });
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    for (Uint8 ev : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        e.window.event = ev;
        const size_t before = raised.size();
        EXPECT_TRUE(source.handle(e));
        // handle() only records the change; listeners run inside the frame, so they never fire in
        // the middle of event handling.
        EXPECT_EQ(raised.size(), before) << "not between frames";
        frame();
    }
    // The repeated loss is no change.
    EXPECT_EQ(raised, (std::vector<bool>{false, true}));
    EXPECT_TRUE(input.focused());
}

TEST_F(InputSdlSourceTest, MouseBecomesFingerZeroWithABottomLeftOrigin) {
    source.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 0));
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, Input::kMouseFinger);
    // SDL counts rows down from the top and the service counts up from the bottom, at pixel
    // centres: x = 10 + 0.5 and y = 600 - 0 - 0.5 = 599.5.
    EXPECT_EQ(input.touch(0).position, glm::vec2(10.5f, 599.5f)) << "top row of pixels";
    source.handle(mouseButton(SDL_MOUSEBUTTONUP, 10, 599));
    frame();
    EXPECT_EQ(input.touch(0).position, glm::vec2(10.5f, 0.5f));
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
}

TEST_F(InputSdlSourceTest, MouseEventsSynthesisedFromTouchAreDropped) {
    SDL_Event e = mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5);
    // SDL sets this id on mouse events it makes out of touches. The finger event arrives as well,
    // so using both would count one touch twice.
    e.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(source.handle(e));
    frame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputSdlSourceTest, FingersGetSmallIdsAndScreenPixels) {
    // SDL gives finger positions as fractions from the top left: x = 0.25 * 800 = 200 and y = (1 -
    // 0.25) * 600 = 450.
    source.handle(finger(SDL_FINGERDOWN, 987654321, 0.25f, 0.25f));
    source.handle(finger(SDL_FINGERDOWN, 42, 0.5f, 1.0f));
    frame();
    ASSERT_EQ(input.touchCount(), 2);
    // Ids are handed out from 1 in order of arrival, whatever SDL's own ids are.
    EXPECT_EQ(input.touch(0).fingerId, 1);
    EXPECT_EQ(input.touch(0).position, glm::vec2(200, 450));
    EXPECT_EQ(input.touch(1).fingerId, 2);
    EXPECT_EQ(input.touch(1).position, glm::vec2(400, 0));
    source.handle(finger(SDL_FINGERMOTION, 42, 0.5f, 0.5f));
    source.handle(finger(SDL_FINGERUP, 987654321, 0.25f, 0.25f));
    frame();
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.touch(1).position, glm::vec2(400, 300));
    // The finger with id 1 was reported as Ended in the last frame, so its id is free for this new
    // one.
    source.handle(finger(SDL_FINGERDOWN, 7, 0, 0));
    frame();
    EXPECT_EQ(input.findTouch(1)->phase, TouchPhase::Began) << "a freed id is used again";
    EXPECT_FALSE(source.handle(finger(SDL_FINGERUP, 999, 0, 0))) << "unknown finger";
}

TEST_F(InputSdlSourceTest, ControllerButtonsAndAxesWithYUp) {
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    // SDL's instance id 17 becomes pad 0. No device-added event is fed, so the first button event
    // alone is enough to connect the pad.
    b.cbutton.which = 17;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_Y;
    source.handle(b);
    SDL_Event a{};
    a.type = SDL_CONTROLLERAXISMOTION;
    a.caxis.which = 17;
    a.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // SDL's stick y is negative upwards, so the sign is turned. The range is uneven, -32768 to
    // 32767, yet both ends must read as exactly 1.
    a.caxis.value = -32768;  // stick pushed up
    source.handle(a);
    a.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    a.caxis.value = 32767;
    source.handle(a);
    frame();
    EXPECT_EQ(input.gamepads(), (std::vector<int>{0}));
    EXPECT_TRUE(input.padButton(0, GamepadButton::Y));
    EXPECT_FLOAT_EQ(input.padAxis(0, GamepadAxis::LeftY), 1);
    EXPECT_FLOAT_EQ(input.padAxis(0, GamepadAxis::RightTrigger), 1);
    SDL_Event gone{};
    gone.type = SDL_CONTROLLERDEVICEREMOVED;
    gone.cdevice.which = 17;
    source.handle(gone);
    frame();
    EXPECT_TRUE(input.gamepads().empty());
}

TEST_F(InputSdlSourceTest, ResizeAndQuit) {
    int w = 0, h = 0, quits = 0;
    source.onResize.add([&](int a, int b) { w = a, h = b; });
    source.onQuit.add([&] { ++quits; });
    SDL_Event r{};
    r.type = SDL_WINDOWEVENT;
    r.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    r.window.data1 = 1920;
    r.window.data2 = 1080;
    source.handle(r);
    // Checked without a frame between: the new size counts at once, unlike keys and touches.
    EXPECT_EQ(input.screenSize(), glm::ivec2(1920, 1080));
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    SDL_Event q{};
    q.type = SDL_QUIT;
    source.handle(q);
    EXPECT_TRUE(source.quitRequested());
    EXPECT_EQ(quits, 1);
}

}  // namespace
