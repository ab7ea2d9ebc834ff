/*
 * Gives components access to their scene and engine, an enabled switch, routines and named delayed
 * calls. Routines and delayed calls both go to the engine's routine service with this component as
 * owner, and the stop and query methods look them up there. A name must be bound with bindCall()
 * before it can be invoked. Starting either needs an active object, but not an enabled component.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeName.h"

namespace platform {

Component::~Component() = default;

Transform& Component::transform() const {
    return object_->transform();
}
Scene& Component::scene() const {
    return object_->scene();
}
Engine& Component::engine() const {
    return object_->scene().engine();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    // Stored even while the object is inactive; in that case no callback runs here.
    enabled_ = on;
    if (!object_ || !object_->activeInHierarchy() || destroyed_) return;
    // Disabling a component alone keeps its routines running; deactivating its object stops them.
    if (on && !live_) {
        // Set before the callback, so that a setEnabled(false) made inside onEnable() sees the
        // component as live and runs onDisable().
        live_ = true;
        onEnable();
        if (!started_) scene().queueStart(*this);
    } else if (!on && live_) {
        live_ = false;
        onDisable();
    }
}

RoutineId Component::startRoutine(Routine routine) {
    if (!object_ || !object_->activeInHierarchy() || destroyed_) {
        Log::error("Routine not started: '" + (object_ ? object_->name : std::string("?")) +
                   "' is inactive (" + typeName(typeid(*this)) + ")");
        return 0;
    }
    return engine().routines().start(this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) {
    // Zero is what startRoutine() returns when it refuses, so its result can be passed here
    // unchecked.
    if (id) engine().routines().stop(id);
}

void Component::stopAllRoutines() {
    engine().routines().stopAll(this, false);
}

void Component::bindCall(const std::string& name, std::function<void()> fn) {
    // Rebinding a name affects later invokes only; a call already started runs its own copy of the
    // function.
    calls_[name] = std::move(fn);
}

namespace {
// Parameters are taken by value because the coroutine outlives its caller and must own them. Delay
// 2 with interval 0.5 calls at about 2, 2.5 and 3 seconds until stopped; interval 0 calls once.
Routine delayedCall(std::function<void()> fn, double delay, double interval) {
    co_await wait::seconds(delay);
    fn();
    while (interval > 0) {
        co_await wait::seconds(interval);
        fn();
    }
}
}  // namespace

void Component::invoke(const std::string& name, double delaySeconds) {
    invokeRepeating(name, delaySeconds, 0);
}

void Component::invokeRepeating(const std::string& name, double delaySeconds, double intervalSeconds) {
    auto it = calls_.find(name);
    if (it == calls_.end()) {
        Log::error("Trying to invoke method " + typeName(typeid(*this)) + "." + name +
                   " couldn't be called.");
        return;
    }
    if (!object_ || !object_->activeInHierarchy() || destroyed_) {
        Log::error("Delayed call " + name + " not started: '" + (object_ ? object_->name : "?") +
                   "' is inactive");
        return;
    }
    // Started under its name, which is what isInvoking() and cancelInvoke() search for.
    engine().routines().start(this, delayedCall(it->second, delaySeconds, intervalSeconds), name, true);
}

bool Component::isInvoking(const std::string& name) const {
    return engine().routines().hasNamed(this, name);
}
void Component::cancelInvoke(const std::string& name) {
    engine().routines().stopNamed(this, name);
}
void Component::cancelAllInvokes() {
    engine().routines().stopCalls(this);
}

}  // namespace platform
