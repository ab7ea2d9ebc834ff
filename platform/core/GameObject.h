#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Tag.h"
#include "platform/core/Transform.h"

namespace platform {

class Component;
class Collider;
struct Collision;
class Scene;
class Engine;

// The per-frame hooks a component class overrides; the frame loop calls each hook only on the
// components whose class has its own.
// ContactHook stands for the six trigger and collision hooks together: contact reports skip an
// object none of whose components has one.
enum ComponentHook : std::uint8_t {
    FixedStepHook = 1,
    FrameHook = 2,
    LateFrameHook = 4,
    ContactHook = 8,
    AllHooks = 15
};

namespace detail {
// `&T::hook` names Component's own hook unless T or a base between overrides it; an override T
// keeps private cannot be named here, and counts as one.
template <class T>
concept InheritsFixedStep = requires {
    &T::onFixedStep;
}
&&std::is_same_v<decltype(&T::onFixedStep), void (Component::*)()>;
template <class T>
concept InheritsFrame = requires {
    &T::onFrame;
}
&&std::is_same_v<decltype(&T::onFrame), void (Component::*)()>;
template <class T>
concept InheritsLateFrame = requires {
    &T::onLateFrame;
}
&&std::is_same_v<decltype(&T::onLateFrame), void (Component::*)()>;
template <class T>
concept InheritsContacts = requires {
    &T::onTriggerEnter;
    &T::onTriggerStay;
    &T::onTriggerExit;
    &T::onCollisionEnter;
    &T::onCollisionStay;
    &T::onCollisionExit;
}
&&std::is_same_v<decltype(&T::onTriggerEnter), void (Component::*)(Collider&)>&&
    std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(Collider&)>&&
        std::is_same_v<decltype(&T::onTriggerExit), void (Component::*)(Collider&)>&&
            std::is_same_v<decltype(&T::onCollisionEnter), void (Component::*)(const Collision&)>&&
                std::is_same_v<decltype(&T::onCollisionStay), void (Component::*)(const Collision&)>&&
                    std::is_same_v<decltype(&T::onCollisionExit), void (Component::*)(const Collision&)>;
}  // namespace detail

template <class T>
constexpr std::uint8_t hooksOf() {
    return (detail::InheritsFixedStep<T> ? 0 : FixedStepHook) | (detail::InheritsFrame<T> ? 0 : FrameHook) |
           (detail::InheritsLateFrame<T> ? 0 : LateFrameHook) |
           (detail::InheritsContacts<T> ? 0 : ContactHook);
}

// A scene object: a name, a tag, a layer, an active flag, a transform and owned components.
// Created, found and destroyed through its Scene.
class GameObject : public Object {
  public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    std::string name;
    Tag tag{*this};
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    Engine& engine() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    bool destroyPending() const { return destroyPending_; }
    bool compareTag(std::string_view t) const { return tag == t; }

    template <class T, class... A>
    T& addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        attach(std::move(c), hooksOf<T>());
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(*c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(*c)) out.push_back(t);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy_)
            if (T* t = getComponent<T>()) return t;
        for (Transform* ch : transform_.children())
            if (T* t = ch->gameObject().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject().getComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // A direct child (or path "a/b") by name, active or not.
    GameObject* findChild(std::string_view nameOrPath) const;

  private:
    friend class Scene;
    void attach(std::unique_ptr<Component> c, std::uint8_t hooks);
    static bool isGone(const Component& c);
    void refreshActive(bool parentActive);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (includeInactive || activeInHierarchy_)
            for (T* t : getComponents<T>()) out.push_back(t);
        for (Transform* ch : transform_.children())
            ch->gameObject().collectInChildren<T>(out, includeInactive);
    }

    Scene* scene_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool persistent_ = false;
    std::uint64_t serial_ = 0;  // creation order in the scene
};

}  // namespace platform
