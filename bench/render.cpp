// Frame cost of the renderer on whatever GL the machine has (llvmpipe in CI).
#include <benchmark/benchmark.h>

#include <cmath>
#include <epoxy/gl.h>

#include "platform/core/Engine.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Primitives.h"
#include "render/Renderer.h"
#include "render/Window.h"

using namespace platform;

namespace {

struct World {
    Engine engine;
    std::unique_ptr<render::Window> window;
    std::unique_ptr<render::Renderer> renderer;

    explicit World(int boxes) {
        render::WindowOptions o;
        o.vsync = false;
        window = render::Window::open(o);
        if (!window) return;
        renderer = std::make_unique<render::Renderer>(*window);
        Scene& s = engine.scene();
        auto hills = [](float x, float z) { return 3.0f * std::sin(x * 0.05f) * std::cos(z * 0.04f); };
        s.create("Ground").addComponent<MeshRenderer>(
            Primitives::heightGrid(1000, 1000, 200, 200, hills, glm::vec4(0.35f, 0.55f, 0.25f, 1)));
        auto box = Primitives::box(glm::vec3(1, 3, 1), glm::vec4(0.5f, 0.35f, 0.2f, 1));
        for (int i = 0; i < boxes; ++i) {
            GameObject& o = s.create("Tree");
            float x = static_cast<float>(i % 40) * 4 - 80, z = static_cast<float>(i / 40) * 4 + 5;
            o.transform().setPosition(glm::vec3(x, hills(x, z) + 1.5f, z));
            o.addComponent<MeshRenderer>(box);
        }
        GameObject& cam = s.create("Camera");
        cam.tag = Camera::kMainCameraTag;
        cam.transform().setPosition(glm::vec3(0, 12, -20));
        cam.transform().lookAt(glm::vec3(0, 0, 40));
        cam.addComponent<Camera>();
        GameObject& sun = s.create("Sun");
        sun.transform().setEulerAngles(glm::vec3(50, 30, 0));
        sun.addComponent<Light>(LightType::Directional);
    }
};

void frame(benchmark::State& state, int boxes) {
    World w(boxes);
    if (!w.renderer) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        w.renderer->drawFrame(w.engine.scene());
        glFinish();
        w.renderer->present();
    }
    state.counters["meshes"] = w.renderer->sceneRenderer().stats().meshes;
    state.counters["culled"] = w.renderer->sceneRenderer().stats().culled;
}

void BM_FrameTerrain1280x720(benchmark::State& state) {
    frame(state, 0);
}
void BM_FrameTerrainAnd1000Boxes1280x720(benchmark::State& state) {
    frame(state, 1000);
}

}  // namespace

BENCHMARK(BM_FrameTerrain1280x720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameTerrainAnd1000Boxes1280x720)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
