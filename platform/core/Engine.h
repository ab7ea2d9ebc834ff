#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace platform {

// A part of the engine the frame loop drives (physics, input, audio, HTTP).
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void beginFrame() {}             // before anything else (input, HTTP completions)
    virtual void fixedStep(float /*dt*/) {}  // after the components' fixed step: step, then report
    virtual void endFrame() {}               // after late frame (audio mixing, particles)
};

// The engine: time, the scene, the routines, the services, and the frame loop that ties them.
// One frame: begin-frame systems -> pending starts -> fixed steps (components, physics, contact
// callbacks, fixed-step routines) -> per frame -> routines -> late per frame -> end-frame
// systems -> destruction -> scene load.
class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Scene& scene() { return *scene_; }
    RoutineScheduler& routines() { return *routines_; }

    // Services by type, owned by the engine and destroyed after the scene, newest first.
    template <class T>
    T& provide(std::unique_ptr<T> service) {
        T& ref = *service;
        services_.push_back({std::type_index(typeid(T)), std::shared_ptr<void>(std::move(service))});
        return ref;
    }
    template <class T, class... A>
    T& emplace(A&&... args) {
        return provide(std::make_unique<T>(std::forward<A>(args)...));
    }
    template <class T>
    T* find() const {
        for (auto& s : services_)
            if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.ptr.get());
        return nullptr;
    }
    template <class T>
    T& get() const {
        if (T* t = find<T>()) return *t;
        throw MissingObjectError(std::string("engine service not provided: ") + typeid(T).name());
    }

    void addSystem(EngineSystem& system);
    void removeSystem(EngineSystem& system);

    // Scenes are built by name; a load runs at the end of the current frame (or at once between
    // frames), destroying every object not kept across loads.
    void registerScene(const std::string& name, std::function<void(Engine&)> build);
    void loadScene(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    bool hasScene(const std::string& name) const { return sceneBuilders_.count(name) > 0; }

    // Advances one frame by `realDeltaSeconds` of real time.
    void runFrame(double realDeltaSeconds);
    // Runs `frames` frames of `dt` seconds each.
    void runFrames(int frames, double dt);
    // Runs frames of `dt` until `seconds` of real time have passed.
    void runSeconds(double seconds, double dt);
    bool inFrame() const { return inFrame_; }
    // Scaled time not yet stepped by physics (a replay puts it back as it was at its start).
    double fixedAccumulator() const { return fixedAccumulator_; }
    void setFixedAccumulator(double seconds) { fixedAccumulator_ = seconds; }

    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Calls the quit hooks, then destroys the scene. Runs once; the destructor calls it too.
    void shutdown();

  private:
    void doLoadScene(const std::string& name);

    Time time_;
    std::unique_ptr<RoutineScheduler> routines_;
    struct Service {
        std::type_index type;
        std::shared_ptr<void> ptr;
    };
    std::vector<Service> services_;
    std::unique_ptr<Scene> scene_;
    std::vector<EngineSystem*> systems_;
    std::map<std::string, std::function<void(Engine&)>> sceneBuilders_;
    std::string sceneName_;
    std::string pendingScene_;
    double fixedAccumulator_ = 0;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    bool shutDown_ = false;
};

}  // namespace platform
