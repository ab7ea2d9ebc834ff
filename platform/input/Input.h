#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/input/InputBindings.h"
#include "platform/input/InputCodes.h"
#include "platform/input/Touch.h"
#include "platform/input/VirtualInput.h"

namespace platform {

// What the player last pressed with: a finger or the mouse, the keyboard, or a gamepad.
enum class InputDevice { Pointer, Keys, Pad };

// The input service: touches, mouse, tilt, keyboard, gamepads, named virtual axes and bindings.
// Devices (SdlInputSource in the game, tests directly) feed it between frames; what they feed takes
// effect at the start of the next frame and stays the same for the whole frame, so every reader of
// one frame sees the same touches and key edges. Positions: see Touch.h (pixels, origin bottom-left).
class Input : public EngineSystem {
  public:
    static constexpr int kMouseFinger = 0;
    static constexpr int kAnyPad = -1;
    static constexpr float kDefaultDeadZone = 0.2f;

    // Provides the service on the engine and registers it for the frame loop (once).
    static Input& install(Engine& engine);

    explicit Input(Engine& engine);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // ---- Feeding (devices, tests, the scenario runner) ----
    void setScreenSize(int width, int height);
    void touchBegin(int fingerId, glm::vec2 position);
    void touchMove(int fingerId, glm::vec2 position);
    void touchEnd(int fingerId, glm::vec2 position);
    void touchCancel(int fingerId);
    // A whole tap (down and up in one frame) on a finger id not in use; returns that id.
    int tap(glm::vec2 position);
    void mouseMove(glm::vec2 position);
    void mouseButton(MouseButton button, bool down);
    void mouseWheel(float delta);
    void keyEvent(Key key, bool down);
    // The lowest finger id (from 1) that no fed touch holds.
    int freeFingerId() const;
    void gamepadConnected(int pad);
    void gamepadDisconnected(int pad);
    void gamepadButton(int pad, GamepadButton button, bool down);
    void gamepadAxis(int pad, GamepadAxis axis, float value);
    // Acceleration in g in the device's frame (x right, y up the screen, z out of the screen);
    // lying flat, face up: (0, 0, -1).
    void setTilt(const glm::vec3& acceleration) { tilt_ = acceleration; }
    // The window gained or lost the keyboard focus (the desktop's window; the game starts focused).
    void focusChanged(bool focused);
    // When true (the default), the mouse's left button acts as finger kMouseFinger.
    void setMouseActsAsTouch(bool on) { mouseIsTouch_ = on; }

