// Start-up of the game, headless: from an empty process state to the first frame of the game
// scene; a reload of the scene on a warm engine; one frame while the truck drives.

#include <benchmark/benchmark.h>

#include "content/GameScene.h"
#include "data/DataContainer.h"
#include "gameplay/GameMaster.h"
#include "platform/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/vehicle/VehicleController.h"
#include "world/Sounds.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

void boot(platform::Engine& engine) {
    engine.time().fixedDeltaTime = 0.02f;
    platform::EngineServices::install(engine);
    loghaul::content::GameScene::registerScenes(engine);
    engine.loadScene(loghaul::content::GameScene::kName);
}

// Everything a start makes per run (the synthesised sounds are made once per process and are
// measured on their own below).
void BM_StartupToFirstFrame(benchmark::State& state) {
    platform::Log::setEcho(false);
    loghaul::Sounds::shared();
    for (auto _ : state) {
        platform::Engine engine;
        boot(engine);
        engine.runFrame(kFrame);
        benchmark::DoNotOptimize(engine.time().frameCount);
    }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SoundsBuild(benchmark::State& state) {
    for (auto _ : state) {
        auto sounds = loghaul::Sounds::build();
        benchmark::DoNotOptimize(sounds.engine);
    }
}
BENCHMARK(BM_SoundsBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SceneReload(benchmark::State& state) {
    platform::Log::setEcho(false);
    platform::Engine engine;
    boot(engine);
    engine.runFrame(kFrame);
    for (auto _ : state) {
        engine.loadScene(loghaul::content::GameScene::kName);
        engine.runFrame(kFrame);
    }
}
BENCHMARK(BM_SceneReload)->Unit(benchmark::kMillisecond)->Iterations(5);

// One headless frame of the whole game while the truck drives the first career level.
void BM_FrameWhileDriving(benchmark::State& state) {
    platform::Log::setEcho(false);
    platform::Engine engine;
    boot(engine);
    engine.runFrames(5, kFrame);
    loghaul::DataContainer::instance->gameMode = loghaul::GameModes::CAREER;
    loghaul::DataContainer::instance->currentLevel = 0;
    loghaul::GameMaster::instance->ChangeGameState(loghaul::GameState::StartLevel);
    auto& car = *loghaul::content::GameScene::parts(engine)->truck.controller;
    car.playerDriven = false;
    car.engineStartDelay = 0;
    if (!car.engineRunning) car.KillOrStartEngine();
    engine.runSeconds(2, kFrame);
    car.controls.throttle = 0.7f;
    for (auto _ : state) engine.runFrame(kFrame);
    state.counters["speed_kmh"] = car.speed;
    state.counters["playing"] = loghaul::GameMaster::instance->gameState == loghaul::GameState::Play;
}
BENCHMARK(BM_FrameWhileDriving)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
