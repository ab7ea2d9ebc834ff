/*
 * Advances the game in fixed steps, dropping the remaining frames once the engine is asked to
 * quit, and counts checks, printing the failed ones.
 */
#include "drivers/scenario/ScenarioContext.h"

#include "platform/core/Engine.h"

namespace loghaul::content {

void ScenarioContext::frames(long n) {
    for (long k = 0; k < n && !engine().quitRequested(); ++k) engine().runFrame(kFrame);
}

// For example, 0.02 seconds is 1.2 frames, so one runs.
void ScenarioContext::seconds(double s) {
    // Whole frames, rounded: "wait 1" is exactly 60 frames.
    frames(static_cast<long>(s / kFrame + 0.5));
}

void ScenarioContext::record(const ScenarioOutcome& o) {
    if (o.ok) {
        ++passed;
        return;
    }
    ++failed;
    out << where() << ": expected " << o.expected << ", found " << o.found << "\n";
}

}  // namespace loghaul::content
