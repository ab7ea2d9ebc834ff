#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/RoutineScheduler.h"

namespace platform {

class GameObject;
class Transform;
class Engine;
class Scene;
class Collider;
struct Collision;

// A behaviour attached to a scene object. The engine calls the hooks below in this order:
//   onAwake       once, when the component first exists on an active object
//   onEnable      each time it becomes active and enabled
//   onStart       once, at the start of the first frame in which it is active and enabled
//   onFixedStep   every physics step, before the physics world steps
//   onTrigger*/onCollision*   after each physics step, for the contacts of that step
//   onFrame       every frame
//   (timed routines resume here)
//   onLateFrame   every frame, after the routines
//   onDisable     when it stops being active and enabled (its routines are stopped too)
//   onDestroy     when it or its object is destroyed, at the end of the frame
//   onQuit        when the application quits, before everything is destroyed
// Once destroy is called on it or its object, neither onStart nor any hook from onFixedStep to
// onLateFrame reaches it, nor do its routines resume: only onDisable and onDestroy are to come.
class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    // Whether its class has its own of the hook (ComponentHook); true when it was not added as
    // its own class.
    bool hasHook(std::uint8_t hook) const { return (hooks_ & hook) != 0; }
    // Destroy was called on it or its object; it goes at the end of the frame.
    bool destroyPending() const { return destroyPending_; }

    template <class T>
    T* getComponent() const;

    // Timed routines, owned by this component.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Delayed calls by operation name: bind a name once, then invoke it after a delay (scaled s).
    void bindCall(const std::string& name, std::function<void()> fn);
    void invoke(const std::string& name, double delaySeconds);
    void invokeRepeating(const std::string& name, double delaySeconds, double intervalSeconds);
    bool isInvoking(const std::string& name) const;
    void cancelInvoke(const std::string& name);
    void cancelAllInvokes();

    // Lifecycle hooks; see the class comment for the order.
    virtual void onAwake() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onFixedStep() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onQuit() {}

  private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;

    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // onEnable was called and onDisable not yet
    bool destroyPending_ = false;
    bool destroyed_ = false;
    std::uint8_t hooks_ = 0xff;  // ComponentHook bits: the per-frame hooks its class overrides
    std::map<std::string, std::function<void()>> calls_;
};

}  // namespace platform

#include "platform/core/GameObject.h"

template <class T>
T* platform::Component::getComponent() const {
    return object_->getComponent<T>();
}
