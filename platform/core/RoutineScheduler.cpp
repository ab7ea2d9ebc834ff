/*
 * Drives component coroutines from their first step to their removal. A started routine runs to
 * its first wait, which is turned into a wake-up time if it is a timed one; the two resume passes
 * then step the routines whose wait is over. Stopping sets a flag, and the entry is freed only
 * when no routine code is on the stack, since a coroutine must be suspended when it is destroyed.
 * Wait state lives in the root routine's promise, so a chain of nested routines is scheduled as
 * one entry.
 */
#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <typeinfo>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/TypeName.h"

namespace platform {
namespace {
// Frame times add up in floating point; a wait of 0.7 s ends on the frame that reads 0.7 s.
constexpr double kTimeSlack = 1e-6;
}  // namespace

// A routine of a component on its way out waits, unresumed, for the end of the frame to stop it.
bool RoutineScheduler::doomed(const Entry& e) {
    return e.owner && e.owner->destroyPending();
}

RoutineScheduler::~RoutineScheduler() = default;

RoutineId RoutineScheduler::start(Component* owner, Routine routine, std::string name, bool isCall) {
    // An empty or finished routine gets no entry. Ids begin at 1, so 0 stands for no routine.
    if (routine.done()) return 0;
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->owner = owner;
    e->name = std::move(name);
    e->isCall = isCall;
    e->routine = std::move(routine);
    auto& p = e->routine.handle().promise();
    // Makes this routine the head of its chain: nested routines copy root from their parent and
    // write leaf here, which is how step finds the innermost one.
    p.root = &p;
    p.leaf = e->routine.handle();
    Entry& ref = *e;
    entries_.push_back(std::move(e));
    // Listed before its first run, so code inside the routine can already find or stop it. ref
    // stays valid when entries_ grows, because the entry itself is on the heap.
    step(ref);
    return ref.id;
}

void RoutineScheduler::arm(Entry& e) {
    auto& p = e.routine.handle().promise();
    // Turns a duration into a point in time: a wait of 0.7 begun at time 10 becomes 10.7. The
    // other kinds need no time.
    if (p.wait == WaitKind::Seconds)
        p.waitValue += time_.time;
    else if (p.wait == WaitKind::RealSeconds)
        p.waitValue += time_.realtimeSinceStartup;
    e.pass = pass_;
}

void RoutineScheduler::step(Entry& e) {
    auto& p = e.routine.handle().promise();
    p.wait = WaitKind::None;
    e.running = true;
    // A count rather than a flag, because a routine may start another, whose step then runs inside
    // this one.
    ++depth_;
    // When the innermost routine ends, its final awaiter passes control to its parent within this
    // same call.
    p.leaf.resume();
    --depth_;
    e.running = false;
    // An exception in a nested routine is rethrown in its parent, so it is logged here only if the
    // root lets it escape.
    if (e.routine.handle().done()) {
        e.stopped = true;
        if (auto err = p.error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& ex) {
                Log::error("Routine of " + (e.owner ? typeName(typeid(*e.owner)) : std::string("?")) +
                           " failed: " + ex.what());
            } catch (...) {
                Log::error("Routine failed with an unknown exception");
            }
        }
        return;
    }
    arm(e);
}

void RoutineScheduler::stop(RoutineId id) {
    for (auto& e : entries_)
        if (e->id == id) e->stopped = true;
    sweep();
}

void RoutineScheduler::stopAll(const Component* owner, bool includeCalls) {
    for (auto& e : entries_)
        if (e->owner == owner && (includeCalls || !e->isCall)) e->stopped = true;
    sweep();
}

void RoutineScheduler::stopCalls(const Component* owner) {
    for (auto& e : entries_)
        if (e->owner == owner && e->isCall) e->stopped = true;
    sweep();
}

void RoutineScheduler::stopNamed(const Component* owner, const std::string& name) {
    for (auto& e : entries_)
        if (e->owner == owner && e->name == name) e->stopped = true;
    sweep();
}

bool RoutineScheduler::isRunning(RoutineId id) const {
    for (auto& e : entries_)
        if (e->id == id) return !e->stopped;
    return false;
}

bool RoutineScheduler::hasNamed(const Component* owner, const std::string& name) const {
    for (auto& e : entries_)
        if (e->owner == owner && e->name == name && !e->stopped) return true;
    return false;
}

size_t RoutineScheduler::count() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->stopped; }));
}

// Frees stopped routines, but never one whose code is on the stack.
void RoutineScheduler::sweep() {
    // Erasing now would shift the indices of a resume loop further up the stack. The flagged
    // entries wait for a later sweep.
    if (depth_ > 0) return;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->stopped && !e->running; });
}

void RoutineScheduler::resumeAfterFixedStep() {
    const uint64_t pass = ++pass_;
    // Routines started during the pass are appended beyond n and wait for a later one.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.stopped || e.pass >= pass || doomed(e)) continue;
        if (e.routine.handle().promise().wait == WaitKind::FixedStep) step(e);
    }
    sweep();
}

void RoutineScheduler::resumeFrame() {
    const uint64_t pass = ++pass_;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.stopped || e.pass >= pass || doomed(e)) continue;
        auto& p = e.routine.handle().promise();
        bool ready = false;
        switch (p.wait) {
            case WaitKind::Seconds:
                // With the slack, a wake-up time of 10.7 is met by a clock that reads 10.6999995.
                ready = time_.time + kTimeSlack >= p.waitValue;
                break;
            case WaitKind::RealSeconds:
                ready = time_.realtimeSinceStartup + kTimeSlack >= p.waitValue;
                break;
            case WaitKind::Frame:
                ready = true;
                break;
            case WaitKind::Until:
                // An empty predicate counts as met.
                ready = !p.until || p.until();
                break;
            case WaitKind::FixedStep:
            case WaitKind::None:
                break;
        }
        if (ready) step(e);
    }
    sweep();
}

}  // namespace platform
