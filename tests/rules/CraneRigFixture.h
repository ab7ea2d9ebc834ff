/*
 * Builds a crane as a chain of nested transforms under a car, gives it one slider per movable
 * unit, and steps the engine by hand so a test can read the joint angles after each move. Input
 * goes in through hold() and letGo() on a slider or stick() on a named axis; it reaches the joints
 * only once frame() or frames() has run. Results come back through local(), pitch() and yaw(),
 * which return raw Euler readings; truePitch() turns a full reading into one continuous angle.
 */
#pragma once

// A bare timber crane (the joints as the truck carries them, without the truck) on the real engine,
// driven through its real sliders and the input service's named axes.

#include <cmath>
#include <string>
#include <vector>

#include "equipment/Manipulator.h"
#include "equipment/ManipulatorScrollbar.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/math/Angles.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/UiSystem.h"

namespace crane_test {

using namespace platform;
using loghaul::Manipulator;
using loghaul::ManipulatorScrollbar;

// The true pitch of a joint from its read-back: mirrored readings stand for pitches past 90,
// and readings above 180 for negative ones. In (-180, 180].
inline float truePitch(const glm::vec3& e) {
    // A yaw reading of 90 or more either way means the Euler angles flipped, so the pitch has to
    // be unfolded. A reading of x = 80, y = 180 gives 180 - 80 = 100; x = 350, y = 0 is not
    // mirrored and wraps to -10.
    const bool mirrored = std::abs(angles::deltaAngle(0, e.y)) >= 90;
    const float p = mirrored ? 180 - e.x : e.x;
    return angles::deltaAngle(0, p);
}

struct CraneRig {
    Engine engine;
    // The initialisers run in declaration order: the engine must exist before the UI system is
    // installed on it, and input is taken from that UI system. Keep these three members in this
    // order.
    UiSystem& ui = UiSystem::install(engine);
    Input& input = ui.input();
    GameObject& car = engine.scene().create("Car");
    GameObject* base = nullptr;
    GameObject* boom1 = nullptr;
    GameObject* boom2 = nullptr;
    GameObject* rotator = nullptr;
    GameObject* jawTop = nullptr;
    GameObject* jawBottom = nullptr;
    Manipulator* crane = nullptr;
    ManipulatorScrollbar* slider1 = nullptr;
    ManipulatorScrollbar* slider2 = nullptr;
    ManipulatorScrollbar* slider3 = nullptr;
    ManipulatorScrollbar* slider4 = nullptr;
    AudioSource* sound = nullptr;

    CraneRig() {
        Scene& s = engine.scene();
        GameObject& pillar = s.create("Pillar", &car.transform());
        pillar.transform().setLocalPosition({0, 2.25f, 1.1f});
        base = &s.create("Base", &pillar.transform());
        base->transform().setLocalPosition({0, 0.62f, 0});
        boom1 = &s.create("Boom1", &base->transform());
        boom1->transform().setLocalPosition({0, 0.6f, 0});
        // Each offset is relative to the parent joint. With no rotation the boom2 pivot stands
        // 2.25 + 0.62 + 0.6 + 3.2 = 6.67 above the car's origin, and the rotator hangs 5 behind it
        // along -Z.
        boom2 = &s.create("Boom2", &boom1->transform());
        boom2->transform().setLocalPosition({0, 3.2f, 0});
        rotator = &s.create("Rotator", &boom2->transform());
        rotator->transform().setLocalPosition({0, 0, -5});
        jawTop = &s.create("JawTop", &rotator->transform());
        jawTop->transform().setLocalPosition({0, -0.6f, -0.14f});
        jawBottom = &s.create("JawBottom", &rotator->transform());
        jawBottom->transform().setLocalPosition({0, -0.6f, 0.14f});

        GameObject& hyd = s.create("Hydraulics", &car.transform());
        sound = &hyd.addComponent<AudioSource>();
        sound->playOnAwake = false;
        sound->loop = true;
        // 800 samples at 8000 Hz last 0.1 s, so the hum needs the loop flag to outlast a longer
        // move.
        sound->setClip(AudioClip::create("hum", 8000, 1, std::vector<float>(800, 0.1f)));

        GameObject& panel = s.create("CranePanel");
        auto slider = [&](const char* name) {
            GameObject& o = s.create(name, &panel.transform());
            o.addComponent<Scrollbar>();
            return &o.addComponent<ManipulatorScrollbar>();
        };
        slider1 = slider("Boom1Slider");
        slider2 = slider("Boom2Slider");
        slider3 = slider("RotatorSlider");
        slider4 = slider("GrappleSlider");

        crane = &car.addComponent<Manipulator>();
        crane->sensitivity = 1;
        crane->hydSound = sound;
        crane->unit1Scroll = slider1;
        crane->unit2Scroll = slider2;
        crane->unit3Scroll = slider3;
        crane->unit4Scroll = slider4;
        crane->rotTransform = base;
        crane->unit1 = boom1;
        crane->unit2 = boom2;
        crane->unit3 = rotator;
        crane->unit4_top = jawTop;
        crane->unit4_bottom = jawBottom;
        // Comes last, once the sliders and joints are assigned, so every test starts from released
        // controls.
        crane->ReleaseAll();
    }

    void frame(double dt = 1.0 / 60) { engine.runFrame(dt); }
    void frames(int n, double dt = 1.0 / 60) { engine.runFrames(n, dt); }

    // Holds a slider at `value` (0..1) the way a finger does: down, then the widget follows.
    static void hold(ManipulatorScrollbar& s, float value) {
        // The press is sent only once, so repeated calls move a held slider without pressing it
        // again.
        if (!s.pressed) s.onPointerDown({});
        s.scrollbar->setValue(value);
    }
    static void letGo(ManipulatorScrollbar& s) { s.onPointerUp({}); }
    void stick(const char* axis, float value) { input.virtualInput().setAxis(axis, value); }

    // The raw reading can be mirrored past 90 degrees; pass this whole vector to truePitch() when
    // a joint may swing that far, since pitch() alone loses the yaw that shows the flip.
    static glm::vec3 local(const GameObject* o) { return o->transform().localEulerAngles(); }
    static float pitch(const GameObject* o) { return local(o).x; }
    static float yaw(const GameObject* o) { return local(o).y; }
};

}  // namespace crane_test
