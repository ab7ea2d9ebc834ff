/*
 * Owns an engine, registers a physics world with it and offers shortcuts for making objects and
 * advancing time. Tests create a PhysicsScene or derive from it, add shapes, then step it or query
 * physics directly. Objects belong to the engine's scene, so the references returned here end with
 * the struct.
 */
#pragma once

// A real engine with a physics world at a 50 Hz fixed step, and helpers that build bodies.

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace physics_test {

using namespace platform;

constexpr float Step = 0.02f;

struct PhysicsScene {
    // Must stay declared before physics, which the constructor initialises from it.
    Engine engine;
    PhysicsWorld& physics;

    PhysicsScene() : physics(engine.emplace<PhysicsWorld>(engine)) {
        engine.addSystem(physics);
        engine.time().fixedDeltaTime = Step;
    }

    Scene& scene() { return engine.scene(); }
    // Rounded, because dividing by 0.02f can land just beside a whole number and a plain cast
    // could lose a step; 3 seconds give 150.
    void run(float seconds) { engine.runFrames(static_cast<int>(std::lround(seconds / Step)), Step); }
    void frames(int n) { engine.runFrames(n, Step); }

    GameObject& box(const std::string& name, glm::vec3 pos, glm::vec3 size, float mass = 0) {
        GameObject& o = scene().create(name);
        o.transform().setPosition(pos);
        o.addComponent<BoxCollider>().setSize(size);
        // Mass 0 adds no Rigidbody, so the object stays static.
        if (mass > 0) o.addComponent<Rigidbody>().setMass(mass);
        return o;
    }

    GameObject& sphere(const std::string& name, glm::vec3 pos, float radius, float mass = 0) {
        GameObject& o = scene().create(name);
        o.transform().setPosition(pos);
        o.addComponent<SphereCollider>().setRadius(radius);
        if (mass > 0) o.addComponent<Rigidbody>().setMass(mass);
        return o;
    }

    // The slab is 1 thick, so its centre lies 0.5 below the wanted surface.
    GameObject& floor(float y = 0) { return box("floor", {0, y - 0.5f, 0}, {100, 1, 100}); }
};

// Rolling hills with a flat plateau of height `plateau` in the middle.
inline std::vector<float> hills(int cols, int rows, float spacing, float plateau) {
    std::vector<float> h(static_cast<size_t>(cols) * rows);
    const float cx = (cols - 1) * spacing * 0.5f, cz = (rows - 1) * spacing * 0.5f;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Measured from the middle of the grid.
            const float x = c * spacing - cx, z = r * spacing - cz;
            const float d = std::sqrt(x * x + z * z);
            h[static_cast<size_t>(r) * cols + c] =
                d < 6 ? plateau : plateau + 2.0f * std::sin(x * 0.15f) * std::cos(z * 0.2f) + (d - 6) * 0.1f;
        }
    return h;
}

}  // namespace physics_test
