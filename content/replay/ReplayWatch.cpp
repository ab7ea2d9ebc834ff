/*
 * Passes a request to watch a replay to whatever hook the program has installed. The three
 * accessors return references to function-local statics, so callers share one value of each and
 * set it by assigning through the reference.
 */
#include "content/replay/ReplayWatch.h"

#include "platform/core/Log.h"

namespace loghaul::content {

std::function<void(const std::filesystem::path&)>& ReplayWatch::hook() {
    static std::function<void(const std::filesystem::path&)> h;
    return h;
}

std::optional<std::filesystem::path>& ReplayWatch::lastRequest() {
    static std::optional<std::filesystem::path> p;
    return p;
}

std::optional<std::filesystem::path>& ReplayWatch::latest() {
    static std::optional<std::filesystem::path> p;
    return p;
}

void ReplayWatch::request(const std::filesystem::path& file) {
    // Stored before the hook runs, so the hook can already read it.
    lastRequest() = file;
    platform::Log::info("Replay: watching " + file.string());
    if (hook())
        hook()(file);
    else
        platform::Log::warning("Replay: this game has no window to play " + file.string() +
                               " in; loghaul --headless --replay FILE plays it here");
}

}  // namespace loghaul::content
