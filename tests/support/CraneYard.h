#pragma once

// The game's truck (TruckBuilder, with its crane and the crane's logic) standing level on flat
// ground, held still as crane control holds it, and worked through the crane part of its controls
// as any driver but the player works it.

#include <cmath>
#include <vector>

#include "content/ContentNames.h"
#include "content/TruckBuilder.h"
#include "equipment/Manipulator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/math/Angles.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul::test {

// The true pitch of a joint from its read-back: mirrored readings stand for pitches past 90,
// and readings above 180 for negative ones. In (-180, 180].
inline float truePitch(const glm::vec3& e) {
    const bool mirrored = std::abs(platform::angles::deltaAngle(0, e.y)) >= 90;
    return platform::angles::deltaAngle(0, mirrored ? 180 - e.x : e.x);
}

struct CraneYard {
    static constexpr float kStep = 0.02f;

    platform::Engine engine;
    platform::PhysicsWorld& physics = engine.emplace<platform::PhysicsWorld>(engine);
    platform::UiSystem& ui = platform::UiSystem::install(engine);
    content::TruckParts truck;
    Manipulator* crane = nullptr;
    platform::GameObject* car = nullptr;

    CraneYard() {
        engine.time().fixedDeltaTime = kStep;
        const int n = 121;
        platform::GameObject& ground = engine.scene().create("Ground");
        ground.layer = content::layers::Ground;
        ground.addComponent<platform::HeightfieldCollider>().setHeights(std::vector<float>(n * n, 0.0f), n, n,
                                                                        1, 1);
        ground.transform().setPosition({-60, 0, -60});
        truck = content::TruckBuilder::build(engine.scene(), {0, 0.5f, 0}, 0);
        car = truck.car.get();
        crane = truck.manipulator.get();
        engine.runSeconds(3, kStep);  // onto its wheels
        for (platform::GameObject* o : {truck.car.get(), truck.trailer.get()})
            o->getComponent<platform::Rigidbody>()->setKinematic(true);
        // Exactly level, so that the rest pose's world angles read 0.
        const glm::vec3 at = car->transform().position();
        car->transform().setPositionAndRotation(at, glm::quat(1, 0, 0, 0));
        crane->ReleaseAll();
        frame();
    }

    // What the crane is asked this frame on: set by the test, as the autopilot sets it.
    platform::CraneControls& controls() {
        truck.controller->playerDriven = false;
        return truck.controller->controls.crane;
    }
    void frame(double dt = 1.0 / 60) { engine.runFrame(dt); }
    void frames(int n, double dt = 1.0 / 60) { engine.runFrames(n, dt); }
    void run(float seconds) { engine.runSeconds(seconds, kStep); }

    static glm::vec3 local(const platform::GameObject* o) { return o->transform().localEulerAngles(); }
    static float pitch(const platform::GameObject* o) { return local(o).x; }
    static float yaw(const platform::GameObject* o) { return local(o).y; }
};

}  // namespace loghaul::test
