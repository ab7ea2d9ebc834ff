// Frame cost of the engine core: an empty scene, and 1,000 objects with one per-frame component.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"

namespace {

class Spinner : public platform::Component {
  public:
    void onFrame() override { angle += engine().time().deltaTime; }
    float angle = 0;
};

void BM_EmptySceneFrame(benchmark::State& state) {
    platform::Engine engine;
    for (auto _ : state) engine.runFrame(1.0 / 60.0);
}
BENCHMARK(BM_EmptySceneFrame);

void BM_FrameWithComponents(benchmark::State& state) {
    platform::Engine engine;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) engine.scene().create("o" + std::to_string(i)).addComponent<Spinner>();
    // A frame at the fixed step runs one physics step too: fixed, frame and late calls per component.
    engine.time().fixedDeltaTime = 1.0f / 60.0f;
    for (auto _ : state) engine.runFrame(1.0 / 60.0);
    state.counters["ns_per_component_frame"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithComponents)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
