// Frame cost of the renderer on whatever GL the machine has (llvmpipe in CI): the shipped game scene,
// built as the game builds it, seen from named camera poses at 1280 x 720 in a hidden window. The
// scene is stepped to its pose first; the timed loop only draws (the world stands still).
//   LP_NUM_THREADS=4 xvfb-run -a -s "-screen 0 1280x720x24" build/bin/bench_render
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include <epoxy/gl.h>

#include "content/GameContent.h"
#include "content/GameScene.h"
#include "data/DataContainer.h"
#include "data/PlayerData.h"
#include "gameplay/GameMaster.h"
#include "platform/EngineServices.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Camera.h"
#include "platform/input/Input.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Settings.h"
#include "platform/ui/UiSystem.h"
#include "platform/util/Random.h"
#include "render/Renderer.h"
#include "render/Window.h"
#include "services/RainEffect.h"

using namespace platform;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kWidth = 1280, kHeight = 720;

// The game as it ships, in a hidden window, with its own data folder.
struct Game {
    std::unique_ptr<render::Window> window;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<Engine> engine;
    std::filesystem::path folder;

    Game() {
        render::WindowOptions wo;
        wo.width = kWidth;
        wo.height = kHeight;
        wo.hidden = true;
        wo.vsync = false;
        window = render::Window::open(wo);
        if (!window) return;
        renderer = std::make_unique<render::Renderer>(*window);
        if (!renderer->valid()) return;
        std::random_device rd;
        folder = std::filesystem::temp_directory_path() / ("loghaul-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(folder);
        DataFolder::setOverride(folder);
        Settings::closeShared();
        loghaul::PlayerData::resetStatics();
        engine = std::make_unique<Engine>();
        engine->time().fixedDeltaTime = 0.02f;
        EngineServices::install(*engine);
        // As `loghaul --seed 1`: the same weather and the same world at every run.
        Random::shared().setSeed(1);
        engine->get<Input>().setScreenSize(window->width(), window->height());
        loghaul::content::GameScene::registerScenes(*engine);
        engine->loadScene(loghaul::content::GameScene::kName);
        run(0.3);
    }
    ~Game() {
        if (engine) engine->shutdown();
        engine.reset();
        renderer.reset();
        window.reset();
        Settings::closeShared();
        DataFolder::setOverride({});
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    bool ready() const { return engine != nullptr; }
    void run(double seconds) { engine->runSeconds(seconds, kFrame); }
    loghaul::GameMaster& gm() { return *loghaul::GameMaster::instance; }

    // Career level `number` (1-based) started and played a moment, past its tutorial and any ad.
    void play(int number) {
        loghaul::DataContainer::current().gameMode = loghaul::GameModes::CAREER;
        loghaul::DataContainer::current().currentLevel = number - 1;
        gm().StartGame();
        run(2.0);
        gm().ChangeGameState(loghaul::GameState::Play);
        run(0.5);
        if (engine->scene().find(LocalAdNetwork::kCloseButtonName))
            engine->get<UiSystem>().press(LocalAdNetwork::kCloseButtonName);
        run(1.0);
    }
    void press(const std::string& name) {
        if (!engine->get<UiSystem>().press(name)) throw std::runtime_error("cannot press " + name);
        run(0.2);
    }
};

// From the road, the way with the most trees ahead: of every check point and eight headings, the
// one whose 60-degree wedge holds the most trees within 300 m. The eye is 3.5 m over the road.
void lookIntoDensestForest(Game& g) {
    const auto& map = loghaul::content::GameContent::of(*g.engine).map();
    glm::vec3 bestAt(0), bestDir(0, 0, 1);
    int best = -1;
    for (const auto& c : map.checkPoints())
        for (int h = 0; h < 8; ++h) {
            const float yaw = glm::radians(45.0f * static_cast<float>(h));
            const glm::vec3 dir(std::sin(yaw), 0, std::cos(yaw));
            int n = 0;
            for (const auto& t : map.trees()) {
                glm::vec3 d = t.position - c.position;
                d.y = 0;
                const float len = glm::length(d);
                n += len > 2 && len < 300 && glm::dot(d / len, dir) > std::cos(glm::radians(30.0f));
            }
            if (n > best) best = n, bestAt = c.position, bestDir = dir;
        }
    Camera* cam = Camera::main(g.engine->scene());
    if (!cam) throw std::runtime_error("no main camera");
    const glm::vec3 eye(bestAt.x, map.groundHeight(bestAt.x, bestAt.z) + 3.5f, bestAt.z);
    cam->transform().setPosition(eye);
    cam->transform().lookAt(eye + bestDir * 100.0f + glm::vec3(0, -8, 0));
}

void frame(benchmark::State& state, const std::string& name, const std::function<void(Game&)>& pose) {
    Game g;
    if (!g.ready()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    try {
        pose(g);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    // Warm: meshes uploaded, caches filled.
    for (int i = 0; i < 3; ++i) {
        g.window->beginFrame();
        g.renderer->drawFrame(g.engine->scene());
        glFinish();
        g.renderer->present();
    }
    // LOGHAUL_BENCH_SHOTS=folder: a picture of each pose, to see what is measured.
    if (const char* shots = std::getenv("LOGHAUL_BENCH_SHOTS")) {
        g.window->beginFrame();
        g.renderer->drawFrame(g.engine->scene());
        g.renderer->screenshot((std::filesystem::path(shots) / (name + ".png")).string());
        g.renderer->present();
    }
    // The calling thread's own CPU: it walks the scene and shades and bins the vertices, while
    // the driver's rasteriser threads fill the pixels of the parts already sent.
    timespec callerFrom{}, callerTo{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &callerFrom);
    for (auto _ : state) {
        g.window->beginFrame();
        g.renderer->drawFrame(g.engine->scene());
        glFinish();
        g.renderer->present();
    }
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &callerTo);
    const double callerSeconds =
        double(callerTo.tv_sec - callerFrom.tv_sec) + 1e-9 * double(callerTo.tv_nsec - callerFrom.tv_nsec);
    state.counters["callerCpuMs"] =
        1e3 * callerSeconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const render::RenderStats& s = g.renderer->sceneRenderer().stats();
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["meshes"] = s.meshes;
    state.counters["culled"] = s.culled;
    state.counters["sprites"] = s.sprites;
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string("LP_NUM_THREADS=") + (threads ? threads : "unset") + " " +
                   reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

void BM_Level1Start(benchmark::State& state) {
    frame(state, "Level1Start", [](Game& g) { g.play(1); });
}
void BM_DensestForest(benchmark::State& state) {
    frame(state, "DensestForest", [](Game& g) {
        g.play(1);
        lookIntoDensestForest(g);
    });
}
void BM_CraneView(benchmark::State& state) {
    frame(state, "CraneView", [](Game& g) {
        g.play(3);
        g.press("CraneButton");
        g.run(1.0);
    });
}
void BM_Night(benchmark::State& state) {
    frame(state, "Night", [](Game& g) { g.play(5); });
}
void BM_Rain(benchmark::State& state) {
    frame(state, "Rain", [](Game& g) {
        g.play(1);
        auto* weather = g.engine->scene().findComponent<loghaul::RainEffect>();
        if (!weather) throw std::runtime_error("the game has no rain effect");
        weather->RainIntensity = 1.0f;
        g.gm().rain = true;
        g.run(8.0);
    });
}

}  // namespace

BENCHMARK(BM_Level1Start)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_DensestForest)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_CraneView)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Night)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Rain)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_MAIN();
