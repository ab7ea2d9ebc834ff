#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Object.h"

namespace platform {
class GameObject;
}

namespace loghaul::content {

class CraneArm;
class Driver;
class GameProbe;
class RoadRoute;

// Loads logs onto the truck's bed with the crane, as a player does it: drives up beside a log and
// stops with the crane's pillar abeam of it, opens the crane screen (CraneButton; the truck is held
// still while it is shown), swings out, turns the grapple across the log, lowers it, closes the
// grapple, lifts, swings back over the bed, turns the log lengthwise, lowers it and lets go; then on
// to the next log, and back to the driving screen (CloseCraneControls) when done.
class CraneOperator {
  public:
    enum class Status { Working, Done, Failed };

    CraneOperator(GameProbe& probe, Driver& driver, const RoadRoute& roads, std::ostream& out);
    ~CraneOperator();

    // Starts loading `logs` more logs.
    void start(int logs);
    Status update(float dt);
    std::string activity() const;
    const std::string& failure() const { return failure_; }
    // The logs put on the bed (a delivered or destroyed one reads null).
    const std::vector<platform::Ref<platform::GameObject>>& loaded() const { return loaded_; }
    int loadedCount() const;

  private:
    struct Task {
        std::string what;
        std::function<bool(float)> step;  // true when done
        float timeout;
        float elapsed = 0;
    };
    void add(std::string what, float timeout, std::function<bool(float)> step);
    void planNext();
    // Where along its length (from the middle) the grapple can take `log` with the pillar at
    // `pillar`; false when the crane reaches no part of it from there.
    bool gripAlong(const platform::GameObject& log, const glm::vec3& pillar, float& along) const;
    // Whether edging `by` metres straight on (or back) keeps the truck off every one of `logs`.
    bool clearToEdge(float by, const std::vector<platform::GameObject*>& logs) const;
    void leaveCrane();
    // Straight on (or back, `by` < 0) this many metres, steering straight.
    void planNudge(float by);
    bool edge(float left, bool reverse);
    // Drives to the log of `logs` that is best parked at (see makeParkPlan).
    void planPark(const std::vector<platform::GameObject*>& logs);
    platform::GameObject& makeParkPlan(const std::vector<platform::GameObject*>& logs);
    void planPick(platform::GameObject& log, float along);
    bool onBed(const platform::GameObject& log) const;
    bool inCraneMode() const;
    std::vector<platform::GameObject*> freeLogs() const;
    int failures(const platform::GameObject& log) const;
    // Where the grapple goes to put the log it holds (its middle `heldOffset` from the grapple) on
    // the bed's spot `index`.
    glm::vec3 bedSpot(int index, const glm::vec3& heldOffset) const;

    GameProbe& probe_;
    Driver& driver_;
    const RoadRoute& roads_;
    std::ostream& out_;
    std::unique_ptr<CraneArm> arm_;
    std::deque<Task> tasks_;
    std::vector<platform::Ref<platform::GameObject>> loaded_;
    platform::Ref<platform::GameObject> current_;
    // Logs whose loading failed, and how often.
    std::vector<std::pair<platform::Ref<platform::GameObject>, int>> failed_;
    int wanted_ = 0;
    int attempts_ = 0;
    bool done_ = false;
    bool replan_ = false;  // a step asks to start the current log again
    bool trace_ = false;   // LOGHAUL_AUTOPILOT_TRACE set: the crane's steps twice a second
    std::string failure_;
};

}  // namespace loghaul::content
