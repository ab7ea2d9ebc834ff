// Start-up of the game, headless, to the first frame of the start menu (target: under 300 ms).
//
// BM_ColdStart runs each start in a forked child that has touched no game state (no scene, no
// sounds, no settings, a fresh data folder), timed from before the engine is made to the end of
// the first frame, sounds made on the main thread before it included. BM_ProcessStart runs the
// real binary (`loghaul --headless --scenario` with a file that quits at once) from spawn to exit.
// BM_FirstRenderedLevelFrame runs the real binary drawing the first career level on the display
// (run it under xvfb-run) with the shader cache off, from spawn to its first frame presented, and
// reads the process's peak memory.
//
// The measured figures, before and after the sounds moved off the start-up path, are in
// docs/content.md (Start-up).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/GameScene.h"
#include "data/DataContainer.h"
#include "gameplay/GameMaster.h"
#include "platform/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/MeshCollider.h"
#include "platform/storage/DataFolder.h"
#include "platform/vehicle/VehicleController.h"
#include "world/Sounds.h"

extern char** environ;

namespace {

constexpr double kFrame = 1.0 / 60.0;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void boot(platform::Engine& engine) {
    engine.time().fixedDeltaTime = 0.02f;
    platform::EngineServices::install(engine);
    loghaul::content::GameScene::registerScenes(engine);
    engine.loadScene(loghaul::content::GameScene::kName);
}

std::filesystem::path scratchFolder() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "loghaul-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return dir;
}

// What a cold child reports back.
struct ColdStart {
    double sceneMs = 0;       // engine, services and the game scene
    double firstFrameMs = 0;  // the above and the first frame
    double allSoundsMs = 0;   // until every sound is made, from the same start
    int soundsReady = 0;      // made by the first frame's end
    int soundsTotal = 0;
    bool startMenu = false;
};

// Runs in the child: nothing of the game exists yet in this process.
ColdStart coldStart(const std::filesystem::path& dataFolder) {
    ColdStart r;
    const auto started = Clock::now();
    platform::DataFolder::setOverride(dataFolder);
    platform::Engine engine;
    boot(engine);
    r.sceneMs = msSince(started);
    engine.runFrame(kFrame);
    r.firstFrameMs = msSince(started);
    const auto sounds = loghaul::Sounds::shared().all();
    for (const auto& clip : sounds) r.soundsReady += clip->ready();
    r.soundsTotal = static_cast<int>(sounds.size());
    r.startMenu = loghaul::GameMaster::instance &&
                  loghaul::GameMaster::current().gameState == loghaul::GameState::StartMenu;
    for (const auto& clip : sounds) clip->prepare();
    r.allSoundsMs = msSince(started);
    return r;
}

