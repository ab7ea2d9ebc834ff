#pragma once

// Still to be filled by the crane's owner: the per-frame crane update (joysticks, sliders,
// rotator levelling, hydraulic sound), RotateTransform, ReleaseSmooth, ReleaseSmoothAll, and the
// ManipulatorScrollbar, CraneMode and DriveMode components. What is here is the two rest poses the
// level start puts the crane into, with the rest values they capture.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class AudioSource;
}

namespace loghaul {

// The timber crane on a logging car: slewing base, two booms, rotator and a two-jaw grapple.
class Manipulator : public platform::Component {
  public:
    float sensitivity = 1;
    platform::Ref<platform::AudioSource> hydSound;
    platform::Ref<platform::GameObject> rotTransform;
    platform::Ref<platform::GameObject> unit1;
    platform::Ref<platform::GameObject> unit2;
    platform::Ref<platform::GameObject> unit3;
    platform::Ref<platform::GameObject> unit4_top;
    platform::Ref<platform::GameObject> unit4_bottom;
    float unit3rotX = 0;
    float unit3rotZ = 0;
    float unit1def = 0;
    float unit2def = 0;
    float unit4tdef = 0;
    float unit4bdef = 0;
    bool playSound = false;

    void CheckDefaults();
    // The working rest pose.
    void ReleaseAll();
    // The folded transport pose.
    void ReleaseUp();

  private:
    void setPose(float rotatorPitch, float lowerJawPitch);
};

}  // namespace loghaul
