#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "drivers/scenario/ScenarioCommands.h"
#include "drivers/scenario/ScenarioContext.h"
#include "drivers/scenario/ScenarioScript.h"

namespace platform {
class Engine;
}

namespace loghaul::content {

// Runs a scenario file on the booted game, headless at the fixed frame step: each line is a command
// (frames, presses, driving, the crane, set and read values, teleport, quit) or a check (`expect`,
// `until`). Prints one line per failed check and closes with "N passed, N failed". The commands are
// in docs/scenarios.md.
class ScenarioRunner {
  public:
    // What run() returns: every check passed, some failed, or the file has mistakes.
    static constexpr int kAllPassed = 0;
    static constexpr int kSomeFailed = 1;
    static constexpr int kBadScript = 2;

    // Compiles every line; mistakes are listed by errors() ("FILE:LINE: ...") before anything runs.
    explicit ScenarioRunner(const ScenarioScript& script, ScenarioFlow flow = ScenarioFlow::Game);

    const std::vector<std::string>& errors() const { return errors_; }

    // Runs the lines on `engine` (the game scene loaded), then prints the totals.
    int run(platform::Engine& engine, std::ostream& out);
    int passed() const { return passed_; }
    int failed() const { return failed_; }

  private:
    struct Step {
        int line;
        ScenarioStep run;
    };
    std::string file_;
    std::vector<Step> steps_;
    std::vector<std::string> errors_;
    int passed_ = 0;
    int failed_ = 0;
};

}  // namespace loghaul::content
