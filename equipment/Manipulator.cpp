#include "equipment/Manipulator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "equipment/ManipulatorScrollbar.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/math/Angles.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul {

namespace {

float lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// A reading of a joint pitched past 90 degrees has its yaw and roll turned half round.
bool readsMirrored(const glm::vec3& euler) {
    return std::abs(platform::angles::deltaAngle(0, euler.y)) >= 90;
}

// The reading of an angle in the turn (x - 360, x or x + 360) nearest the range [lo, hi], so a
// joint whose range crosses 0 moves the short way whichever side of 0 it reads.
float inTurnOf(float x, float lo, float hi) {
    auto distance = [&](float a) { return a < lo ? lo - a : (a > hi ? a - hi : 0.0f); };
    float best = x;
    for (float a : {x - 360, x + 360})
        if (distance(a) < distance(best)) best = a;
    return best;
}

}  // namespace

void Manipulator::CheckDefaults() {
    const glm::vec3 rotator = unit3->transform().eulerAngles();
    unit3rotZ = rotator.z;
    unit3rotX = rotator.x;
    unit1def = unit1->transform().localEulerAngles().x + 30;
    unit2def = unit2->transform().localEulerAngles().x;
    unit4tdef = unit4_top->transform().localEulerAngles().x;
    unit4bdef = unit4_bottom->transform().localEulerAngles().x;
}

void Manipulator::setPose(float rotatorPitch, float lowerJawPitch) {
    rotTransform->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    unit1->transform().setLocalEulerAngles({0, 0, 0});
    unit2->transform().setLocalEulerAngles({0, 0, 0});
    unit3->transform().setLocalEulerAngles({rotatorPitch, 0, 0});
    unit4_top->transform().setLocalEulerAngles({30, 0, 0});
    unit4_bottom->transform().setLocalEulerAngles({lowerJawPitch, 0, 0});
    CheckDefaults();
}

void Manipulator::ReleaseAll() {
    setPose(0, -34);
}

void Manipulator::ReleaseUp() {
    setPose(20.9f, -4);
}

void Manipulator::ReleaseSmoothAll() {
    for (platform::Ref<platform::GameObject>* unit :
         {&unit4_top, &unit4_bottom, &unit2, &unit1, &rotTransform}) {
        if (!*unit) {
            platform::Log::warning("Manipulator.ReleaseSmoothAll on '" + gameObject().name +
                                   "': a crane joint is not set");
            continue;
        }
        startRoutine(ReleaseSmooth(**unit));
    }
}

platform::Routine Manipulator::ReleaseSmooth(platform::GameObject& unit) {
    platform::Ref<platform::GameObject> joint(unit);
    const bool isBase = rotTransform == &unit;
    while (joint) {
        const glm::vec3 e = joint->transform().localEulerAngles();
        // The reading itself goes to 0: a base just below 360 turns the long way round. A joint
        // read back mirrored has no yaw of its own (its 180 stands for its pitch), so it stays.
        if (e.y <= 1 || (!isBase && readsMirrored(e))) co_return;
        co_await platform::wait::seconds(0.02);
        if (!joint) co_return;
        const glm::vec3 now = joint->transform().localEulerAngles();
        const float yaw = lerp(now.y, 0, engine().time().deltaTime);
        // The base is a pure yaw joint; any other keeps its pitch and roll.
        joint->transform().setLocalEulerAngles(isBase ? glm::vec3(0, yaw, 0) : glm::vec3(now.x, yaw, now.z));
    }
}

void Manipulator::RotateTransform(float minRot, float maxRot, platform::GameObject& unit,
                                  ManipulatorScrollbar& scrollbar, bool invert) {
    // The centre, 0.5, is exactly 0 as an axis.
    RotateTransform(minRot, maxRot, unit, 2 * (scrollbar.value - 0.5f), invert);
}

void Manipulator::RotateTransform(float minRot, float maxRot, platform::GameObject& unit, float input,
                                  bool invert) {
    if (invert) input = -input;
    if (input == 0) return;
    const glm::vec3 e = unit.transform().localEulerAngles();
    const float x = inTurnOf(e.x, minRot, maxRot);
    const float target = input < 0 ? minRot : maxRot;
    const float next = lerp(x, target, engine().time().deltaTime * sensitivity);
    if (next == 0) return;
    unit.transform().setLocalEulerAngles({next, e.y, e.z});
    playSound = true;
}

platform::CraneControls Manipulator::screenControls() {
    platform::CraneControls c;
    c.turn = axis(kBaseAxis);
    c.grappleTurn = axis(kRotatorAxis);
    if (unit1Scroll) c.boom1 = unit1Scroll->axis();
    if (unit2Scroll) c.boom2 = unit2Scroll->axis();
    if (unit4Scroll) c.grapple = unit4Scroll->axis();
    return c;
}

