/*
 * Turns SDL events into calls on Input, using this program's own key, button and axis codes and
 * pixel coordinates with a bottom-left origin. pump() drains SDL's queue into handle(), which does
 * the translation and can also be given single events. Maps tie SDL's finger and controller ids to
 * the small numbers Input works with, and a set of held keys allows their release when the window
 * loses focus. Controllers are opened only once startControllers() has succeeded; later arrivals
 * come in as events.
 */
#include "platform/input/SdlInputSource.h"

#include <algorithm>
#include <type_traits>

#include <SDL.h>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace platform {

// handle() casts SDL's button numbers straight to GamepadButton, so both enums must agree. The
// checks pin values 0, 6 and 14; reordering past them stops the build.
static_assert(SDL_CONTROLLER_BUTTON_A == static_cast<int>(GamepadButton::A) &&
              SDL_CONTROLLER_BUTTON_START == static_cast<int>(GamepadButton::Start) &&
              SDL_CONTROLLER_BUTTON_DPAD_RIGHT == static_cast<int>(GamepadButton::DPadRight));
// The same holds for the axes, pinned at the first and last values.
static_assert(SDL_CONTROLLER_AXIS_LEFTX == static_cast<int>(GamepadAxis::LeftX) &&
              SDL_CONTROLLER_AXIS_TRIGGERRIGHT == static_cast<int>(GamepadAxis::RightTrigger));

// Sets the size at once, because no resize event need arrive before the first pointer or touch
// position is converted. The drawable size is preferred since it counts real pixels on
// high-density displays; the window size is the fallback. Without a window, Input's size is left
// alone.
SdlInputSource::SdlInputSource(Input& input, SDL_Window* window) : input_(input), window_(window) {
    if (window_) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
        if (w > 0 && h > 0) input_.setScreenSize(w, h);
    }
}

