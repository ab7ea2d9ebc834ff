/*
 * Keeps a list of named bindings and converts it to and from text, one binding a line. Edits look
 * a name up first; set() checks the name before it replaces or appends an entry, while
 * fromString() makes its own checks and appends directly, so a name appears at most once. Lookups
 * are linear scans of bindings_, which also fixes the order in which toString() writes.
 * InputSource does the same conversion for a single control, relying on the name tables behind
 * parseKey() and its gamepad counterparts.
 */
#include "platform/input/InputBindings.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace platform {
namespace {

// Narrows the view without copying, so the result is valid only as long as the caller's characters
// are. '\r' counts as blank so that text with Windows line ends parses the same. All-blank input
// gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Refuses names that would not survive being written and read back: fromString() trims names, cuts
// a line at its first '=' and ends it at '\n'.
bool validName(std::string_view n) {
    return !n.empty() && n == trim(n) && n.find_first_of("=,\n") == std::string_view::npos;
}

}  // namespace

std::string InputSource::toString() const {
    std::string out = negative ? "-" : "";
    switch (kind) {
        case Kind::Key:
            out += "Key.";
            out += platform::toString(static_cast<Key>(code));
            break;
        case Kind::PadButton:
            out += platform::toString(static_cast<GamepadButton>(code));
            break;
        case Kind::PadAxis:
            out += platform::toString(static_cast<GamepadAxis>(code));
            break;
    }
    return out;
}

// Accepts what toString() writes, plus an optional '+', which means the same as no sign. Blanks
// are trimmed only outside the sign: " -Key.S " parses, "- Key.S" does not.
std::optional<InputSource> InputSource::parse(std::string_view text) {
    text = trim(text);
    InputSource s;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        s.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The prefix is stripped here because key names are stored bare, while the pad names already
    // carry "Pad." in their tables. A text with this prefix is never tried as a gamepad control.
    if (text.starts_with("Key.")) {
        auto k = parseKey(text.substr(4));
        if (!k) return std::nullopt;
        s.kind = Kind::Key;
        s.code = index(*k);
        return s;
    }
    if (auto b = parseGamepadButton(text)) {
        s.kind = Kind::PadButton;
        s.code = index(*b);
        return s;
    }
    if (auto a = parseGamepadAxis(text)) {
        s.kind = Kind::PadAxis;
        s.code = index(*a);
        return s;
    }
    return std::nullopt;
}

InputBindings::Binding* InputBindings::findMutable(const std::string& name) {
    for (auto& b : bindings_)
        if (b.name == name) return &b;
    return nullptr;
}

// The pointer refers into bindings_, so adding, removing or reloading bindings may leave it
// dangling. Null means there is no such name.
const InputBindings::Binding* InputBindings::find(const std::string& name) const {
    for (auto& b : bindings_)
        if (b.name == name) return &b;
    return nullptr;
}

bool InputBindings::set(Kind kind, const std::string& name, std::vector<InputSource> sources) {
    if (!validName(name)) {
        Log::error("Input binding name '" + name + "' is empty or holds '=', ',' or a line break");
        return false;
    }
    // An existing entry keeps its place in the list but takes the new kind, so bindAxis() on a
    // button's name turns it into an axis.
    if (Binding* b = findMutable(name)) {
        b->kind = kind;
        b->sources = std::move(sources);
    } else {
        bindings_.push_back({kind, name, std::move(sources)});
    }
    return true;
}

bool InputBindings::bindAxis(const std::string& name, std::vector<InputSource> sources) {
    return set(Kind::Axis, name, std::move(sources));
}

bool InputBindings::bindButton(const std::string& name, std::vector<InputSource> sources) {
    return set(Kind::Button, name, std::move(sources));
}

// For a name already bound, `kind` is ignored and a source already in the list is not added again;
// both cases return true. Equality includes `negative`, so Key.A and -Key.A count as two sources.
bool InputBindings::add(Kind kind, const std::string& name, InputSource source) {
    if (Binding* b = findMutable(name)) {
        if (std::find(b->sources.begin(), b->sources.end(), source) == b->sources.end())
            b->sources.push_back(source);
        return true;
    }
    return set(kind, name, {source});
}

bool InputBindings::rebind(const std::string& name, const InputSource& from, const InputSource& to) {
    Binding* b = findMutable(name);
    if (!b) return false;
    auto it = std::find(b->sources.begin(), b->sources.end(), from);
    if (it == b->sources.end()) return false;
    *it = to;
    return true;
}

void InputBindings::remove(const std::string& name) {
    std::erase_if(bindings_, [&](const Binding& b) { return b.name == name; });
}

std::string InputBindings::toString() const {
    std::string out;
    for (const Binding& b : bindings_) {
        out += b.kind == Kind::Axis ? "axis " : "button ";
        out += b.name;
        out += " =";
        // A binding without sources is written as "axis Steer =", which fromString() reads back as
        // an empty list.
        for (size_t i = 0; i < b.sources.size(); ++i) {
            out += i ? ", " : " ";
            out += b.sources[i].toString();
        }
        out += '\n';
    }
    return out;
}

// The old bindings are dropped first, so they are gone even if no line can be read.
bool InputBindings::fromString(std::string_view text) {
    bindings_.clear();
    bool ok = true;
    int lineNo = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        // Counted before blank and '#' lines are skipped, so the number in a warning matches the
        // line in the text.
        ++lineNo;
        if (line.empty() || line.front() == '#') continue;
        auto fail = [&](const std::string& why) {
            Log::warning("Input bindings line " + std::to_string(lineNo) + " skipped (" + why +
                         "): " + std::string(line));
            ok = false;
        };
        Kind kind;
        if (line.starts_with("axis "))
            kind = Kind::Axis;
        else if (line.starts_with("button "))
            kind = Kind::Button;
        else {
            fail("not 'axis' or 'button'");
            continue;
        }
        // Cuts "axis " (5) or "button " (7). "axis Steer = Key.D, -Key.A" becomes "Steer = Key.D,
        // -Key.A", with '=' at 6, the name "Steer" and then the tokens "Key.D" and "-Key.A".
        line.remove_prefix(kind == Kind::Axis ? 5 : 7);
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            fail("no '='");
            continue;
        }
        const std::string name(trim(line.substr(0, eq)));
        std::string_view rest = line.substr(eq + 1);
        std::vector<InputSource> sources;
        bool bad = false;
        // A trailing comma is accepted because nothing but blanks is left, but an empty item
        // between commas fails to parse. One bad control drops the whole line, not just that
        // source.
        while (!trim(rest).empty()) {
            const size_t comma = rest.find(',');
            const std::string_view token = trim(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            auto s = InputSource::parse(token);
            if (!s) {
                fail("unknown control '" + std::string(token) + "'");
                bad = true;
                break;
            }
            sources.push_back(*s);
        }
        if (bad) continue;
        // The first line with a given name wins; set() would have replaced it instead.
        if (!validName(name) || find(name)) {
            fail(name.empty() ? "no name" : "bad or repeated name");
            continue;
        }
        bindings_.push_back({kind, name, std::move(sources)});
    }
    return ok;
}

}  // namespace platform
