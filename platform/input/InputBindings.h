#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputCodes.h"

namespace platform {

// One physical control a binding listens to. `negative` flips its contribution to an axis (a key
// that steers left, a trigger that brakes on the throttle axis).
struct InputSource {
    enum class Kind { Key, PadButton, PadAxis };
    Kind kind = Kind::Key;
    int code = 0;
    bool negative = false;

    static InputSource key(Key k, bool negative = false) { return {Kind::Key, index(k), negative}; }
    static InputSource pad(GamepadButton b, bool negative = false) {
        return {Kind::PadButton, index(b), negative};
    }
    static InputSource pad(GamepadAxis a, bool negative = false) {
        return {Kind::PadAxis, index(a), negative};
    }

    // "Key.W", "-Key.S", "Pad.A", "-Pad.LeftTrigger".
    std::string toString() const;
    static std::optional<InputSource> parse(std::string_view text);
    bool operator==(const InputSource&) const = default;
};

// Named axes and buttons bound to keys and gamepad controls. Remappable, and stored as text, one
// binding a line:
//   axis Steer = Key.D, Key.Right, -Key.A, -Key.Left, Pad.LeftX
//   button Horn = Key.H, Pad.Y
// Names may not hold '=', ',' or line breaks and are trimmed of spaces.
class InputBindings {
  public:
    enum class Kind { Axis, Button };
    struct Binding {
        Kind kind = Kind::Axis;
        std::string name;
        std::vector<InputSource> sources;
        bool operator==(const Binding&) const = default;
    };

    // Replaces the binding's sources (creating it); false and a logged error for a bad name.
    bool bindAxis(const std::string& name, std::vector<InputSource> sources);
    bool bindButton(const std::string& name, std::vector<InputSource> sources);
    // Adds one source to an existing binding (or creates a binding of `kind`).
    bool add(Kind kind, const std::string& name, InputSource source);
    // Replaces `from` with `to` in the named binding; false when the binding or source is absent.
    bool rebind(const std::string& name, const InputSource& from, const InputSource& to);
    void remove(const std::string& name);
    void clear() { bindings_.clear(); }

    const Binding* find(const std::string& name) const;
    const std::vector<Binding>& all() const { return bindings_; }

    std::string toString() const;
    // Replaces every binding with those in `text`. Lines it cannot read are logged and skipped;
    // returns false if there was any.
    bool fromString(std::string_view text);

    bool operator==(const InputBindings&) const = default;

  private:
    Binding* findMutable(const std::string& name);
    bool set(Kind kind, const std::string& name, std::vector<InputSource> sources);
    std::vector<Binding> bindings_;
};

}  // namespace platform
