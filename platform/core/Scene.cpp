/*
 * Owns the scene's objects, calls their components' hooks and takes both down again. Components
 * are registered in creation order, in one general list and in a list for each frame hook they
 * use, and a queued start has to run before the frame hooks reach a component. Destruction has two
 * stages: a destroy call marks and queues, then the flush runs the last hooks, takes the raw
 * pointers out of the lists and frees the memory. The tag lists and the per-type caches are
 * indexes over the same objects and must follow each change.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <unordered_set>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TypeName.h"

namespace platform {
namespace {

// An exception in one component's hook is logged and does not stop the frame.
template <class F>
void guarded(Component& c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::error(typeName(typeid(c)) + "." + hook + " on '" + c.gameObject().name + "': " + e.what());
    }
}

}  // namespace

Scene::~Scene() {
    // Persistent objects go too. This runs in the destructor's body, so the last hooks still find
    // the scene's members alive.
    clear(false);
}

GameObject& Scene::create(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& o = *objects_.back();
    // Serials only grow, which lets retag put an object back in creation order.
    o.serial_ = created_++;
    if (parent) {
        o.transform().setParent(parent, false);
        // A child made under a doomed parent is marked but not queued itself; it goes when the
        // flush collects the parent's tree.
        o.activeInHierarchy_ = parent->gameObject().activeInHierarchy();
        o.persistent_ = parent->gameObject().persistent_;
        o.destroyPending_ = parent->gameObject().destroyPending_;
    }
    return o;
}

GameObject& Scene::instantiate(const Prefab& prefab, Transform* parent) {
    if (!prefab) throw MissingObjectError("instantiate: the template '" + prefab.name + "' is not set");
    return prefab.build(*this, parent);
}

GameObject& Scene::instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
    GameObject& o = instantiate(prefab, parent);
    o.transform().setPositionAndRotation(position, rotation);
    return o;
}

void Scene::registerComponent(Component& c) {
    components_.push_back(&c);
    // Makes each cached type list stale, as the newcomer may belong in it.
    ++membership_;
    if (c.hooks_ & FixedStepHook) fixedStepList_.push_back(&c);
    if (c.hooks_ & FrameHook) frameList_.push_back(&c);
    if (c.hooks_ & LateFrameHook) lateFrameList_.push_back(&c);
}

const Scene::TypedList& Scene::ofType(std::type_index type, Cast cast) const {
    // A new cache entry has count 0 while membership_ starts at 1, so the first lookup builds the
    // list. Lists also hold inactive and doomed components; the callers filter them with usable.
    TypedCache& cache = byType_[type];
    if (cache.membership != membership_) {
        cache.list.clear();
        for (Component* c : components_)
            if (void* t = cast(c)) cache.list.emplace_back(c, t);
        cache.membership = membership_;
    }
    return cache.list;
}

const std::vector<Component*>& Scene::hooked(ComponentHook hook) const {
    switch (hook) {
        case FixedStepHook:
            return fixedStepList_;
        case FrameHook:
            return frameList_;
        case LateFrameHook:
            return lateFrameList_;
        default:
            return components_;
    }
}

bool Scene::usable(const Component& c, bool includeInactive) const {
    if (c.destroyed_ || c.destroyPending_) return false;
    return includeInactive || c.isActiveAndEnabled();
}

void Scene::destroy(GameObject& object) {
    // An object marked through its ancestor needs no queue entry, since the ancestor's tree takes
    // it along.
    if (object.destroyPending_) return;
    std::vector<GameObject*> tree;
    collectTree(object, tree);
    for (GameObject* o : tree) {
        // Marking the whole tree now hides it from searches and frame hooks at once, though it
        // stays in memory until the flush.
        o->destroyPending_ = true;
        for (auto& c : o->components_) c->destroyPending_ = true;
    }
    destroyQueue_.push_back(&object);
}

void Scene::destroy(Component& component) {
    if (component.destroyPending_ || component.destroyed_) return;
    component.destroyPending_ = true;
    componentDestroyQueue_.push_back(&component);
}

void Scene::destroyNow(GameObject& object) {
    destroy(object);
    // Empties the whole queue, so whatever else was waiting for destruction goes now as well.
    flushDestroyed();
}

void Scene::keepAcrossLoads(GameObject& object) {
    std::vector<GameObject*> tree;
    // Starts at the root of the hierarchy because clear looks at roots only: a flag on a child
    // alone would not save it.
    collectTree(object.transform().root().gameObject(), tree);
    for (GameObject* o : tree) o->persistent_ = true;
}

void Scene::collectTree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (Transform* ch : o.transform().children()) collectTree(ch->gameObject(), out);
}

GameObject* Scene::find(std::string_view name, bool includeInactive) const {
    for (auto& o : objects_)
        if (o->name == name && (includeInactive || o->activeInHierarchy()) && !o->destroyPending_)
            return o.get();
    return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    // Objects with the default tag are in no tag list, so this search has to walk all objects.
    if (tag == Tag::kUntagged) {
        for (auto& o : objects_)
            if (o->tag == tag && o->activeInHierarchy() && !o->destroyPending_) return o.get();
        return nullptr;
    }
    const auto list = tagged_.find(tag);
    if (list == tagged_.end()) return nullptr;
    for (GameObject* o : list->second)
        if (o->activeInHierarchy() && !o->destroyPending_) return o;
    return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    if (tag == Tag::kUntagged) {
        for (auto& o : objects_)
            if (o->tag == tag && o->activeInHierarchy() && !o->destroyPending_) out.push_back(o.get());
        return out;
    }
    const auto list = tagged_.find(tag);
    if (list == tagged_.end()) return out;
    for (GameObject* o : list->second)
        if (o->activeInHierarchy() && !o->destroyPending_) out.push_back(o);
    return out;
}

void Scene::retag(GameObject& o, std::string_view oldTag) {
    // The object already carries its new tag here, so its old list can be found only through
    // oldTag.
    if (oldTag != Tag::kUntagged) unlistTag(o, oldTag);
    if (!o.tag.tagged()) return;
    auto list = tagged_.find(o.tag.str());
    if (list == tagged_.end()) list = tagged_.emplace(o.tag.str(), std::vector<GameObject*>{}).first;
    auto& v = list->second;
    // Inserting by serial keeps creation order even for late tagging: an object with serial 5
    // lands between those with 2 and 9.
    const auto at =
        std::upper_bound(v.begin(), v.end(), o.serial_,
                         [](std::uint64_t serial, const GameObject* p) { return serial < p->serial_; });
    v.insert(at, &o);
}

void Scene::unlistTag(GameObject& o, std::string_view tag) {
    const auto list = tagged_.find(tag);
    if (list == tagged_.end()) return;
    std::erase(list->second, &o);
    if (list->second.empty()) tagged_.erase(list);
}

void Scene::unlistDead(const std::unordered_set<GameObject*>& dead) {
    // Only the lists of the tags the dead carry: the trees' list is long.
    std::vector<std::string_view> tags;
    // The views point into the dead objects' own tags, not at the map's keys, so erasing a list
    // leaves them valid. The objects must still exist here.
    for (GameObject* o : dead)
        if (o->tag.tagged() && std::find(tags.begin(), tags.end(), o->tag.str()) == tags.end())
            tags.push_back(o->tag.str());
    for (std::string_view tag : tags) {
        const auto list = tagged_.find(tag);
        if (list == tagged_.end()) continue;
        std::erase_if(list->second, [&](GameObject* o) { return dead.count(o) > 0; });
        if (list->second.empty()) tagged_.erase(list);
    }
}

void Scene::queueStart(Component& c) {
    pendingStart_.push_back(&c);
    startsQueued_ = true;
}

void Scene::runPendingStarts() {
    if (!startsQueued_) return;
    // Cleared before the loop, so that a component queued by an onStart sets it again and is not
    // missed.
    startsQueued_ = false;
    // Starts may enable more components; those start in this pass too.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c || c->destroyPending_ || c->destroyed_ || c->started_ || !c->isActiveAndEnabled()) continue;
        // Set before the hook runs: an onStart that throws is not tried again, and a second entry
        // for the same component is skipped.
        c->started_ = true;
        pendingStart_[i] = nullptr;
        guarded(*c, "onStart", [&] { c->onStart(); });
    }
    // Components that are still inactive stay in the list for a later pass.
    std::erase_if(pendingStart_, [](Component* c) { return !c || c->destroyed_ || c->started_; });
}

template <class F>
void Scene::each(const std::vector<Component*>& list, F&& call) {
    // Components made during the pass wait for the next one.
    const size_t n = list.size();
    // Goes by index because a hook that creates components can make the list reallocate.
    for (size_t i = 0; i < n; ++i) {
        Component& c = *list[i];
        // Marked for destruction: called no more, though it goes only at the end of the frame.
        if (c.started_ && c.live_ && !c.destroyPending_ && c.enabled_) call(c);
    }
}

void Scene::callFixedStep() {
    each(fixedStepList_, [](Component& c) { guarded(c, "onFixedStep", [&] { c.onFixedStep(); }); });
}
void Scene::callFrame() {
    each(frameList_, [](Component& c) { guarded(c, "onFrame", [&] { c.onFrame(); }); });
}
void Scene::callLateFrame() {
    each(lateFrameList_, [](Component& c) { guarded(c, "onLateFrame", [&] { c.onLateFrame(); }); });
}

void Scene::callQuit() {
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component& c = *components_[i];
        // Does not look at enabled_, so a disabled component on an active object gets onQuit too.
        if (c.awoken_ && !c.destroyed_ && c.gameObject().activeInHierarchy())
            guarded(c, "onQuit", [&] { c.onQuit(); });
    }
}

void Scene::finishComponent(Component& c) {
    // A component can arrive twice, by its own queue entry and by its object's tree; its last
    // hooks must run once.
    if (c.destroyed_) return;
    c.destroyPending_ = true;  // also when it joined a doomed tree after the destroy call
    engine_.routines().stopAll(&c, true);
    // A component that is not live gets no onDisable, and one that never awoke gets no onDestroy.
    if (c.live_) {
        c.live_ = false;
        guarded(c, "onDisable", [&] { c.onDisable(); });
    }
    if (c.awoken_) guarded(c, "onDestroy", [&] { c.onDestroy(); });
    // Stops routines a second time because the two hooks above may have started new ones.
    engine_.routines().stopAll(&c, true);
    c.destroyed_ = true;
}

void Scene::flushDestroyed() {
    // Destroy hooks may destroy more; keep going until nothing is queued.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        // Takes the queue out first, so hooks can queue more without disturbing this loop; the
        // next round handles those.
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (Component* c : comps) finishComponent(*c);

        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        std::unordered_set<GameObject*> dead;
        for (GameObject* root : queue) {
            std::vector<GameObject*> tree;
            // Collects the tree afresh, as children may have joined or left since the destroy
            // call.
            collectTree(*root, tree);
            for (GameObject* o : tree) {
                const size_t n = o->components_.size();
                for (size_t i = 0; i < n; ++i) finishComponent(*o->components_[i]);
                dead.insert(o);
            }
        }
        // The raw pointers must leave the lists before the components are freed below, because
        // this test reads through them.
        const auto gone = [](Component* c) { return c->destroyed_; };
        std::erase_if(components_, gone);
        // Without the new count, ofType could hand out cached pointers to freed components.
        ++membership_;
        std::erase_if(fixedStepList_, gone);
        std::erase_if(frameList_, gone);
        std::erase_if(lateFrameList_, gone);
        std::erase_if(pendingStart_, [](Component* c) { return !c || c->destroyed_; });
        bool anyTagged = false;
        for (GameObject* o : dead) {
            // Detaches while all the objects still exist, so the order in which they are freed
            // below does not matter.
            o->transform().setParent(nullptr, false);
            anyTagged = anyTagged || o->tag.tagged();
        }
        if (anyTagged) unlistDead(dead);
        // Objects that stay may have lost single components, so this visits all of them, not just
        // the dead.
        for (auto& o : objects_)
            std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
        std::erase_if(objects_,
                      [&](const std::unique_ptr<GameObject>& o) { return dead.count(o.get()) > 0; });
    }
}

void Scene::clear(bool keepPersistent) {
    // Queues roots only, since destroy takes the children along. Nothing is freed until the flush,
    // so the loop can walk objects_ itself.
    for (auto& o : objects_)
        if (!o->transform().parent() && !(keepPersistent && o->persistent_)) destroy(*o);
    flushDestroyed();
}

}  // namespace platform
