// The tail of the headless game frame while a level is driven, one benchmark per kind of level.
//
// Each run boots the game scene as the game does (headless, 50 Hz frames and physics, seed 1, a
// fresh data folder), lets the autopilot press its way into the level and drive it, and times every
// frame in the thread's CPU time (CLOCK_THREAD_CPUTIME_ID, so other work on the machine does not
// count). The frames of the first seconds of play are not counted: the first frame of play (the
// level's build) is reported alone as first_frame_us. Counters are in microseconds.
//
//   build/bin/bench_frames --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "content/GameScene.h"
#include "drivers/autopilot/Autopilot.h"
#include "data/PlayerData.h"
#include "gameplay/GameMaster.h"
#include "platform/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Mesh.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Settings.h"
#include "platform/util/Random.h"

namespace {

constexpr double kFrame = 0.02;
constexpr double kSkipSeconds = 3;  // of play, before frames count
constexpr int kCountedFrames = 3000;
constexpr int kMudLevel = 11;

double threadMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

std::filesystem::path scratchFolder() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "loghaul-frames-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return dir;
}

double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const auto i = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

struct Run {
    std::vector<double> frames;  // counted frames, µs
    std::vector<double> still;   // those of them in which no collider mesh changed (no tree rebuilt)
    double firstFrame = 0;       // the frame that entered play, µs
    bool played = false;
    // At the end: what the frame loop and the physics sync visit.
    double components = 0, onFrame = 0, onFixedStep = 0, onLateFrame = 0, colliders = 0, synced = 0;
    // Over the counted frames: mesh collider trees refitted, and of them in part.
    double refits = 0, refitsInPart = 0;
};

Run drive(const loghaul::content::AutopilotOptions& options, int run) {
    Run r;
    const auto folder = scratchFolder() / ("run" + std::to_string(run));
    platform::Random::shared().setSeed(1);
    platform::DataFolder::setOverride(folder);
    platform::Settings::closeShared();
    loghaul::PlayerData::resetStatics();
    platform::Engine engine;
    engine.time().fixedDeltaTime = static_cast<float>(kFrame);
    platform::EngineServices::install(engine, platform::AudioOutput::Silent);
    loghaul::content::GameScene::registerScenes(engine);
    engine.loadScene(loghaul::content::GameScene::kName);

    std::ostringstream quiet;
    loghaul::content::Autopilot pilot(engine, options, quiet);
    double playStart = -1;
    r.frames.reserve(kCountedFrames);
    // The sum of the collider meshes' versions: it grows in a frame that edits one (the mud's ruts).
    std::vector<platform::MeshCollider*> meshes;
    const auto meshVersions = [&] {
        uint64_t sum = 0;
        for (platform::MeshCollider* m : meshes)
            if (m->mesh()) sum += m->mesh()->version();
        return sum;
    };
    while (!pilot.finished() && !engine.quitRequested() &&
           static_cast<int>(r.frames.size()) < kCountedFrames) {
        pilot.update(static_cast<float>(kFrame));
        const bool wasPlaying = playStart >= 0;
        if (wasPlaying && r.frames.size() % 50 == 0)
            meshes = engine.scene().findComponents<platform::MeshCollider>();
        const uint64_t versionsBefore = meshVersions();
        const int refitsBefore = platform::MeshCollider::treesRefitted();
        const int inPartBefore = platform::MeshCollider::treesRefittedInPart();
        const double t0 = threadMicros();
        engine.runFrame(kFrame);
        const double us = threadMicros() - t0;
        const bool meshEdited = meshVersions() != versionsBefore;
        const auto* gm = loghaul::GameMaster::instance;
        const bool playing = gm && gm->gameState == loghaul::GameState::Play;
        if (!wasPlaying && playing) {
            playStart = engine.time().time;
            r.firstFrame = us;
            r.played = true;
        } else if (wasPlaying && engine.time().time - playStart >= kSkipSeconds) {
            r.refits += platform::MeshCollider::treesRefitted() - refitsBefore;
            r.refitsInPart += platform::MeshCollider::treesRefittedInPart() - inPartBefore;
            r.frames.push_back(us);
            if (!meshEdited) r.still.push_back(us);
        }
    }
    platform::Scene& scene = engine.scene();
    r.components = static_cast<double>(scene.componentCount());
    r.onFrame = static_cast<double>(scene.hookedCount(platform::FrameHook));
    r.onFixedStep = static_cast<double>(scene.hookedCount(platform::FixedStepHook));
    r.onLateFrame = static_cast<double>(scene.hookedCount(platform::LateFrameHook));
    if (auto* physics = engine.find<platform::PhysicsWorld>()) {
        r.colliders = physics->colliderCount();
        r.synced = physics->lastSyncVisits();
    }
    engine.shutdown();
    platform::Settings::closeShared();
    platform::DataFolder::setOverride({});
    return r;
}

