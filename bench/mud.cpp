// The mud pass on a 10,000-vertex patch (100 x 100, 0.16 m apart, 16 m across) under the truck's
// six wheels and the trailer's two near ones, pressing and recovering every frame. Reports the
// time per vertex-wheel pair; before timing, the pass is checked bit for bit against the plain
// rule. The plain rule is measured too, for comparison, and BM_MudPass also times both in
// alternation in its own run: ratio_vs_plain (target: at least 9, and at most 0.3 ns per pair).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshRenderer.h"
#include "services/Deformable.h"
#include "services/Deformer.h"
#include "tests/services/MudReference.h"
#include "MedianTime.h"

namespace {

using namespace platform;
using loghaul::Deformable;
using loghaul::Deformer;

constexpr int kSide = 100;
constexpr float kStepMetres = 0.16f;
constexpr float kFrame = 0.02f;

struct Patch {
    Engine engine;
    Deformable* mud = nullptr;
    std::vector<Deformer*> wheels;

    Patch() {
        engine.time().fixedDeltaTime = kFrame;
        const glm::vec3 wheelAt[8] = {{-1.05f, 0.45f, 2.6f}, {1.05f, 0.45f, 2.6f},   {-1.05f, 0.45f, -1.4f},
                                      {1.05f, 0.45f, -1.4f}, {-1.05f, 0.45f, -2.8f}, {1.05f, 0.45f, -2.8f},
                                      {-1.0f, 0.45f, -6.8f}, {1.0f, 0.45f, -6.8f}};
        Deformable::_deformers.clear();
        for (const glm::vec3& p : wheelAt) {
            GameObject& o = engine.scene().create("Wheel");
            o.transform().setPosition(p + glm::vec3(0.3f, 0, 1.7f));
            auto& d = o.addComponent<Deformer>();
            d.setSpacing(0.55f);
            Deformable::_deformers.emplace_back(&d);
            wheels.push_back(&d);
        }
        auto mesh = std::make_shared<Mesh>("Mud");
        std::vector<glm::vec3> v;
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                v.push_back(
                    {(c - (kSide - 1) / 2.0f) * kStepMetres, 0, (r - (kSide - 1) / 2.0f) * kStepMetres});
        mesh->setNormals(std::vector<glm::vec3>(v.size(), glm::vec3(0, 1, 0)));
        mesh->setVertices(std::move(v));
        GameObject& o = engine.scene().create("MudPatch");
        o.transform().setPosition({0.2f, 0, -0.1f});
        o.addComponent<MeshRenderer>(mesh);
        mud = &o.addComponent<Deformable>();
        mud->Init();
        engine.runFrame(kFrame);  // a frame time for the rule
    }
    Mesh& mesh() { return *mud->_meshFilter->mesh; }

    // One frame's pass on the working mesh, as the frame loop runs it.
    bool pass() { return mud->PressMesh(mesh()); }
    std::vector<loghaul::test::MudWheel> referenceWheels() {
        mud->LocalizeHeatSources();
        std::vector<loghaul::test::MudWheel> out;
        for (size_t k = 0; k < wheels.size(); ++k)
            out.push_back({mud->_localDeformerPosition[k], wheels[k]->Spacing()});
        return out;
    }
};

// Runs both for a few frames from the same state and compares every byte.
bool matchesPlainRule(Patch& p) {
    std::vector<glm::vec3> verts = p.mesh().vertices();
    std::vector<glm::vec4> colours = p.mesh().colours();
    const float dt = p.engine.time().deltaTime;
    for (int frame = 0; frame < 20; ++frame) {
        p.pass();
        loghaul::test::mudReference(verts, &p.mesh().normals(), colours, p.mud->_bVertices,
                                    p.referenceWheels(), {}, dt);
        if (std::memcmp(verts.data(), p.mesh().vertices().data(), verts.size() * sizeof(glm::vec3)) != 0 ||
            std::memcmp(colours.data(), p.mesh().colours().data(), colours.size() * sizeof(glm::vec4)) != 0)
            return false;
    }
    return true;
}

void report(benchmark::State& state) {
    const double pairs = static_cast<double>(kSide) * kSide * 8;
    state.counters["pairs"] = pairs;
    state.counters["ns_per_pair"] = benchmark::Counter(
        pairs * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_MudPass(benchmark::State& state) {
    Patch p;
    if (!matchesPlainRule(p)) {
        state.SkipWithError("the pass differs from the plain rule");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(p.pass());
    report(state);

    // The plain rule on its own copy of the same patch, alternated with the pass.
    std::vector<glm::vec3> verts = p.mesh().vertices();
    std::vector<glm::vec4> colours = p.mesh().colours();
    const auto wheels = p.referenceWheels();
    const float dt = p.engine.time().deltaTime;
    double pass = 0, plain = 0;
    std::vector<double> ratios;
    for (int r = 0; r < 9; ++r) {
        pass = medianNs([&] { benchmark::DoNotOptimize(p.pass()); }, 5, 20);
        plain = medianNs(
            [&] {
                benchmark::DoNotOptimize(loghaul::test::mudReference(verts, &p.mesh().normals(), colours,
                                                                     p.mud->_bVertices, wheels, {}, dt));
            },
            5, 4);
        ratios.push_back(plain / pass);
    }
    std::nth_element(ratios.begin(), ratios.begin() + 4, ratios.end());
    state.counters["ratio_vs_plain"] = ratios[4];
}
BENCHMARK(BM_MudPass)->Unit(benchmark::kMicrosecond);

void BM_MudPlainRule(benchmark::State& state) {
    Patch p;
    std::vector<glm::vec3> verts = p.mesh().vertices();
    std::vector<glm::vec4> colours = p.mesh().colours();
    const auto wheels = p.referenceWheels();
    const float dt = p.engine.time().deltaTime;
    for (auto _ : state)
        benchmark::DoNotOptimize(loghaul::test::mudReference(verts, &p.mesh().normals(), colours,
                                                             p.mud->_bVertices, wheels, {}, dt));
    report(state);
}
BENCHMARK(BM_MudPlainRule)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
