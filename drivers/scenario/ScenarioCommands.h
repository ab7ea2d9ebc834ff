#pragma once

#include "drivers/scenario/ScenarioContext.h"
#include "drivers/scenario/ScenarioScript.h"

namespace loghaul::content {

// Which scenes a scenario runs on: the game's, or the legacy level flow's (`--legacy`), where only
// what works on any scene can run (widgets, keys, stored settings, files, the time scale).
enum class ScenarioFlow { Game, Legacy };

// Turns one line of a scenario into the step that runs it; throws ScenarioSyntaxError with what
// is wrong. `afterQuit`: the game has shut down by then, so only the data folder can be checked.
class ScenarioCommands {
  public:
    static ScenarioStep compile(const ScenarioLine& line, bool afterQuit,
                                ScenarioFlow flow = ScenarioFlow::Game);
    // Whether the line is `quit`.
    static bool isQuit(const ScenarioLine& line) { return !line.words.empty() && line.words[0] == "quit"; }
};

}  // namespace loghaul::content
