/*
 * Keeps the lifecycle of components in step with the active state of their object. A new component
 * goes through attach, a change of state through refreshActive, which passes it on down the tree.
 * Both set awoken_ and live_ before calling the matching hook, so a hook that changes the state
 * again can't run it twice.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace platform {

GameObject::GameObject(Scene& scene, std::string n) : name(std::move(n)), scene_(&scene), transform_(*this) {}

GameObject::~GameObject() = default;

Engine& GameObject::engine() const {
    return scene_->engine();
}

bool GameObject::isGone(const Component& c) {
    return c.destroyed_;
}

void GameObject::attach(std::unique_ptr<Component> c, std::uint8_t hooks) {
    Component& ref = *c;
    ref.object_ = this;
    ref.hooks_ = hooks;
    ref.destroyPending_ = destroyPending_;
    components_.push_back(std::move(c));
    scene_->registerComponent(ref);
    if (!activeInHierarchy_ || destroyPending_) return;
    ref.awoken_ = true;
    ref.onAwake();
    // onAwake may have disabled or destroyed the component or switched the object off, so all this
    // is read afresh. If live_ is already set, a nested refreshActive has enabled it.
    if (ref.enabled_ && activeInHierarchy_ && !ref.live_ && !ref.destroyed_) {
        ref.live_ = true;
        ref.onEnable();
        scene_->queueStart(ref);
    }
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    const Transform* p = transform_.parent();
    refreshActive(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::refreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Callbacks may add components; visit only those present now.
    const size_t n = components_.size();
    // Indexes stay valid when a callback adds a component and the vector reallocates. If a
    // callback flips the object back, its own nested refresh has done the work and this pass
    // stops.
    for (size_t i = 0; i < n && activeInHierarchy_ == now; ++i) {
        Component& c = *components_[i];
        if (c.destroyed_) continue;
        if (now) {
            if (!c.awoken_) {
                c.awoken_ = true;
                c.onAwake();
            }
            if (c.enabled_ && !c.live_ && activeInHierarchy_) {
                c.live_ = true;
                c.onEnable();
                if (!c.started_) scene_->queueStart(c);
            }
        } else {
            engine().routines().stopAll(&c, true);
            if (c.live_) {
                c.live_ = false;
                c.onDisable();
            }
        }
    }
    // A copy, since callbacks may reparent children. They get the current flag rather than now,
    // which a callback may have outdated.
    const auto kids = transform_.children();
    for (Transform* ch : kids) ch->gameObject().refreshActive(activeInHierarchy_);
}

GameObject* GameObject::findChild(std::string_view nameOrPath) const {
    Transform* t = transform_.find(nameOrPath);
    return t ? &t->gameObject() : nullptr;
}

}  // namespace platform
