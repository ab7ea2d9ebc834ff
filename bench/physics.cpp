// Cost of one physics step: 30 boxes on a 129 x 129 heightfield, falling and tumbling (kept
// awake and dropped again every 2 s), and settling; a ray cast down onto the terrain.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {

using namespace platform;

constexpr float Step = 0.02f;

struct Boxes {
    Engine engine;
    // Bound by emplacing into engine in the initialiser list, so engine must stay declared before
    // it.
    PhysicsWorld& physics;
    std::vector<GameObject*> boxes;

    explicit Boxes(bool awake) : physics(engine.emplace<PhysicsWorld>(engine)) {
        engine.time().fixedDeltaTime = Step;
        const int n = 129;
        // Row by row, with sample (r, c) at r * n + c; heights stay within -4 and 4.
        std::vector<float> h(n * n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) h[r * n + c] = 4 * std::sin(c * 0.1f) * std::cos(r * 0.08f);
        GameObject& terrain = engine.scene().create("terrain");
        // 129 samples 1 apart span 128, so an offset of -64 centres the terrain on the origin.
        terrain.transform().setPosition({-64, 0, -64});
        terrain.addComponent<HeightfieldCollider>().setHeights(h, n, n, 1, 1);
        for (int i = 0; i < 30; ++i) {
            GameObject& b = engine.scene().create("box");
            b.addComponent<BoxCollider>().setSize({1.2f, 0.8f, 2.0f});
            auto& rb = b.addComponent<Rigidbody>();
            rb.setMass(200);
            // True keeps the solver's load up in the tumbling runs; false lets resting boxes drop
            // out.
            rb.setNeverSleeps(awake);
            boxes.push_back(&b);
        }
        drop();
    }
    // Puts the boxes back at their starting poses, so it serves both the first fall and each later
    // one.
    void drop() {
        for (size_t i = 0; i < boxes.size(); ++i) {
            // Six columns by five rows, 3 apart, which is more than a box's diagonal of about 2.5,
            // so no two overlap at any tilt. The integer division i / 6 picks the row: box 29 goes
            // to (7, 16.7, 4). The lowest starts at 8, clear of the 4-high peaks.
            boxes[i]->transform().setPosition({(i % 6) * 3.0f - 8, 8.0f + i * 0.3f, (i / 6) * 3.0f - 8});
            boxes[i]->transform().setEulerAngles({i * 7.0f, i * 13.0f, i * 3.0f});
            boxes[i]->getComponent<Rigidbody>()->setVelocity({0, 0, 0});
        }
    }
};

void BM_StepTumbling(benchmark::State& state) {
    Boxes b(true);
    int frames = 0;
    for (auto _ : state) {
        // 100 frames of 0.02 s make the 2 s between drops. The drop itself falls inside the timed
        // loop.
        if (++frames % 100 == 0) b.drop();
        b.engine.runFrame(Step);
    }
}
BENCHMARK(BM_StepTumbling)->Unit(benchmark::kMicrosecond);

void BM_StepSettling(benchmark::State& state) {
    // After 60 s most boxes sleep; the rest still creep down the slopes.
    Boxes b(false);
    b.engine.runFrames(3000, Step);
    int asleep = 0;
    // Counted before timing starts, so the counter describes the state the timed steps begin from.
    for (GameObject* o : b.boxes) asleep += o->getComponent<Rigidbody>()->isSleeping();
    for (auto _ : state) b.engine.runFrame(Step);
    state.counters["asleep"] = asleep;
}
BENCHMARK(BM_StepSettling)->Unit(benchmark::kMicrosecond);

void BM_RaycastOnTerrain(benchmark::State& state) {
    Boxes b(false);
    b.engine.runFrames(500, Step);
    RaycastHit hit;
    float x = 0;
    for (auto _ : state) {
        // Sweeps x from about -50 to 50, and z over half that range, so the rays strike varied
        // terrain yet stay inside its edges at 64.
        x = x > 50 ? -50 : x + 0.37f;
        benchmark::DoNotOptimize(b.physics.raycast({x, 50, x * 0.5f}, {0, -1, 0}, hit));
    }
}
BENCHMARK(BM_RaycastOnTerrain)->Unit(benchmark::kMicrosecond);

void BM_RaycastAmongTrees(benchmark::State& state) {
    // The forest: 1,000 static trunks (each query first checks every collider for a move).
    Boxes b(false);
    for (int i = 0; i < 1000; ++i) {
        GameObject& tree = b.engine.scene().create("tree");
        // 40 columns 3 apart and 25 rows 5 apart: x runs from -60 to 57, z from -60 to 60.
        tree.transform().setPosition({(i % 40) * 3.0f - 60, 2, (i / 40) * 5.0f - 60});
        tree.addComponent<BoxCollider>().setSize({0.4f, 6, 0.4f});
    }
    b.engine.runFrames(500, Step);
    RaycastHit hit;
    float x = 0;
    for (auto _ : state) {
        x = x > 50 ? -50 : x + 0.37f;
        // Cast level along the rows' depth; the limit of 120 just reaches the last row at z = 60.
        // Trunks are 0.4 wide in columns 3 apart, so the sweep in x gives both rays in line with a
        // column and rays between columns.
        benchmark::DoNotOptimize(b.physics.raycast({x, 1, -60}, {0, 0, 1}, hit, 120));
    }
}
BENCHMARK(BM_RaycastAmongTrees)->Unit(benchmark::kMicrosecond);

// The same load as BM_StepTumbling plus the 1,000 trunks, so the difference between the two is
// what static colliders add to a step.
void BM_StepAmongTrees(benchmark::State& state) {
    Boxes b(true);
    for (int i = 0; i < 1000; ++i) {
        GameObject& tree = b.engine.scene().create("tree");
        tree.transform().setPosition({(i % 40) * 3.0f - 60, 2, (i / 40) * 5.0f - 60});
        tree.addComponent<BoxCollider>().setSize({0.4f, 6, 0.4f});
    }
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 100 == 0) b.drop();
        b.engine.runFrame(Step);
    }
}
BENCHMARK(BM_StepAmongTrees)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
