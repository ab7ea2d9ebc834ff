/*
 * Translates key, gamepad button and gamepad axis codes to text and back through three constant
 * tables. A table entry's position is the enum value, so one array serves both directions: name()
 * indexes it and parse() scans it. The public functions only pick the table, apart from
 * parseKey(), which also refuses the placeholder entry. The order of each table must follow its
 * enum, and changing a spelling stops bindings already stored under the old one from being read.
 */
#include "platform/input/InputCodes.h"

#include <array>

namespace platform {
namespace {

// clang-format off
constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kKeyNames = {
    "Unknown",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Space", "Enter", "Escape", "Backspace", "Tab", "Minus", "Equals", "LeftBracket", "RightBracket",
    "Backslash", "Semicolon", "Apostrophe", "Grave", "Comma", "Period", "Slash",
    "Left", "Right", "Up", "Down", "PageUp", "PageDown", "Home", "End", "Insert", "Delete",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8",
    "Keypad9", "KeypadPlus", "KeypadMinus", "KeypadEnter",
    "Back",
};
// clang-format on

constexpr std::array<std::string_view, static_cast<size_t>(GamepadButton::Count)> kButtonNames = {
    "Pad.A",
    "Pad.B",
    "Pad.X",
    "Pad.Y",
    "Pad.Back",
    "Pad.Guide",
    "Pad.Start",
    "Pad.LeftStick",
    "Pad.RightStick",
    "Pad.LeftShoulder",
    "Pad.RightShoulder",
    "Pad.DPadUp",
    "Pad.DPadDown",
    "Pad.DPadLeft",
    "Pad.DPadRight",
};

// The array size comes from Count: too many names will not compile, but too few leave empty
// strings at the end. A new enumerator therefore needs its name added at the same position.
constexpr std::array<std::string_view, static_cast<size_t>(GamepadAxis::Count)> kAxisNames = {
    "Pad.LeftX", "Pad.LeftY", "Pad.RightX", "Pad.RightY", "Pad.LeftTrigger", "Pad.RightTrigger",
};

// Exact, case-sensitive match. "Pad.LeftTrigger" is found at index 4 of the axis table, which is
// GamepadAxis::LeftTrigger.
template <class E, size_t N>
std::optional<E> parse(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

// Codes may come from a plain int cast to an enum, so both ends are checked. With six axes, index
// 5 gives "Pad.RightTrigger", while 6 or -1 gives "Unknown".
template <size_t N>
std::string_view name(const std::array<std::string_view, N>& names, int i) {
    return i >= 0 && static_cast<size_t>(i) < N ? names[static_cast<size_t>(i)] : std::string_view("Unknown");
}

}  // namespace

std::string_view toString(Key key) {
    return name(kKeyNames, index(key));
}
std::string_view toString(GamepadButton button) {
    return name(kButtonNames, index(button));
}
std::string_view toString(GamepadAxis axis) {
    return name(kAxisNames, index(axis));
}

// The text "Unknown" matches entry 0 of the table and is turned into a failure here, so it cannot
// be bound. An empty optional does not compare equal to Key::Unknown and is passed on as it is.
std::optional<Key> parseKey(std::string_view n) {
    auto k = parse<Key>(kKeyNames, n);
    if (k == Key::Unknown) return std::nullopt;
    return k;
}
std::optional<GamepadButton> parseGamepadButton(std::string_view n) {
    return parse<GamepadButton>(kButtonNames, n);
}
std::optional<GamepadAxis> parseGamepadAxis(std::string_view n) {
    return parse<GamepadAxis>(kAxisNames, n);
}

}  // namespace platform
