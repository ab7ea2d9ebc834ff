#pragma once

#include <functional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/Trailer.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleFactory.h"

// A headless world for the vehicle tests: the real engine and physics at the game's fixed step,
// a heightfield ground, and a truck (with or without its trailer) driven through its controls.
struct VehicleTestWorld {
    static constexpr float kStep = 0.02f;

    platform::Engine engine;
    platform::PhysicsWorld& physics;
    platform::VehicleController* truck = nullptr;
    platform::Trailer* trailer = nullptr;
    platform::HeightfieldCollider* ground = nullptr;

    VehicleTestWorld() : physics(engine.emplace<platform::PhysicsWorld>(engine)) {
        engine.time().fixedDeltaTime = kStep;
    }

    // Ground along +Z from z0 to z0 + length, `width` wide (centred on x = 0), its height a
    // function of x and z.
    void makeTerrain(const std::function<float(float x, float z)>& height, float z0, float length,
                     float width) {
        const int columns = static_cast<int>(width) + 1;
        const int rows = static_cast<int>(length) + 1;
        std::vector<float> h(static_cast<size_t>(columns) * rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                h[static_cast<size_t>(r) * columns + c] = height(static_cast<float>(c) - width / 2, z0 + r);
        auto& obj = engine.scene().create("Ground");
        ground = &obj.addComponent<platform::HeightfieldCollider>();
        ground->setHeights(std::move(h), columns, rows, 1, 1);
        obj.transform().setPosition({-width / 2, 0, z0});
    }
    void makeGround(const std::function<float(float z)>& height, float z0 = -100, float length = 1400,
                    float width = 120) {
        makeTerrain([&](float, float z) { return height(z); }, z0, length, width);
    }
    void makeFlat() {
        makeGround([](float) { return 0.0f; }, -300, 1600);
    }
    // Flat, then a slope of `grade` (rise over run) from z = start for `run` metres, then level.
    void makeRamp(float grade, float start = 30, float run = 120) {
        makeGround([=](float z) {
            if (z < start) return 0.0f;
            return grade * std::min(z - start, run);
        });
    }

    platform::VehicleController& spawn(bool withTrailer = false, glm::vec3 at = {0, 1.45f, 0},
                                       glm::quat rotation = glm::quat(1, 0, 0, 0)) {
        truck = &platform::buildTruck(engine.scene(), {}, at, rotation);
        truck->playerDriven = false;
        truck->engineStartDelay = 0;
        truck->KillOrStartEngine();
        if (withTrailer) trailer = &platform::buildTrailer(engine.scene(), *truck);
        settle();
        return *truck;
    }
    // Lets the suspension take the load.
    void settle(float seconds = 2) { run(seconds); }

    void run(float seconds) { engine.runSeconds(seconds, kStep); }
    // Runs until `done` or `seconds` pass; returns true when done.
    bool runUntil(float seconds, const std::function<bool()>& done) {
        for (float t = 0; t < seconds; t += kStep) {
            engine.runFrame(kStep);
            if (done()) return true;
        }
        return false;
    }
    glm::vec3 position() const { return truck->transform().position(); }
    // Roll in degrees either way of upright.
    float roll() const {
        const float z = truck->transform().eulerAngles().z;
        return z > 180 ? 360 - z : z;
    }
    // Heading in degrees about the vertical, 0 along +Z, positive to the right (+X).
    float heading() const {
        const glm::vec3 f = truck->transform().forward();
        return std::atan2(f.x, f.z) * 57.2957795f;
    }
};
