/*
 * Drives one looping audio source from a vehicle's engine. Each onFrame asks shouldSound whether
 * the note may play and stops the source if not. Otherwise it turns rpm and throttle into a target
 * pitch and volume, then starts the loop right at those targets or eases a playing loop towards
 * them. Without a controller, set beforehand or found in onStart, shouldSound stays false.
 */
#include "world/EngineSound.h"

#include <algorithm>
#include <cmath>

#include "gameplay/GameMaster.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/vehicle/EngineModel.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul {

namespace {

// std::clamp would let a NaN through, so anything not finite becomes 0.
float unit(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

// Half the rev range at full throttle gives, with the defaults, 1 + 1.25 * (0.7 * 0.5 + 0.3) =
// 1.81.
float EngineSound::pitchFor(float rpm, float throttle, const platform::EngineModel& engine) const {
    const float range = engine.maxRPM - engine.idleRPM;
    const float speed = range > 0 ? unit((rpm - engine.idleRPM) / range) : 0.0f;
    const float share = unit(throttlePitch);
    return 1 + (maxPitch - 1) * ((1 - share) * speed + share * unit(throttle));
}

float EngineSound::volumeFor(float throttle) const {
    return idleVolume + (fullVolume - idleVolume) * unit(throttle);
}

bool EngineSound::shouldSound() const {
    const platform::VehicleController* vc = controller.get();
    if (!vc || !vc->isActiveAndEnabled() || !vc->engineRunning) return false;
    // With no GameMaster the engine alone decides.
    return !GameMaster::instance || GameMaster::current().gameState == GameState::Play;
}

void EngineSound::onStart() {
    if (!controller) controller = getComponent<platform::VehicleController>();
    if (!controller)
        platform::Log::error("EngineSound on '" + gameObject().name + "': no vehicle controller");
    if (!source) platform::Log::error("EngineSound on '" + gameObject().name + "': no audio source");
}

void EngineSound::onFrame() {
    platform::AudioSource* s = source.get();
    if (!s) return;
    if (!shouldSound()) {
        if (s->isPlaying()) s->stop();
        return;
    }
    // shouldSound has just ruled out a null controller.
    const platform::VehicleController& vc = *controller;
    const float pitch = pitchFor(vc.engineRPM, vc.gasInput, vc.engineModel);
    const float volume = volumeFor(vc.gasInput);
    if (!s->isPlaying()) {
        s->loop = true;
        s->pitch = pitch;
        s->volume = volume;
        s->play();
        return;
    }
    // Eased, so a gear change slides the note rather than jumping it.
    const float k = 1 - std::exp(-std::max(0.0f, response) * engine().time().deltaTime);
    // k lies between 0 and 1, so the pitch cannot overshoot; at response 8 a 0.02 s frame closes
    // 15 % of the gap.
    s->pitch += (pitch - s->pitch) * k;
    s->volume += (volume - s->volume) * k;
}

void EngineSound::onDisable() {
    if (platform::AudioSource* s = source.get()) s->stop();
}

}  // namespace loghaul