    // ---- Reading (any time during a frame) ----
    glm::ivec2 screenSize() const { return screen_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const;  // throws std::out_of_range
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* findTouch(int fingerId) const;
    const std::vector<PointerEvent>& pointerEvents() const { return pointerEvents_; }

    glm::vec2 mousePosition() const { return mousePos_; }
    bool mouseHeld(MouseButton b) const { return mouse_[index(b)].held; }
    bool mouseDown(MouseButton b) const { return mouse_[index(b)].down; }
    bool mouseUp(MouseButton b) const { return mouse_[index(b)].up; }
    float mouseWheelDelta() const { return wheel_; }

    const glm::vec3& tilt() const { return tilt_; }
    bool focused() const { return focused_; }
    // Whether the last press was a touch or click, or a key or pad control (a press, not a release).
    InputDevice lastDevice() const { return lastDevice_; }
    // Whether the device has a tilt sensor feeding setTilt (a desktop has none).
    bool hasTiltSensor() const { return tiltSensor_; }
    void setTiltSensor(bool present) { tiltSensor_ = present; }
    // Raised at the start of the frame that applies a focus change, with the new state.
    Event<bool> onFocusChanged;

    bool key(Key k) const { return keys_[index(k)].held; }
    bool keyDown(Key k) const { return keys_[index(k)].down; }  // pressed this frame
    bool keyUp(Key k) const { return keys_[index(k)].up; }      // released this frame
    bool anyKey() const;

    std::vector<int> gamepads() const;
    // `pad` may be kAnyPad: held on any pad, the axis of largest magnitude over all pads.
    bool padButton(int pad, GamepadButton b) const;
    bool padButtonDown(int pad, GamepadButton b) const;
    bool padButtonUp(int pad, GamepadButton b) const;
    float padAxis(int pad, GamepadAxis a) const;

    // The first key or gamepad control pressed this frame (for a "press a key" settings prompt).
    std::optional<InputSource> firstPressedThisFrame() const;

    // ---- Named axes and buttons: on-screen controls and bound keys/pads together ----
    VirtualInput& virtualInput() { return virtual_; }
    const VirtualInput& virtualInput() const { return virtual_; }
    InputBindings& bindings() { return bindings_; }
    const InputBindings& bindings() const { return bindings_; }
    void setDeadZone(float d) { deadZone_ = d; }

    // The value of largest magnitude among the virtual axis and the bound sources, in [-1, 1].
    float axis(const std::string& name) const;
    bool button(const std::string& name) const;
    bool buttonDown(const std::string& name) const;
    bool buttonUp(const std::string& name) const;

    // Applies what was fed since the last frame (idempotent within one frame; the widget system
    // calls it too, so the order the two are registered in does not matter).
    void advance();
    void beginFrame() override { advance(); }
    void endFrame() override;

  private:
    struct Edge {
        bool held = false;
        bool down = false;
        bool up = false;
        void press(bool on);
        void clearEdges() { down = up = false; }
    };
    struct Pad {
        std::array<Edge, static_cast<size_t>(GamepadButton::Count)> buttons;
        std::array<float, static_cast<size_t>(GamepadAxis::Count)> axes{};
        std::array<float, static_cast<size_t>(GamepadAxis::Count)> previousAxes{};
    };
    struct Pending {
        enum class Kind {
            TouchBegin,
            TouchMove,
            TouchEnd,
            TouchCancel,
            Key,
            MouseMove,
            MouseButton,
            PadConnect,
            PadDisconnect,
            PadButton,
            PadAxis,
            Focus
        };
        Kind kind;
        int id = 0;
        glm::vec2 position{0};
        int code = 0;
        bool on = false;
        float value = 0;
    };
    void applyTouch(const Pending& p);
    Touch* liveTouch(int fingerId);
    float sourceValue(const InputSource& s) const;
    // `previous`: the gamepad axes as they were in the previous frame (axes have no edges).
    bool sourceHeld(const InputSource& s, bool previous = false) const;
    bool sourceDown(const InputSource& s) const;
    bool sourceUp(const InputSource& s) const;
    float deadZoned(float v) const;

    Engine& engine_;
    int64_t advancedFrame_ = -1;
    glm::ivec2 screen_{1280, 720};
    std::vector<Pending> pending_;
    std::vector<Touch> touches_;
    std::vector<glm::vec2> lastPositions_;  // parallel to touches_, at the previous frame
    std::vector<PointerEvent> pointerEvents_;
    std::vector<int> fedFingers_;  // fingers fed as down and not yet as up
    glm::vec2 fedMouse_{0};
    bool fedLeftHeld_ = false;
    std::array<Edge, static_cast<size_t>(Key::Count)> keys_;
    std::array<Edge, static_cast<size_t>(MouseButton::Count)> mouse_;
    glm::vec2 mousePos_{0};
    float wheel_ = 0, pendingWheel_ = 0;
    bool mouseIsTouch_ = true;
    glm::vec3 tilt_{0, 0, -1};
    bool focused_ = true;
    InputDevice lastDevice_ = InputDevice::Pointer;
    bool tiltSensor_ = false;
    std::map<int, Pad> pads_;
    std::vector<InputSource> pressedOrder_;
    VirtualInput virtual_;
    InputBindings bindings_;
    float deadZone_ = kDefaultDeadZone;
};

}  // namespace platform
