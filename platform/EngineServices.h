#pragma once

#include "platform/audio/AudioSystem.h"

namespace platform {

class Engine;
class PhysicsWorld;
class Http;
class HttpSystem;
class Input;
class UiSystem;

// The engine's services and frame-loop systems, installed once per engine: the game, the tests
// and the benchmarks all run on the same set.
struct EngineServices {
    PhysicsWorld& physics;
    Http& http;  // the application's instance, polled at the start of every frame
    HttpSystem& httpSystem;
    Input& input;
    UiSystem& ui;
    AudioSystem& audio;

    // Installs whatever is missing (a second call returns what is there). Silent audio for
    // headless runs and tests; Device tries an SDL device and falls back to silence.
    static EngineServices install(Engine& engine, AudioOutput audio = AudioOutput::Silent);
};

}  // namespace platform
