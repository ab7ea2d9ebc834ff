#include <benchmark/benchmark.h>

#include "content/map/MapLayout.h"

using namespace loghaul::content;

// The whole map from its seed: relief, roads, terrain, trees and every placed record. Part of the
// game's start-up, which must stay under 300 ms headless.
static void BM_BuildMapLayout(benchmark::State& state) {
    for (auto _ : state) {
        MapLayout map;
        benchmark::DoNotOptimize(map.trees().data());
    }
}
BENCHMARK(BM_BuildMapLayout)->Unit(benchmark::kMillisecond);

static void BM_BuildTerrainMesh(benchmark::State& state) {
    const MapLayout map;
    for (auto _ : state) {
        TerrainMesh mesh = map.terrain().buildMesh(1);
        benchmark::DoNotOptimize(mesh.positions.data());
    }
}
BENCHMARK(BM_BuildTerrainMesh)->Unit(benchmark::kMillisecond);

static void BM_TerrainHeight(benchmark::State& state) {
    const MapLayout map;
    float x = -300.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.terrain().height(x, 0.37f * x));
        x = x > 300.0f ? -300.0f : x + 0.71f;
    }
}
BENCHMARK(BM_TerrainHeight);

BENCHMARK_MAIN();
