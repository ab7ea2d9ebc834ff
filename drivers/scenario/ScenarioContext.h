#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>

#include <glm/vec2.hpp>

#include "drivers/scenario/GameProbe.h"

namespace platform {
class Engine;
}

namespace loghaul::content {

// What one check found: whether it held, what was expected and what was there.
struct ScenarioOutcome {
    bool ok = false;
    std::string expected;
    std::string found;
};

// The running scenario: the game it drives, the counts of checks, and what the commands keep
// between lines (the fingers held on widgets).
class ScenarioContext {
  public:
    // The fixed frame step the game runs at.
    static constexpr double kFrame = 1.0 / 60.0;

    ScenarioContext(platform::Engine& engine, std::ostream& out, std::string file)
        : probe(engine), out(out), file_(std::move(file)) {}

    GameProbe probe;
    std::ostream& out;
    int passed = 0;
    int failed = 0;
    bool quit = false;
    int line = 0;  // the line being run
    // Fingers held down on widgets by name (hold / release).
    std::map<std::string, int> heldFingers;
    // Pointers down by finger (0 the mouse), where they are (pointer down / move / up).
    std::map<int, glm::vec2> pointers;

    platform::Engine& engine() const { return probe.engine(); }
    void frames(long n);
    // Frames until `seconds` of frame time have passed.
    void seconds(double seconds);

    // Counts a check; a failed one prints "FILE:LINE: expected ..., found ...".
    void record(const ScenarioOutcome& outcome);
    // A step that could not be done counts and prints as a failed check.
    void fail(const std::string& expected, const std::string& found) { record({false, expected, found}); }
    std::string where() const { return file_ + ":" + std::to_string(line); }

  private:
    std::string file_;
};

using ScenarioStep = std::function<void(ScenarioContext&)>;
using ScenarioCondition = std::function<ScenarioOutcome(ScenarioContext&)>;

}  // namespace loghaul::content
