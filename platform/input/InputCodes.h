#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Keyboard keys by physical position (a US layout names them), independent of the OS's codes.
// clang-format off
enum class Key {
    Unknown,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Space, Enter, Escape, Backspace, Tab, Minus, Equals, LeftBracket, RightBracket, Backslash,
    Semicolon, Apostrophe, Grave, Comma, Period, Slash,
    Left, Right, Up, Down, PageUp, PageDown, Home, End, Insert, Delete,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPlus, KeypadMinus, KeypadEnter,
    Back,  // the phone's back button
    Count
};

// The buttons and axes of a standard game controller (SDL's mapping names the same set).
enum class GamepadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight,
    Count
};
// clang-format on

// Sticks run from -1 to 1 with +Y pointing up; triggers from 0 to 1.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

enum class MouseButton { Left, Middle, Right, Count };

// Stable names, used in stored key bindings: "W", "Space", "F1", "Pad.A", "Pad.LeftX".
std::string_view toString(Key key);
std::string_view toString(GamepadButton button);
std::string_view toString(GamepadAxis axis);
std::optional<Key> parseKey(std::string_view name);
std::optional<GamepadButton> parseGamepadButton(std::string_view name);
std::optional<GamepadAxis> parseGamepadAxis(std::string_view name);

constexpr int index(Key k) {
    return static_cast<int>(k);
}
constexpr int index(GamepadButton b) {
    return static_cast<int>(b);
}
constexpr int index(GamepadAxis a) {
    return static_cast<int>(a);
}
constexpr int index(MouseButton b) {
    return static_cast<int>(b);
}

}  // namespace platform
