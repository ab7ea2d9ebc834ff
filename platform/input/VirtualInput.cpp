/*
 * Keeps two maps keyed by name, one of axis values and one of button states, which the setters
 * fill and the getters read. Button edges noted by setButton stay readable until endFrame clears
 * them, so readers run between the two. Asking for an unknown name gives 0 or false and adds no
 * entry.
 */
#include "platform/input/VirtualInput.h"

#include <algorithm>
#include <cmath>

namespace platform {

bool VirtualInput::registerAxis(const std::string& name) {
    return axes_.emplace(name, 0.0f).second;
}

void VirtualInput::unregisterAxis(const std::string& name) {
    axes_.erase(name);
}

bool VirtualInput::hasAxis(const std::string& name) const {
    return axes_.count(name) > 0;
}

void VirtualInput::setAxis(const std::string& name, float value) {
    // Clamping would let a NaN through; infinities become 0 too, not the nearest limit.
    if (!std::isfinite(value)) value = 0;
    axes_[name] = std::clamp(value, -1.0f, 1.0f);
}

float VirtualInput::axis(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

std::vector<std::string> VirtualInput::axisNames() const {
    std::vector<std::string> out;
    for (auto& [n, v] : axes_) out.push_back(n);
    return out;
}

void VirtualInput::setButton(const std::string& name, bool held) {
    ButtonState& b = buttons_[name];
    // Repeating the current state makes no edge. A press and release within one frame leave both
    // edges set.
    if (held == b.held) return;
    b.held = held;
    (held ? b.down : b.up) = true;
}

bool VirtualInput::button(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.held;
}

bool VirtualInput::buttonDown(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.down;
}

bool VirtualInput::buttonUp(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.up;
}

void VirtualInput::endFrame() {
    for (auto& [n, b] : buttons_) b.down = b.up = false;
}

}  // namespace platform
