#pragma once

#include "platform/core/Component.h"

namespace platform {
class GameObject;
}

namespace loghaul::content {

class GameProbe;

// Logs a scenario puts into the game, made from the game's own log template: on the load bed (at
// the first free place of the career load's layout, lengthwise) or crosswise between the
// grapple's jaws.
class ScenarioLogs {
  public:
    // The log, or null when the bed has no free place left.
    static platform::GameObject* onBed(const GameProbe& probe);
    static platform::GameObject& atGrapple(const GameProbe& probe);
};

// A log put between the jaws floats there, still, until they close on it (or kSeconds at most, when
// it falls), so that a scenario can work the grapple slider first.
class FloatUntilGripped : public platform::Component {
  public:
    static constexpr double kSeconds = 5;
    void onFixedStep() override;

  private:
    double waited_ = 0;
};

}  // namespace loghaul::content