void Manipulator::onStart() {
    if (!car) car = gameObject().getComponent<platform::VehicleController>();
    if (car) {
        platform::Ref<Manipulator> self = this;
        car->playerInput.craneScreen = [self](platform::CraneControls& c) {
            if (self) c = self->screenControls();
        };
        hooked_ = true;
    }
    if (grip || !unit3) return;
    grip = unit3->getComponent<GrappleGrip>();
    if (grip) return;
    auto& g = unit3->addComponent<GrappleGrip>();
    g.jawTop = unit4_top;
    g.jawBottom = unit4_bottom;
    grip = &g;
}

void Manipulator::onDestroy() {
    if (hooked_ && car) car->playerInput.craneScreen = nullptr;
    hooked_ = false;
}

platform::CraneControls Manipulator::controls() {
    if (!car) {
        if (!warnedCar_)
            platform::Log::warning("Manipulator on '" + gameObject().name +
                                   "': no car's controls to read; the crane does not move");
        warnedCar_ = true;
        return {};
    }
    platform::VehicleController& vc = *car;
    // The physics step reads the player's controls less often than frames come.
    if (vc.playerDriven)
        vc.controls.crane = vc.canControl ? vc.playerInput.readCrane() : platform::CraneControls{};
    vc.craneControlsTaken.raise(vc.controls.crane);
    return vc.controls.crane;
}

void Manipulator::onFrame() {
    playSound = false;
    if (!ready()) return;
    const platform::CraneControls in = controls();
    slew(*rotTransform, in.turn, false);
    slew(*unit3, in.grappleTurn, true);
    levelRotator();
    RotateTransform(unit1def - 69.7f, unit1def, *unit1, in.boom1, false);
    if (in.boom2 != 0) {
        if (!readsMirrored(unit2->transform().localEulerAngles()))
            RotateTransform(-60, 123.5f, *unit2, in.boom2, false);
        else
            RotateTransform(unit2def, unit2def + 183.5f, *unit2, in.boom2, true);
    }
    RotateTransform(unit4tdef - 30, unit4tdef, *unit4_top, in.grapple, false);
    RotateTransform(unit4bdef, unit4bdef + 30, *unit4_bottom, in.grapple, true);
    updateSound();
}

void Manipulator::slew(platform::GameObject& joint, float h, bool keepPitch) {
    const glm::vec3 e = joint.transform().localEulerAngles();
    const float dt = engine().time().deltaTime;
    float yaw = 0;
    if (h > 0)
        yaw = lerp(e.y, e.y + kSlewRate, dt);
    else if (h < 0)
        yaw = lerp(e.y, e.y - kSlewRate, dt);
    if (yaw == 0) return;
    joint.transform().setLocalEulerAngles({keepPitch ? e.x : 0.0f, yaw, 0});
    playSound = true;
}

void Manipulator::levelRotator() {
    platform::Transform& t = unit3->transform();
    glm::vec3 w = t.eulerAngles();
    if (w.x != unit3rotX) t.setEulerAngles({unit3rotX, w.y, w.z});
    w = t.eulerAngles();
    if (w.z != unit3rotZ) t.setEulerAngles({w.x, w.y, unit3rotZ});
}

void Manipulator::updateSound() {
    if (!hydSound) return;
    if (playSound) {
        if (!hydSound->isPlaying()) hydSound->play();
    } else {
        hydSound->stop();
    }
}

// Only the on-screen stick: the keys and pad bound to the same names come in through the car's
// keyboard hook, and only in crane control.
float Manipulator::axis(const char* name) {
    auto* input = engine().find<platform::Input>();
    if (!input) {
        if (!warnedInput_) platform::Log::warning("Manipulator: no input service; the crane's sticks read 0");
        warnedInput_ = true;
        return 0;
    }
    return input->virtualInput().axis(name);
}

// The sliders are one source of the car's crane controls among others: a crane without them is
// still worked by keys or another driver.
bool Manipulator::ready() {
    const bool joints = rotTransform && unit1 && unit2 && unit3 && unit4_top && unit4_bottom;
    if (!joints && !warnedMissing_)
        platform::Log::warning("Manipulator on '" + gameObject().name +
                               "': a crane joint is not set; the crane does not move");
    if (!hydSound && !warnedSound_)
        platform::Log::warning("Manipulator on '" + gameObject().name +
                               "': the hydraulic sound is not set; the crane works silently");
    warnedMissing_ = warnedMissing_ || !joints;
    warnedSound_ = warnedSound_ || !hydSound;
    return joints;
}

}  // namespace loghaul
