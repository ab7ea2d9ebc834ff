#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "ui/HudTexts.h"

namespace loghaul::content {

class HudTextsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// hud.json: {"objective": {checkpoint, toFinish, deliverToFinish, logs, freeride},
// "loseCause": {one line per cause name}}. Every key is needed and no other is taken, so a typo
// cannot leave a line blank; the message names the file and the key.
struct HudTextsFile {
    static HudTexts parse(std::string_view json, std::string_view source = "hud.json");
    static HudTexts load(const std::filesystem::path& file);
    // hud.json of the content data folder; empty lines (and an error in the log) when it cannot be used.
    static HudTexts loadShipped();
};

}  // namespace loghaul::content
