#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace platform {

class Component;
using RoutineId = uint64_t;

// Runs the timed routines of all components. Stopping a routine while it runs (a routine that
// stops itself or all of its component's routines) takes effect at its next wait.
class RoutineScheduler {
  public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();

    // A delayed call (isCall) survives stopAll of routines; it stops with the object's deactivation.
    RoutineId start(Component* owner, Routine routine, std::string name = {}, bool isCall = false);
    void stop(RoutineId id);
    void stopAll(const Component* owner, bool includeCalls);
    void stopCalls(const Component* owner);
    void stopNamed(const Component* owner, const std::string& name);
    bool isRunning(RoutineId id) const;
    bool hasNamed(const Component* owner, const std::string& name) const;
    size_t count() const;

    void resumeAfterFixedStep();
    void resumeFrame();

  private:
    struct Entry {
        RoutineId id;
        Component* owner;
        std::string name;
        Routine routine;
        uint64_t pass = 0;  // the resume pass in which it last waited
        bool isCall = false;
        bool stopped = false;
        bool running = false;
    };
    void step(Entry& e);
    void arm(Entry& e);
    void sweep();
    static bool doomed(const Entry& e);

    const Time& time_;
    std::vector<std::unique_ptr<Entry>> entries_;
    RoutineId nextId_ = 1;
    uint64_t pass_ = 1;
    int depth_ = 0;
};

}  // namespace platform
