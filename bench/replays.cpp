// What recording a run costs. BM_PlayFrame runs headless frames of career level 1 driven by a
// weaving throttle and steering, with the run recorded (recording:1) or with the recorder off
// (recording:0): the difference is the recording's share of a frame. BM_RecordOneStep is the
// recorder's work in one physics step alone (the controls compared with the last and kept when they
// changed), and BM_EncodeRun the writing of a run's file; both report the file's bytes per minute
// of play.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/GameScene.h"
#include "content/replay/ReplayCapture.h"
#include "content/replay/ReplayFile.h"
#include "content/replay/ReplayRecorder.h"
#include "data/DataContainer.h"
#include "gameplay/GameMaster.h"
#include "platform/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/vehicle/VehicleController.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Game {
    platform::Engine engine;
    loghaul::content::ReplayRecorder* recorder = nullptr;
    platform::VehicleController* truck = nullptr;

    explicit Game(bool recording) {
        static const std::filesystem::path dir = [] {
            std::string pattern = (std::filesystem::temp_directory_path() / "loghaul-bench-XXXXXX").string();
            if (!mkdtemp(pattern.data())) std::abort();
            return std::filesystem::path(pattern);
        }();
        platform::DataFolder::setOverride(dir);
        platform::Log::setEchoLevel(platform::LogLevel::Error);
        engine.time().fixedDeltaTime = 0.02f;
        platform::EngineServices::install(engine);
        loghaul::content::GameScene::registerScenes(engine);
        engine.loadScene(loghaul::content::GameScene::kName);
        engine.runFrames(5, kFrame);
        recorder = engine.scene().findComponent<loghaul::content::ReplayRecorder>(true);
        recorder->suspended = !recording;
        loghaul::DataContainer::current().gameMode = loghaul::GameModes::CAREER;
        loghaul::DataContainer::current().currentLevel = 0;
        loghaul::GameMaster::current().ChangeGameState(loghaul::GameState::StartLevel);
        truck = loghaul::GameMaster::current().controller();
        truck->playerDriven = false;
    }
    void frame(long n) {
        truck->controls.throttle = 0.6f + 0.4f * std::sin(static_cast<float>(n) * 0.01f);
        truck->controls.steer = 0.3f * std::sin(static_cast<float>(n) * 0.023f);
        engine.runFrame(kFrame);
    }
};

void BM_PlayFrame(benchmark::State& state) {
    Game game(state.range(0) != 0);
    long n = 0;
    for (auto _ : state) game.frame(n++);
    state.counters["recorded_bytes_per_min"] =
        game.recorder->recording()
            ? static_cast<double>(loghaul::content::ReplayFile::encode(game.recorder->current()).size()) /
                  (static_cast<double>(n) * kFrame / 60.0)
            : 0.0;
}
BENCHMARK(BM_PlayFrame)
    ->ArgName("recording")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

// The recorder's part of one step: the struct's bytes, compared with the last, kept when they differ.
void BM_RecordOneStep(benchmark::State& state) {
    platform::VehicleControls c;
    std::vector<std::uint8_t> last;
    std::vector<loghaul::content::ReplayControls> kept;
    std::uint32_t step = 0;
    for (auto _ : state) {
        c.throttle = 0.5f + 0.5f * std::sin(static_cast<float>(step) * 0.01f);
        std::vector<std::uint8_t> b = loghaul::content::structBytes(c);
        if (b != last) {
            last = b;
            kept.push_back({step, std::move(b)});
        }
        ++step;
        if (kept.size() > 100000) kept.clear();
        benchmark::DoNotOptimize(kept.data());
    }
}
BENCHMARK(BM_RecordOneStep)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
