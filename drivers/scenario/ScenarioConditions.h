#pragma once

#include <functional>
#include <string>

#include "drivers/scenario/ScenarioContext.h"
#include "drivers/scenario/ScenarioWords.h"

namespace loghaul::content {

// The things a scenario reads from the game (the subjects of `expect`, `until` and `print`) and the
// tests on them. Each compiles from words at load time, so a mistake shows before the game boots.
class ScenarioConditions {
  public:
    // The current value of a subject as text (for `print`).
    using Reader = std::function<std::string(ScenarioContext&)>;

    // "SUBJECT ARGS... TEST": the whole rest of the line.
    static ScenarioCondition compile(ScenarioWords& words);
    // "SUBJECT ARGS...": the whole rest of the line.
    static Reader compileReader(ScenarioWords& words);
};

}  // namespace loghaul::content
