#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// The game's command line.
struct Options {
    bool headless = false;
    std::string screenshot;  // write a PNG of a frame and exit
    std::string dataDir;     // overrides the data folder
    std::optional<unsigned> seed;
    std::string scenario;  // run a scenario file headless
    bool autopilot = false;
    std::string record;            // autopilot: the scenario file its play is written to
    bool recordByPointer = false;  // that play through the pointer, not the keys
    std::optional<int> level;      // autopilot: career level (1-based)
    bool freeride = false;
    bool legacy = false;
    std::string replay;         // play a recorded run back
    std::optional<int> frames;  // headless: stop after this many frames
    int width = 1280, height = 720;
    bool sizeGiven = false;  // --size: the stored window size waits for another run
    bool fullscreen = false;
    bool help = false;
    bool version = false;
};

// Throws std::invalid_argument with a message fit for the user on a bad command line.
Options parseOptions(const std::vector<std::string>& args);
// Every option, one line each.
std::string usage();

}  // namespace app
