// One physics step of the truck with its trailer on a hilly heightfield, driving a wide circle;
// then the same with 30 of the game's logs on the terrain around it, at rest (asleep) or kept
// awake; on a grid of 1 m cells and on the map's own 4 m cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "content/Prefabs.h"
#include "platform/core/Engine.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/Trailer.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleFactory.h"

namespace {

using namespace platform;

constexpr float kStep = 0.02f;
constexpr int kSize = 257;  // samples a side

float hillHeight(float x, float z) {
    return 1.5f * std::sin(x * 0.05f) * std::cos(z * 0.04f);
}

struct Rig {
    Engine engine;
    PhysicsWorld& physics;
    VehicleController* truck = nullptr;

    Rig(int logs, bool logsAwake, float cell) : physics(engine.emplace<PhysicsWorld>(engine)) {
        engine.time().fixedDeltaTime = kStep;
        std::vector<float> h(static_cast<size_t>(kSize) * kSize);
        const float half = (kSize - 1) / 2.0f * cell;
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c)
                h[static_cast<size_t>(r) * kSize + c] = hillHeight(c * cell - half, r * cell - half);
        auto& ground = engine.scene().create("Ground");
        ground.addComponent<HeightfieldCollider>().setHeights(std::move(h), kSize, kSize, cell, cell);
        ground.transform().setPosition({-half, 0, -half});

        truck = &buildTruck(engine.scene(), {}, {0, hillHeight(0, 0) + 1.6f, 0});
        truck->playerDriven = false;
        truck->engineStartDelay = 0;
        truck->KillOrStartEngine();
        buildTrailer(engine.scene(), *truck);
        for (int i = 0; i < logs; ++i) {
            // On a ring, each lying outward from its centre, apart from the next.
            const float a = static_cast<float>(i) * 6.2832f / static_cast<float>(logs);
            const float x = 30 * std::cos(a), z = 30 * std::sin(a) + 10;
            GameObject& log = loghaul::content::Prefabs::makeLog(engine.scene(), nullptr,
                                                                 {x, hillHeight(x, z) + 1, z}, "Log");
            log.transform().setRotation(glm::angleAxis(-a, glm::vec3(0, 1, 0)));
            // Kept awake, a log meets the terrain every step even where it would lie still.
            if (logsAwake) log.getComponent<Rigidbody>()->setNeverSleeps(true);
        }
        truck->maxspeed = 30;
        truck->controls.throttle = 1;
        truck->controls.steer = 0.3f;
        engine.runSeconds(5, kStep);  // settled and under way
    }
};

// Args: logs, whether the logs are kept awake, the terrain's cell in metres.
void BM_TruckWithTrailerStep(benchmark::State& state) {
    Rig rig(static_cast<int>(state.range(0)), state.range(1) != 0, static_cast<float>(state.range(2)));
    for (auto _ : state) rig.engine.runFrame(kStep);
    state.counters["speed_kmh"] = rig.truck->speed;
    state.counters["grounded"] = rig.truck->groundedWheels();
}
BENCHMARK(BM_TruckWithTrailerStep)
    ->ArgsProduct({{0, 30}, {0, 1}, {1, 4}})
    ->ArgNames({"logs", "awake", "cell"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
