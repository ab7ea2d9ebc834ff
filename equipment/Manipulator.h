#pragma once

// The configured references' types are complete here, so that wiring code can assign them.
#include "equipment/GrappleGrip.h"
#include "equipment/ManipulatorScrollbar.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/ui/Joystick.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleControls.h"

namespace loghaul {

// The timber crane on a logging car: slewing base, two booms, rotator and a two-jaw grapple. It
// only turns the joints' transforms; the colliders on them do the pushing. It is worked through the
// car's controls (their crane part), which the player's sticks, sliders, keys and pad fill while the
// player drives, and any other driver fills itself.
class Manipulator : public platform::Component {
  public:
    // Fraction of the remaining way to a limit that a slider-driven joint covers per second.
    float sensitivity = 1;
    platform::Ref<platform::AudioSource> hydSound;
    // Only its axes are read (through the input service), never the stick itself.
    platform::Ref<platform::Joystick> rotateJoystick;
    platform::Ref<ManipulatorScrollbar> unit1Scroll;
    platform::Ref<ManipulatorScrollbar> unit2Scroll;
    // Kept for the scene; the rotator turns by its axis, never by this slider.
    platform::Ref<ManipulatorScrollbar> unit3Scroll;
    platform::Ref<ManipulatorScrollbar> unit4Scroll;
    platform::Ref<platform::GameObject> rotTransform;
    platform::Ref<platform::GameObject> unit1;
    platform::Ref<platform::GameObject> unit2;
    platform::Ref<platform::GameObject> unit3;
    platform::Ref<platform::GameObject> unit4_top;
    platform::Ref<platform::GameObject> unit4_bottom;
    // The car whose controls work the crane; the controller on this object when not set.
    platform::Ref<platform::VehicleController> car;
    // What makes the grapple hold a log; one is put on the rotator at the start when not set.
    platform::Ref<GrappleGrip> grip;
    float unit3rotX = 0;
    float unit3rotZ = 0;
    float unit1def = 0;
    float unit2def = 0;
    float unit4tdef = 0;
    float unit4bdef = 0;
    bool playSound = false;

    // Names of the virtual axes the two on-screen sticks feed.
    static constexpr const char* kBaseAxis = "RotationStickHor";
    static constexpr const char* kRotatorAxis = "RotationHandHor";
    static constexpr float kSlewRate = 30;  // degrees per second, whatever the deflection

    void CheckDefaults();
    // The working rest pose.
    void ReleaseAll();
    // The folded transport pose.
    void ReleaseUp();
    // Turns the base (and any other joint that has a yaw) back to a yaw of 0, smoothly.
    void ReleaseSmoothAll();
    platform::Routine ReleaseSmooth(platform::GameObject& unit);
    // One frame of a pitch joint's travel toward the limit on the slider's side of its centre.
    void RotateTransform(float minRot, float maxRot, platform::GameObject& unit,
                         ManipulatorScrollbar& scrollbar, bool invert);
    // The same for a control axis in [-1, 1] (only its sign counts; 0 moves nothing).
    void RotateTransform(float minRot, float maxRot, platform::GameObject& unit, float input, bool invert);
    // What the on-screen sticks and sliders ask of the crane now.
    platform::CraneControls screenControls();

    void onStart() override;
    void onFrame() override;
    void onDestroy() override;

  private:
    void setPose(float rotatorPitch, float lowerJawPitch);
    void slew(platform::GameObject& joint, float input, bool keepPitch);
    platform::CraneControls controls();
    void levelRotator();
    void updateSound();
    float axis(const char* name);
    bool ready();

    bool warnedMissing_ = false;
    bool warnedInput_ = false;
    bool warnedCar_ = false;
    bool warnedSound_ = false;
    bool hooked_ = false;
};

}  // namespace loghaul
