#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class AudioSource;
class EngineModel;
class VehicleController;
}  // namespace platform

namespace loghaul {

// The car's engine note: the idle loop on `source`, played faster as the engine turns faster and
// the throttle opens, and louder with the throttle. It sounds only while the engine runs (a dry
// tank, a broken car or the key turned off silence it) and while the game is being played, so
// the menus and the pause are quiet.
class EngineSound : public platform::Component {
  public:
    platform::Ref<platform::VehicleController> controller;  // the car's, found on this object if unset
    platform::Ref<platform::AudioSource> source;            // plays the looping idle clip

    // Tuning (truck.json, "engineSound").
    float maxPitch = 2.25f;      // playback speed at the top of the engine's range, throttle open
    float throttlePitch = 0.3f;  // share of the rise the throttle gives; the rest follows the rpm
    float idleVolume = 0.5f;     // throttle closed
    float fullVolume = 1.0f;     // throttle open
    float response = 8;          // per second: how quickly the note follows the engine

    // The note for an engine speed and throttle: 1 at idle with the throttle closed, maxPitch at
    // the engine's maximum speed with it open.
    float pitchFor(float rpm, float throttle, const platform::EngineModel& engine) const;
    float volumeFor(float throttle) const;
    // Whether the note should sound now.
    bool shouldSound() const;

    void onStart() override;
    void onFrame() override;
    void onDisable() override;
};

}  // namespace loghaul
