#pragma once

#include <string>

namespace loghaul::content {

struct Screens;

// The settings overlay ("SettingsScreen") and its panel, plus an "OpenSettings" button on the start
// menu and the pause screen; fills the pause screen's controls list from the bindings.
void buildSettingsScreen(Screens& s);

// Button names of the binding rows: "BindKey_Steer_0", "BindPad_Throttle_0" (slot among that
// device's sources of the binding).
std::string bindButtonName(const std::string& binding, bool gamepad, int slot);

namespace settings_names {
inline constexpr const char* Screen = "SettingsScreen";
}

}  // namespace loghaul::content
