#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {
class AudioSource;
class Collider;
class ParticleEmitter;
}  // namespace platform

namespace loghaul {

// The rain effect and the weather on it: every 350 s of play a draw starts rain (7 % chance) or
// stops it; while it rains the whole map drives like mud.
class RainEffect : public platform::Component {
  public:
    static constexpr float kRainChanceAbove = 0.93f;
    static constexpr double kDrawInterval = 350;  // s of scaled time
    static constexpr float kWetFrictionLoss = 0.75f;

    // Strength of the drawn rain, 0 to 1; the weather sets it to 0 or 1.
    float RainIntensity = 0;
    // The colliders that carry the terrain's physics material (the ground and the mud patches).
    std::vector<platform::Ref<platform::Collider>> terrainMaterial;
    // How the rain is drawn and heard; either may be left unset.
    platform::Ref<platform::ParticleEmitter> rainParticles;
    platform::Ref<platform::AudioSource> rainSound;
    float fullEmissionRate = 400;  // drops per second at intensity 1

    // The terrain's friction from the configured intensity (once, on the first frame).
    void SetPhisicsMaterialProperties();
    // The weather: a draw now, then one every kDrawInterval seconds, for ever.
    platform::Routine ChangeRainState();

    // Game time of the next draw; and the weather put back as a replay's start had it.
    double nextDrawAt() const { return nextDraw_; }
    void restoreWeather(float intensity, double nextDrawAt);

    void onStart() override;
    void onFrame() override;

  private:
    void drawRain();
    void applyDraw(bool rain);
    platform::Routine drawsFrom(double firstWait);

    platform::RoutineId weather_{};
    double nextDraw_ = 0;
};

}  // namespace loghaul