// Controllers must be closed while their subsystem is still running, so the order matters. The
// subsystem is quit only if startControllers() initialised it, which keeps SDL's reference count
// balanced.
SdlInputSource::~SdlInputSource() {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
    if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// May be called repeatedly: after a success it does nothing, and after a failure it tries again.
bool SdlInputSource::startControllers() {
    if (controllersStarted_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::warning(std::string("Game controllers unavailable: ") + SDL_GetError());
        return false;
    }
    controllersStarted_ = true;
    // Picks up controllers that are already plugged in. SDL may also queue an added event for each
    // of them; openController() recognises those as duplicates. Joysticks without a controller
    // mapping are passed over.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) openController(i);
    return true;
}

// Takes a device index, which is only a position in SDL's current list. Everything after opening
// is keyed by the instance id, which stays with the controller while it is connected.
void SdlInputSource::openController(int deviceIndex) {
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Log::warning(std::string("Could not open game controller: ") + SDL_GetError());
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // Opening a controller twice returns the same handle with its reference count raised, so this
    // close only undoes the extra open. The first handle stays usable.
    if (controllers_.count(id)) {
        SDL_GameControllerClose(c);
        return;
    }
    controllers_[id] = c;
    const char* name = SDL_GameControllerName(c);
    Log::info(std::string("Game controller connected: ") + (name ? name : "unnamed"));
    // Assigns a pad number now, so that Input hears of the controller before any button is
    // pressed.
    padFor(id);
}

static_assert(std::is_same_v<SDL_FingerID, std::int64_t> && std::is_same_v<SDL_JoystickID, std::int32_t>,
              "SdlInputSource.h keys its maps by SDL's id types");

// Returns the pad number for a controller, assigning one and announcing it to Input on first
// sight. Button and axis events come through here too, so an id that openController() never stored
// still gets a pad.
int SdlInputSource::padFor(SDL_JoystickID id) {
    auto it = pads_.find(id);
    if (it != pads_.end()) return it->second;
    // Takes the lowest number not in use. If pads 0 and 1 are taken and 0 is unplugged, the next
    // controller becomes 0 again, although SDL gives it a new instance id.
    int pad = 0;
    while (std::any_of(pads_.begin(), pads_.end(), [&](auto& kv) { return kv.second == pad; })) ++pad;
    pads_[id] = pad;
    input_.gamepadConnected(pad);
    return pad;
}

// Empties the queue on each call. SDL expects events to be polled on the thread that initialised
// video.
void SdlInputSource::pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

// The event's size is in window units, so the drawable size replaces it when available. Sizes that
// are not positive are dropped, and neither Input nor onResize hears of them. Input is updated
// before the handlers run.
void SdlInputSource::refreshScreenSize(int w, int h) {
    if (window_) {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        if (dw > 0 && dh > 0) w = dw, h = dh;
    }
    if (w <= 0 || h <= 0) return;
    input_.setScreenSize(w, h);
    onResize.raise(w, h);
}

// Mouse positions arrive in window units from the top left. With an 800x600 window, a 1600x1200
// drawable and a screen height of 1200 in Input, (0, 0) is scaled by 2 and becomes (1, 1199).
glm::vec2 SdlInputSource::toPixels(float x, float y) const {
    glm::vec2 scale(1);
    if (window_) {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        if (ww > 0 && wh > 0 && dw > 0 && dh > 0)
            scale = {static_cast<float>(dw) / static_cast<float>(ww),
                     static_cast<float>(dh) / static_cast<float>(wh)};
    }
    // Integer window pixels: take the pixel's centre, then flip to a bottom-left origin.
    const float h = static_cast<float>(input_.screenSize().y);
    return {(x + 0.5f) * scale.x, h - (y + 0.5f) * scale.y};
}

// SDL gives finger positions as fractions of the window, so no density scale or half-pixel shift
// is needed. On a 1000x500 screen, (0.25, 0) at the top edge becomes (250, 500).
glm::vec2 SdlInputSource::fingerToPixels(float x, float y) const {
    const glm::vec2 s(input_.screenSize());
    return {x * s.x, (1 - y) * s.y};
}

void SdlInputSource::releaseKeys() {
    for (Key k : heldKeys_) input_.keyEvent(k, false);
    heldKeys_.clear();
}

// Returns true when the event was of a kind dealt with here and false when it was ignored. pump()
// discards the result; it matters to callers that pass events in themselves.
bool SdlInputSource::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            onQuit.raise();
            return true;
        case SDL_WINDOWEVENT:
            // SDL can send both of these for one resize, so onResize may be raised twice with the
            // same size.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                refreshScreenSize(e.window.data1, e.window.data2);
                return true;
            }
            // Keys released while another window has the focus would otherwise stay held.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Input receives the key releases before it is told that the focus is gone.
                releaseKeys();
                input_.focusChanged(false);
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                input_.focusChanged(true);
                return true;
            }
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Scancodes name physical positions, so a binding stays on the same spot whatever the
            // keyboard layout.
            const Key k = keyFromScancode(e.key.keysym.scancode);
            if (k == Key::Unknown) return false;
            const bool down = e.type == SDL_KEYDOWN;
            if (down)
                heldKeys_.insert(k);
            else
                heldKeys_.erase(k);
            // SDL's auto-repeat is not filtered out here: holding a key can send several downs in
            // a row before the one release.
            input_.keyEvent(k, down);
            return true;
        }
        case SDL_MOUSEMOTION:
            // SDL can imitate a mouse from touches. Those events are dropped here and in the
            // button and wheel cases, since the finger events already report the touch and it
            // would otherwise count twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            input_.mouseMove(toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            MouseButton b;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT:
                    b = MouseButton::Left;
                    break;
                case SDL_BUTTON_MIDDLE:
                    b = MouseButton::Middle;
                    break;
                case SDL_BUTTON_RIGHT:
                    b = MouseButton::Right;
                    break;
                default:
                    // Extra buttons, such as the side ones, have no code here. Leaving now also
                    // means that b is set on every path that goes on.
                    return false;
            }
            // The position goes first, so the press or release applies where the click happened
            // even if no motion event came before it.
            input_.mouseMove(toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            input_.mouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            return true;
        }
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            // With reversed ("natural") scrolling SDL marks the direction as flipped; negating
            // undoes that, so a flipped y of 1 is passed on as -1.
            input_.mouseWheel(
                static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
            return true;
        case SDL_FINGERDOWN: {
            // SDL's finger ids are arbitrary 64-bit values, so Input supplies an id of its own and
            // fingers_ remembers the pairing until the finger lifts.
            const int id = input_.freeFingerId();
            fingers_[e.tfinger.fingerId] = id;
            input_.touchBegin(id, fingerToPixels(e.tfinger.x, e.tfinger.y));
            return true;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto it = fingers_.find(e.tfinger.fingerId);
            // A finger whose press was not seen here has no id in Input, so its moves and lift are
            // ignored.
            if (it == fingers_.end()) return false;
            const glm::vec2 p = fingerToPixels(e.tfinger.x, e.tfinger.y);
            if (e.type == SDL_FINGERMOTION) {
                input_.touchMove(it->second, p);
            } else {
                input_.touchEnd(it->second, p);
                // Erased last, because touchEnd() still needs the id held by the iterator.
                // Afterwards SDL may reuse the finger id for a new touch.
                fingers_.erase(it);
            }
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For this event `which` is a device index, as openController() expects; in the
            // removed event below it is an instance id.
            if (controllersStarted_) openController(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED: {
            const SDL_JoystickID id = e.cdevice.which;
            if (auto c = controllers_.find(id); c != controllers_.end()) {
                SDL_GameControllerClose(c->second);
                controllers_.erase(c);
            }
            // Looked up apart from controllers_, because padFor() may have given a pad to an id
            // that was never opened here. Erasing the entry frees the number for the next
            // controller.
            if (auto p = pads_.find(id); p != pads_.end()) {
                input_.gamepadDisconnected(p->second);
                pads_.erase(p);
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // SDL has buttons past the D-pad, such as paddles, numbered from 15 up. They have no
            // GamepadButton, so they are dropped before the cast.
            if (e.cbutton.button >= static_cast<int>(GamepadButton::Count)) return false;
            // SDL's button order is ours.
            input_.gamepadButton(padFor(e.cbutton.which), static_cast<GamepadButton>(e.cbutton.button),
                                 e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.axis >= static_cast<int>(GamepadAxis::Count)) return false;
            const auto axis = static_cast<GamepadAxis>(e.caxis.axis);  // SDL's axis order is ours
            // SDL's range is lopsided, -32768 to 32767. Dividing by 32767 makes full positive
            // exactly 1, and the clamp brings -32768 (about -1.00003) back to -1. Triggers start
            // at 0 and so give 0 to 1.
            float v = std::max(-1.0f, static_cast<float>(e.caxis.value) / 32767.0f);
            if (axis == GamepadAxis::LeftY || axis == GamepadAxis::RightY) v = -v;  // SDL's y points down
            input_.gamepadAxis(padFor(e.caxis.which), axis, v);
            return true;
        }
        default:
            return false;
    }
}

// Maps runs of neighbouring codes by offset and the rest one by one. The runs rely on Key listing
// its letters, digits and function keys in the same order as SDL.
Key SdlInputSource::keyFromScancode(int scancode) {
    const auto c = static_cast<SDL_Scancode>(scancode);
    if (c >= SDL_SCANCODE_A && c <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (c - SDL_SCANCODE_A));
    // SDL places 0 after 9, while Key has Num0 before Num1, so only 1 to 9 can be offset:
    // SDL_SCANCODE_3 is 2 past SDL_SCANCODE_1 and gives Num3. Zero is handled in the switch.
    if (c >= SDL_SCANCODE_1 && c <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (c - SDL_SCANCODE_1));
    if (c >= SDL_SCANCODE_F1 && c <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (c - SDL_SCANCODE_F1));
    // The keypad has the same arrangement, with its zero also left to the switch.
    if (c >= SDL_SCANCODE_KP_1 && c <= SDL_SCANCODE_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Keypad1) + (c - SDL_SCANCODE_KP_1));
    switch (c) {
        case SDL_SCANCODE_0:
            return Key::Num0;
        case SDL_SCANCODE_KP_0:
            return Key::Keypad0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
            return Key::Enter;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_MINUS:
            return Key::Minus;
        case SDL_SCANCODE_EQUALS:
            return Key::Equals;
        case SDL_SCANCODE_LEFTBRACKET:
            return Key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return Key::RightBracket;
        case SDL_SCANCODE_BACKSLASH:
            return Key::Backslash;
        case SDL_SCANCODE_SEMICOLON:
            return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return Key::Apostrophe;
        case SDL_SCANCODE_GRAVE:
            return Key::Grave;
        case SDL_SCANCODE_COMMA:
            return Key::Comma;
        case SDL_SCANCODE_PERIOD:
            return Key::Period;
        case SDL_SCANCODE_SLASH:
            return Key::Slash;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_PAGEUP:
            return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return Key::PageDown;
        case SDL_SCANCODE_HOME:
            return Key::Home;
        case SDL_SCANCODE_END:
            return Key::End;
        case SDL_SCANCODE_INSERT:
            return Key::Insert;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightCtrl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        case SDL_SCANCODE_KP_PLUS:
            return Key::KeypadPlus;
        case SDL_SCANCODE_KP_MINUS:
            return Key::KeypadMinus;
        case SDL_SCANCODE_KP_ENTER:
            return Key::KeypadEnter;
        // Android's back button arrives as an ordinary key event with this scancode.
        case SDL_SCANCODE_AC_BACK:
            return Key::Back;
        default:
            // Keys without a code, such as Caps Lock or F13, end here, and handle() then reports
            // the event as ignored.
            return Key::Unknown;
    }
}

}  // namespace platform
