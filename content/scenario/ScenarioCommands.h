#pragma once

#include "content/scenario/ScenarioContext.h"
#include "content/scenario/ScenarioScript.h"

namespace loghaul::content {

// Turns one line of a scenario into the step that runs it; throws ScenarioSyntaxError with what
// is wrong. `afterQuit`: the game has shut down by then, so only the data folder can be checked.
class ScenarioCommands {
  public:
    static ScenarioStep compile(const ScenarioLine& line, bool afterQuit);
    // Whether the line is `quit`.
    static bool isQuit(const ScenarioLine& line) { return !line.words.empty() && line.words[0] == "quit"; }
};

}  // namespace loghaul::content
