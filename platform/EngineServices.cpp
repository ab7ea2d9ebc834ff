/*
 * Brings an engine's services up one after another and returns references to them. Physics and
 * HTTP are looked up before being made, while the other systems go through their own install
 * functions.
 */
#include "platform/EngineServices.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/net/Http.h"
#include "platform/net/HttpSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/UiSystem.h"

namespace platform {

EngineServices EngineServices::install(Engine& engine, AudioOutput audio) {
    // The physics world joins the frame loop itself when it is made.
    PhysicsWorld* physics = engine.find<PhysicsWorld>();
    if (!physics) physics = &engine.emplace<PhysicsWorld>(engine);

    Http& http = Http::shared();
    HttpSystem* httpSystem = engine.find<HttpSystem>();
    // Joining the frame loop belongs inside this branch: a repeated install must not add the same
    // system twice.
    if (!httpSystem) {
        httpSystem = &engine.emplace<HttpSystem>(http);
        engine.addSystem(*httpSystem);
    }

    Input& input = Input::install(engine);
    UiSystem& ui = UiSystem::install(engine);
    AudioSystem& sound = AudioSystem::install(engine, audio);
    return {*physics, http, *httpSystem, input, ui, sound};
}

}  // namespace platform