void BM_ColdStart(benchmark::State& state) {
    platform::Log::setEcho(false);
    ColdStart sum;
    int runs = 0;
    for (auto _ : state) {
        const auto folder = scratchFolder() / ("cold" + std::to_string(runs));
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            const ColdStart r = coldStart(folder);
            const bool sent = write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
            _exit(sent ? 0 : 1);
        }
        close(fds[1]);
        ColdStart r;
        const bool got = child > 0 && read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        close(fds[0]);
        int status = 0;
        if (child > 0) waitpid(child, &status, 0);
        if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the cold start child failed");
            return;
        }
        state.SetIterationTime(r.firstFrameMs / 1000.0);
        sum.sceneMs += r.sceneMs;
        sum.allSoundsMs += r.allSoundsMs;
        sum.soundsReady += r.soundsReady;
        sum.soundsTotal = r.soundsTotal;
        sum.startMenu = (runs == 0 || sum.startMenu) && r.startMenu;
        ++runs;
    }
    if (runs == 0) return;
    state.counters["scene_ms"] = sum.sceneMs / runs;
    state.counters["all_sounds_ms"] = sum.allSoundsMs / runs;
    state.counters["sounds_ready"] = static_cast<double>(sum.soundsReady) / runs;
    state.counters["sounds_total"] = sum.soundsTotal;
    state.counters["start_menu"] = sum.startMenu;
}
BENCHMARK(BM_ColdStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Runs `measure` in a forked child that has touched no game state and hands back what it returns.
template <class Result, class F>
bool inColdChild(F measure, Result& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const Result r = measure();
        const bool sent = write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    const bool got = child > 0 && read(fds[0], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
    close(fds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct FirstSteps {
    double firstStepMs = 0;   // the frame of the first physics step after boot
    double levelFrameMs = 0;  // the slowest of the first frames of play of the first level
    int treesOnDemand = 0;    // triangle trees built by a step or a query
};

// The first frames that step the physics, in a fresh process: the start menu's first step, then
// the first level's first ten frames of play.
void BM_FirstSteps(benchmark::State& state) {
    platform::Log::setEcho(false);
    FirstSteps sum;
    int runs = 0;
    for (auto _ : state) {
        const auto folder = scratchFolder() / ("steps" + std::to_string(runs));
        FirstSteps r;
        const bool ok = inColdChild(
            [&] {
                FirstSteps f;
                platform::DataFolder::setOverride(folder);
                platform::Engine engine;
                boot(engine);
                const int before = platform::MeshCollider::treesBuiltOnDemand();
                auto t = Clock::now();
                for (int k = 0; k < 5; ++k) {
                    const auto steps = engine.time().fixedStepCount;
                    t = Clock::now();
                    engine.runFrame(kFrame);
                    if (steps == 0 && engine.time().fixedStepCount > 0) f.firstStepMs = msSince(t);
                }
                loghaul::DataContainer::current().gameMode = loghaul::GameModes::CAREER;
                loghaul::DataContainer::current().currentLevel = 0;
                loghaul::GameMaster::current().ChangeGameState(loghaul::GameState::StartLevel);
                for (int k = 0; k < 10; ++k) {
                    t = Clock::now();
                    engine.runFrame(kFrame);
                    f.levelFrameMs = std::max(f.levelFrameMs, msSince(t));
                }
                f.treesOnDemand = platform::MeshCollider::treesBuiltOnDemand() - before;
                return f;
            },
            r);
        if (!ok) {
            state.SkipWithError("the cold child failed");
            return;
        }
        state.SetIterationTime(r.firstStepMs / 1000.0);
        sum.levelFrameMs += r.levelFrameMs;
        sum.treesOnDemand += r.treesOnDemand;
        ++runs;
    }
    if (runs == 0) return;
    state.counters["level_frame_max_ms"] = sum.levelFrameMs / runs;
    state.counters["trees_on_demand"] = static_cast<double>(sum.treesOnDemand) / runs;
}
BENCHMARK(BM_FirstSteps)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The whole process, as `time loghaul --headless --scenario FILE` sees it: loading, boot, the
// first frame, quitting (the quit hooks) and exit.
void BM_ProcessStart(benchmark::State& state) {
    const auto game = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "loghaul";
    if (!std::filesystem::exists(game)) {
        state.SkipWithError("no loghaul binary beside this benchmark");
        return;
    }
    const auto script = scratchFolder() / "quit.txt";
    std::ofstream(script) << "frames 1\nexpect state StartMenu\nquit\n";
    int runs = 0;
    for (auto _ : state) {
        const std::string folder = (scratchFolder() / ("process" + std::to_string(runs++))).string();
        std::string exe = game.string(), a1 = "--headless", a2 = "--scenario", a3 = script.string(),
                    a4 = "--data-dir";
        std::string a5 = folder;
        char* argv[] = {exe.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        const auto started = Clock::now();
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, exe.c_str(), &quiet, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&quiet);
        int status = 0;
        if (rc == 0) waitpid(pid, &status, 0);
        state.SetIterationTime(msSince(started) / 1000.0);
        if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("loghaul did not reach the start menu and quit cleanly");
            return;
        }
    }
}
BENCHMARK(BM_ProcessStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The first career level drawn by the real binary: spawn to the first level frame presented (the
// game prints "presented:" then, before it writes the PNG), with llvmpipe compiling every shader
// afresh. max_rss_mib: the process's peak resident memory, from wait4.
void BM_FirstRenderedLevelFrame(benchmark::State& state) {
    const auto game = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "loghaul";
    if (!std::filesystem::exists(game)) {
        state.SkipWithError("no loghaul binary beside this benchmark");
        return;
    }
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
        return;
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.emplace_back("MESA_SHADER_CACHE_DISABLE=true");
    env.emplace_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    double rssSum = 0, gameSum = 0;
    int runs = 0;
    for (auto _ : state) {
        const std::string folder = (scratchFolder() / ("rendered" + std::to_string(runs))).string();
        const std::string shot = folder + ".png";
        std::vector<std::string> args = {
            game.string(), "--screenshot", shot,       "--level",    "1",   "--frames", "1", "--seed",
            "1",           "--size",       "1280x720", "--data-dir", folder};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        posix_spawn_file_actions_t io;
        posix_spawn_file_actions_init(&io);
        posix_spawn_file_actions_adddup2(&io, out[1], 1);
        posix_spawn_file_actions_addclose(&io, out[0]);
        posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
        const auto started = Clock::now();
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, game.c_str(), &io, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&io);
        close(out[1]);
        double presentedMs = -1, gameMs = 0;
        std::string text;
        char buf[512];
        for (ssize_t n; rc == 0 && (n = read(out[0], buf, sizeof buf)) > 0;) {
            text.append(buf, static_cast<size_t>(n));
            const auto at = text.find("presented: ");
            if (presentedMs < 0 && at != std::string::npos && text.find('\n', at) != std::string::npos) {
                presentedMs = msSince(started);
                gameMs = std::atof(text.c_str() + at + 11);
            }
        }
        close(out[0]);
        int status = 0;
        rusage usage{};
        if (rc == 0) wait4(pid, &status, 0, &usage);
        if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || presentedMs < 0) {
            state.SkipWithError("loghaul did not present a level frame and exit cleanly");
            return;
        }
        state.SetIterationTime(presentedMs / 1000.0);
        rssSum += usage.ru_maxrss / 1024.0;
        gameSum += gameMs;
        ++runs;
    }
    if (runs == 0) return;
    state.counters["max_rss_mib"] = rssSum / runs;
    state.counters["game_ms"] = gameSum / runs;
}
BENCHMARK(BM_FirstRenderedLevelFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Every sound synthesised at once, on one thread (the background thread's whole job).
void BM_SoundsBuild(benchmark::State& state) {
    for (auto _ : state) {
        auto sounds = loghaul::Sounds::build();
        benchmark::DoNotOptimize(sounds.engine);
    }
}
BENCHMARK(BM_SoundsBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// The game scene made again on a warm engine (its content and sounds already made).
void BM_SceneReload(benchmark::State& state) {
    platform::Log::setEcho(false);
    platform::DataFolder::setOverride(scratchFolder() / "warm");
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
    platform::DataFolder::setOverride(scratchFolder() / "warm");
    platform::Engine engine;
    boot(engine);
    engine.runFrames(5, kFrame);
    loghaul::DataContainer::current().gameMode = loghaul::GameModes::CAREER;
    loghaul::DataContainer::current().currentLevel = 0;
    loghaul::GameMaster::current().ChangeGameState(loghaul::GameState::StartLevel);
    auto& car = *loghaul::content::GameScene::parts(engine)->truck.controller;
    car.playerDriven = false;
    car.engineStartDelay = 0;
    if (!car.engineRunning) car.KillOrStartEngine();
    engine.runSeconds(2, kFrame);
    car.controls.throttle = 0.7f;
    for (auto _ : state) engine.runFrame(kFrame);
    state.counters["speed_kmh"] = car.speed;
    state.counters["playing"] = loghaul::GameMaster::current().gameState == loghaul::GameState::Play;
}
BENCHMARK(BM_FrameWhileDriving)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(scratchFolder(), ignored);
    return 0;
}