void frames(benchmark::State& state, loghaul::content::AutopilotOptions options) {
    platform::Log::setEcho(false);
    static int runs = 0;
    Run r;
    for (auto _ : state) {
        r = drive(options, runs++);
        double total = 0;
        for (double f : r.frames) total += f;
        state.SetIterationTime(r.frames.empty() ? 0 : total / 1e6 / static_cast<double>(r.frames.size()));
    }
    if (!r.played || r.frames.empty()) {
        state.SkipWithError("the autopilot did not get into play");
        return;
    }
    if (options.level == kMudLevel && r.frames.size() == r.still.size()) {
        state.SkipWithError("the mud run cut no ruts in its counted frames");
        return;
    }
    std::vector<double> sorted = r.frames;
    std::sort(sorted.begin(), sorted.end());
    state.counters["frames"] = static_cast<double>(sorted.size());
    state.counters["p50_us"] = percentile(sorted, 0.50);
    state.counters["p99_us"] = percentile(sorted, 0.99);
    state.counters["p999_us"] = percentile(sorted, 0.999);
    state.counters["max_us"] = sorted.back();
    state.counters["first_frame_us"] = r.firstFrame;
    std::vector<double> still = r.still;
    std::sort(still.begin(), still.end());
    state.counters["mesh_edit_frames"] = static_cast<double>(sorted.size() - still.size());
    state.counters["p99_no_mesh_edit_us"] = percentile(still, 0.99);
    state.counters["p999_no_mesh_edit_us"] = percentile(still, 0.999);
    state.counters["max_no_mesh_edit_us"] = still.empty() ? 0 : still.back();
    state.counters["mesh_refits"] = r.refits;
    state.counters["mesh_refits_in_part"] = r.refitsInPart;
    state.counters["components"] = r.components;
    state.counters["on_frame"] = r.onFrame;
    state.counters["on_fixed_step"] = r.onFixedStep;
    state.counters["on_late_frame"] = r.onLateFrame;
    state.counters["colliders"] = r.colliders;
    state.counters["last_sync_visits"] = r.synced;
}

loghaul::content::AutopilotOptions level(int n) {
    loghaul::content::AutopilotOptions o;
    o.level = n;
    return o;
}
loghaul::content::AutopilotOptions freeride() {
    loghaul::content::AutopilotOptions o;
    o.freeride = true;
    return o;
}

// The iteration time is the mean counted frame.
BENCHMARK_CAPTURE(frames, road_level1, level(1))
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(1);
// Level 11 takes the mud route of level 5 by day, without cargo: its ruts are cut in the
// counted frames (level 2 reaches its mud only after them).
BENCHMARK_CAPTURE(frames, mud_level11, level(kMudLevel))
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(frames, crane_level3, level(3))
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(frames, cargo_level4, level(4))
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(frames, night_level5, level(5))
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(frames, freeride, freeride())
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(1);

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
