#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "drivers/autopilot/Driver.h"
#include "drivers/autopilot/MenuPilot.h"
#include "drivers/scenario/GameProbe.h"

namespace platform {
class Engine;
class GameObject;
}  // namespace platform

namespace loghaul::content {

class CraneOperator;
class LoadingPlan;
class PlayerHands;
class RoadRoute;

struct AutopilotOptions {
    int level = 1;  // career level, 1-based
    bool freeride = false;
    // Game seconds of play after which the autopilot gives up (a level without a time limit).
    double maxSeconds = 1500;
    // Game seconds between progress lines.
    double progressEvery = 5;
    // Logs to deliver in freeride.
    int freerideLogs = 2;
};

// Plays the game by itself through the controls a player has: presses its way from the start menu
// into the level, drives the route through the checkpoints to the finish along the map's roads,
// keeps a load on the bed by slowing for bends, loads logs with the crane in log-loading levels, and
// in freeride loads logs and delivers them. Prints a progress line every few seconds and the
// outcome ("WIN level N in T s", "LOSE level N after T s: cause").
class Autopilot {
  public:
    Autopilot(platform::Engine& engine, AutopilotOptions options, std::ostream& out);
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    // Before each frame: this frame's presses and controls.
    void update(float dt);
    bool finished() const { return finished_; }
    bool won() const { return won_; }
    // 0 on a win (or the freeride deliveries made), 1 otherwise.
    int exitCode() const { return won_ ? 0 : 1; }
    double playSeconds() const { return playTime_; }

    // Plays through a player's keys or fingers instead of the controls struct and the widgets.
    void useHands(PlayerHands& hands);

    // Boots nothing: runs frames of `dt` on the engine (the game scene loaded) until the outcome;
    // with `hands`, plays through them.
    static int run(platform::Engine& engine, const AutopilotOptions& options, std::ostream& out,
                   double frameSeconds = 1.0 / 60.0, PlayerHands* hands = nullptr);

  private:
    enum class Phase { Menu, Route, Loading, Done };

    void finish(bool won, const std::string& line);
    void checkOutcome();
    void drive(float dt);
    void load(float dt);
    void deliver(float dt);
    void progress();
    std::string cause() const;
    std::string levelName() const;
    platform::GameObject* currentTarget() const;
    void planTo(const glm::vec3& goal, bool stopAtEnd);

    platform::Engine& engine_;
    AutopilotOptions options_;
    std::ostream& out_;
    GameProbe probe_;
    MenuPilot menu_;
    Driver driver_;
    std::unique_ptr<RoadRoute> roads_;
    std::unique_ptr<CraneOperator> crane_;
    Phase phase_ = Phase::Menu;
    bool finished_ = false;
    bool won_ = false;
    double menuTime_ = 0;
    double playTime_ = 0;
    double nextProgress_ = 0;
    platform::GameObject* plannedFor_ = nullptr;
    int replans_ = 0;
    int stuckRun_ = 0;  // times stuck in a row near stuckAt_
    glm::vec3 stuckAt_{0};
    int deliveredLogs_ = 0;
    bool carrying_ = false;
};

}  // namespace loghaul::content
