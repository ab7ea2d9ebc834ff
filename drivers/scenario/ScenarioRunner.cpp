/*
 * Turns a parsed script into a list of compiled steps and runs them in file order against one
 * shared ScenarioContext. The constructor gathers mistakes from every line instead of stopping at
 * the first, and run() refuses to start while there are any. Failures during the run are recorded
 * in the context, whose counts decide the return code.
 */
#include "drivers/scenario/ScenarioRunner.h"

#include <exception>

#include "drivers/scenario/ScenarioCommands.h"
#include "drivers/scenario/ScenarioWords.h"
#include "platform/core/Engine.h"

namespace loghaul::content {

ScenarioRunner::ScenarioRunner(const ScenarioScript& script, ScenarioFlow flow)
    : file_(script.file), errors_(script.errors) {
    bool afterQuit = false;
    for (const ScenarioLine& line : script.lines) {
        if (!line.error.empty()) {
            errors_.push_back(script.where(line.number) + ": " + line.error);
            continue;
        }
        try {
            steps_.push_back({line.number, ScenarioCommands::compile(line, afterQuit, flow)});
        } catch (const ScenarioSyntaxError& e) {
            errors_.push_back(script.where(line.number) + ": " + e.what());
        }
        // Set only after the line is compiled, so the quit line itself still compiles with false
        // and the lines below it with true.
        if (ScenarioCommands::isQuit(line)) afterQuit = true;
    }
}

int ScenarioRunner::run(platform::Engine& engine, std::ostream& out) {
    if (!errors_.empty()) {
        for (const std::string& e : errors_) out << e << "\n";
        return kBadScript;
    }
    ScenarioContext c(engine, out, file_);
    for (const Step& step : steps_) {
        c.line = step.line;
        // A game that asks to quit while the context's quit flag is unset ends the run with one
        // failure; the remaining steps are neither run nor counted.
        if (engine.quitRequested() && !c.quit) {
            c.fail("the game to keep running", "it asked to quit");
            break;
        }
        try {
            step.run(c);
        } catch (const std::exception& e) {
            // The game lacks what the line needs: a failed step, and the scenario goes on.
            c.fail("the line to run", std::string("an error: ") + e.what());
        }
    }
    passed_ = c.passed;
    failed_ = c.failed;
    out << passed_ << " passed, " << failed_ << " failed\n";
    return failed_ > 0 ? kSomeFailed : kAllPassed;
}

}  // namespace loghaul::content
