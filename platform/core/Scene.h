#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/GameObject.h"

namespace platform {

class Engine;
class Component;

// A template of scene objects: building it creates a fresh copy (a log, a barrel load...).
struct Prefab {
    std::string name;
    std::function<GameObject&(Scene&, Transform* parent)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

// The objects of the running game. Owns every scene object; keeps components in creation order,
// which is the order the frame loop calls them in.
class Scene {
  public:
    explicit Scene(Engine& engine) : engine_(engine) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }

    GameObject& create(std::string name, Transform* parent = nullptr);
    GameObject& instantiate(const Prefab& prefab, Transform* parent = nullptr);
    GameObject& instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);

    // Destruction happens at the end of the frame (or at once with destroyNow).
    void destroy(GameObject& object);
    void destroy(Component& component);
    void destroyNow(GameObject& object);
    // Survives scene loads (with its children).
    void keepAcrossLoads(GameObject& object);

    // Searches over active objects unless told otherwise.
    GameObject* find(std::string_view name, bool includeInactive = false) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    std::vector<T*> findComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& [c, t] : ofType(typeid(T), &castTo<T>))
            if (usable(*c, includeInactive)) out.push_back(static_cast<T*>(t));
        return out;
    }
    template <class T>
    T* findComponent(bool includeInactive = false) const {
        for (const auto& [c, t] : ofType(typeid(T), &castTo<T>))
            if (usable(*c, includeInactive)) return static_cast<T*>(t);
        return nullptr;
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    size_t componentCount() const { return components_.size(); }
    // Components whose class overrides the hook: the ones the frame loop visits for it.
    size_t hookedCount(ComponentHook hook) const { return hooked(hook).size(); }

    // Frame loop entry points (called by Engine).
    void runPendingStarts();
    void callFixedStep();
    void callFrame();
    void callLateFrame();
    void flushDestroyed();
    void callQuit();
    void clear(bool keepPersistent);

  private:
    friend class GameObject;
    friend class Component;
    friend class Tag;
    // Moves the object from the list of its old tag to that of its tag now.
    void retag(GameObject& o, std::string_view oldTag);
    void unlistTag(GameObject& o, std::string_view tag);
    void unlistDead(const std::unordered_set<GameObject*>& dead);
    bool usable(const Component& c, bool includeInactive) const;
    void registerComponent(Component& c);
    void collectTree(GameObject& o, std::vector<GameObject*>& out);
    void queueStart(Component& c);
    void finishComponent(Component& c);
    const std::vector<Component*>& hooked(ComponentHook hook) const;
    template <class F>
    void each(const std::vector<Component*>& list, F&& call);
    // The components of one type, in creation order, kept until a component joins or leaves:
    // the renderers look theirs up every frame and the scene changes far less often.
    using TypedList = std::vector<std::pair<Component*, void*>>;
    using Cast = void* (*)(Component*);
    template <class T>
    static void* castTo(Component* c) {
        return dynamic_cast<T*>(c);
    }
    const TypedList& ofType(std::type_index type, Cast cast) const;

    Engine& engine_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    // The components of each per-frame hook, in creation order.
    std::vector<Component*> fixedStepList_;
    std::vector<Component*> frameList_;
    std::vector<Component*> lateFrameList_;
    std::vector<Component*> pendingStart_;
    // Something joined the waiting starts since the last pass. Only a component that goes live
    // joins, so with nothing new the ones still waiting are all inactive and the pass would do
    // nothing.
    bool startsQueued_ = false;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    // The objects of each tag but the default, in creation order.
    std::map<std::string, std::vector<GameObject*>, std::less<>> tagged_;
    std::uint64_t created_ = 0;
    struct TypedCache {
        std::uint64_t membership = 0;
        TypedList list;
    };
    mutable std::unordered_map<std::type_index, TypedCache> byType_;
    // Counts the joins and leaves; a cached list of an older count is built again.
    std::uint64_t membership_ = 1;
};

}  // namespace platform
