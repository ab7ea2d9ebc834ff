// One physics step of the truck with its trailer on a hilly heightfield, driving a wide circle;
// then the same with 30 logs on the terrain around it, rolling or come to rest.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/Trailer.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleFactory.h"

namespace {

using namespace platform;

constexpr float kStep = 0.02f;
constexpr int kSize = 257;  // samples a side, 1 m apart

float hillHeight(float x, float z) {
    return 1.5f * std::sin(x * 0.05f) * std::cos(z * 0.04f);
}

struct Rig {
    Engine engine;
    PhysicsWorld& physics;
    VehicleController* truck = nullptr;

    Rig(int logs, bool logsRest) : physics(engine.emplace<PhysicsWorld>(engine)) {
        engine.time().fixedDeltaTime = kStep;
        std::vector<float> h(static_cast<size_t>(kSize) * kSize);
        const float half = (kSize - 1) / 2.0f;
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c)
                h[static_cast<size_t>(r) * kSize + c] = hillHeight(c - half, r - half);
        auto& ground = engine.scene().create("Ground");
        ground.addComponent<HeightfieldCollider>().setHeights(std::move(h), kSize, kSize, 1, 1);
        ground.transform().setPosition({-half, 0, -half});

        truck = &buildTruck(engine.scene(), {}, {0, hillHeight(0, 0) + 1.6f, 0});
        truck->playerDriven = false;
        truck->engineStartDelay = 0;
        truck->KillOrStartEngine();
        buildTrailer(engine.scene(), *truck);
        for (int i = 0; i < logs; ++i) {
            const float a = static_cast<float>(i) * 0.7f;
            const float x = 20 * std::cos(a) + static_cast<float>(i % 3), z = 20 * std::sin(a) + 10;
            auto& log = engine.scene().create("Log");
            log.tag = "Cargo";
            auto& cyl = log.addComponent<CylinderCollider>();
            cyl.setRadius(0.25f);
            cyl.setHeight(6);
            cyl.setDirection(2);
            auto& rb = log.addComponent<Rigidbody>();
            rb.setMass(300);
            // Resting logs fall asleep; rolling ones keep colliding with the terrain every step.
            if (logsRest) rb.setSleepThreshold(0.5f);
            log.transform().setPosition({x, hillHeight(x, z) + 1, z});
        }
        truck->maxspeed = 30;
        truck->controls.throttle = 1;
        truck->controls.steer = 0.3f;
        engine.runSeconds(5, kStep);  // settled and under way
    }
};

// Args: logs, whether the logs may fall asleep once they lie still.
void BM_TruckWithTrailerStep(benchmark::State& state) {
    Rig rig(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) rig.engine.runFrame(kStep);
    state.counters["speed_kmh"] = rig.truck->speed;
    state.counters["grounded"] = rig.truck->groundedWheels();
}
BENCHMARK(BM_TruckWithTrailerStep)->Args({0, 0})->Args({30, 0})->Args({30, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
