#pragma once

// "WATCH REPLAY": the game asks the program around it to play a replay file. A playback runs on
// an engine and a data folder of its own, so the program (app/) sets the hook; without one (a
// headless run) the request is logged and remembered.

#include <filesystem>
#include <functional>
#include <optional>

namespace loghaul::content {

struct ReplayWatch {
    static std::function<void(const std::filesystem::path&)>& hook();
    static void request(const std::filesystem::path& file);
    // The last request, hook or not.
    static std::optional<std::filesystem::path>& lastRequest();
    // The run the recorder wrote last (the one the win and lose screens offer).
    static std::optional<std::filesystem::path>& latest();
};

}  // namespace loghaul::content
