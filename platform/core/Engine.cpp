/*
 * Drives the game one frame at a time: runFrame moves the clocks on, then hands control in a fixed
 * order to the systems, the scene and the routines. Scene loads asked for during a frame wait in
 * pendingScene_, so objects aren't cleared away while the loop is still walking them. Once
 * shutdown has set shutDown_, runFrame does nothing.
 */
#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Log.h"

namespace platform {

Engine::Engine()
    : routines_(std::make_unique<RoutineScheduler>(time_)), scene_(std::make_unique<Scene>(*this)) {}

Engine::~Engine() {
    shutdown();
    scene_.reset();
    // Services go newest first: later ones may lean on earlier ones.
    while (!services_.empty()) services_.pop_back();
}

void Engine::addSystem(EngineSystem& system) {
    if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end()) systems_.push_back(&system);
}

void Engine::removeSystem(EngineSystem& system) {
    std::erase(systems_, &system);
}

void Engine::registerScene(const std::string& name, std::function<void(Engine&)> build) {
    sceneBuilders_[name] = std::move(build);
}

void Engine::loadScene(const std::string& name) {
    if (!sceneBuilders_.count(name)) {
        Log::error("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return;
    }
    if (inFrame_)
        pendingScene_ = name;
    else
        doLoadScene(name);
}

void Engine::doLoadScene(const std::string& name) {
    scene_->clear(true);
    sceneName_ = name;
    fixedAccumulator_ = 0;
    sceneBuilders_.at(name)(*this);
}

void Engine::runFrame(double realDt) {
    if (shutDown_) return;
    inFrame_ = true;
    Time& t = time_;
    realDt = std::max(0.0, realDt);
    t.unscaledDeltaTime = static_cast<float>(realDt);
    t.realDeltaTime = realDt;
    t.frameTimeScale = t.timeScale;
    t.unscaledTime += realDt;
    t.realtimeSinceStartup += realDt;
    // Only scaled time is capped: with a maximumDeltaTime of 0.1 and a scale of 1, a 0.5 s stall
    // moves time by 0.1 but unscaledTime by 0.5.
    const double dt = std::min(realDt, static_cast<double>(t.maximumDeltaTime)) * t.timeScale;
    t.deltaTime = static_cast<float>(dt);
    t.time += dt;
    ++t.frameCount;

    // Walks a copy, so a system may add or remove systems from its own hook.
    for (EngineSystem* s : std::vector(systems_)) s->beginFrame();
    scene_->runPendingStarts();

    // Physics runs in scaled time: nothing steps while the scale is 0.
    fixedAccumulator_ += dt;
    const double step = t.fixedDeltaTime;
    // What is left carries over: with a step of 0.02 and frames of 0.05, the first frame runs two
    // steps and keeps 0.01, the next runs three. The 1e-9 lets through a step that rounding left a
    // hair short.
    while (step > 0 && fixedAccumulator_ + 1e-9 >= step) {
        fixedAccumulator_ -= step;
        t.inFixedStep = true;
        t.deltaTime = t.fixedDeltaTime;
        t.fixedTime += step;
        ++t.fixedStepCount;
        scene_->callFixedStep();
        for (EngineSystem* s : std::vector(systems_)) s->fixedStep(t.fixedDeltaTime);
        routines_->resumeAfterFixedStep();
        t.inFixedStep = false;
        t.deltaTime = static_cast<float>(dt);
    }

    scene_->callFrame();
    routines_->resumeFrame();
    scene_->callLateFrame();
    for (EngineSystem* s : std::vector(systems_)) s->endFrame();
    scene_->flushDestroyed();
    inFrame_ = false;

    if (!pendingScene_.empty()) {
        const std::string name = std::exchange(pendingScene_, {});
        doLoadScene(name);
    }
}

void Engine::runFrames(int frames, double dt) {
    for (int i = 0; i < frames && !shutDown_; ++i) runFrame(dt);
}

void Engine::runSeconds(double seconds, double dt) {
    // Without the 1e-9, 1 s in frames of 0.1 from zero would take an eleventh frame, because ten
    // sums of 0.1 fall just short of 1.
    const double end = time_.realtimeSinceStartup + seconds - 1e-9;
    while (time_.realtimeSinceStartup < end && !shutDown_) runFrame(dt);
}

void Engine::shutdown() {
    if (shutDown_) return;
    // Set before the quit hooks run, so a hook that calls shutdown again returns at once.
    shutDown_ = true;
    scene_->callQuit();
    scene_->clear(false);
}

}  // namespace platform
