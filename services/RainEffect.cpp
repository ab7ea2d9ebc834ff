/*
 * Draws the weather at fixed intervals and keeps the rain's particles, sound and the GameMaster's
 * flags in step with it. RainIntensity is the shared state: applyDraw sets it and drawRain reads
 * it every frame. One routine at a time makes the draws, and its id is kept so that restoreWeather
 * can replace it.
 */
#include "services/RainEffect.h"

#include "gameplay/GameMaster.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/graphics/ParticleEmitter.h"
#include "platform/physics/Collider.h"
#include "platform/util/Random.h"

namespace loghaul {

void RainEffect::onStart() {
    drawRain();
    // Runs before the routine starts, since the first draw overwrites the configured intensity.
    // Intensity 1 gives friction 0.25, and 0 gives 1.
    SetPhisicsMaterialProperties();
    weather_ = startRoutine(ChangeRainState());
}

void RainEffect::SetPhisicsMaterialProperties() {
    const float friction = 1 - kWetFrictionLoss * RainIntensity;
    for (const auto& ref : terrainMaterial)
        if (ref) ref->friction = friction;
}

platform::Routine RainEffect::ChangeRainState() {
    if (GameMaster::instance)
        GameMaster::current().rain = false;
    else
        platform::Log::warning("RainEffect: no GameMaster; the weather changes only the drawn rain");
    for (;;) {
        applyDraw(platform::Random::shared().value() > kRainChanceAbove);
        nextDraw_ = engine().time().time + kDrawInterval;
        co_await platform::wait::seconds(kDrawInterval);
    }
}

void RainEffect::applyDraw(bool rain) {
    RainIntensity = rain ? 1.0f : 0.0f;
    if (GameMaster* gm = GameMaster::instance) {
        gm->rain = rain;
        gm->inDirt = RainIntensity > 0;
    }
}

void RainEffect::restoreWeather(float intensity, double nextDrawAt) {
    // The old routine must end first, or two would draw side by side.
    stopRoutine(weather_);
    applyDraw(intensity > 0);
    nextDraw_ = nextDrawAt;
    // Turns a game time into a wait: a draw due at 400 restored at time 100 waits 300 seconds.
    weather_ = startRoutine(drawsFrom(nextDrawAt - engine().time().time));
}

// Waits before its first draw, unlike ChangeRainState, so the restored weather lasts until its
// draw is due.
platform::Routine RainEffect::drawsFrom(double firstWait) {
    co_await platform::wait::seconds(firstWait);
    for (;;) {
        applyDraw(platform::Random::shared().value() > kRainChanceAbove);
        nextDraw_ = engine().time().time + kDrawInterval;
        co_await platform::wait::seconds(kDrawInterval);
    }
}

void RainEffect::onFrame() {
    drawRain();
    // Repeated each frame because leaving a DirtTrigger clears the flag even while it rains.
    if (RainIntensity > 0 && GameMaster::instance) GameMaster::current().inDirt = true;
}

void RainEffect::drawRain() {
    const bool raining = RainIntensity > 0;
    if (platform::ParticleEmitter* p = rainParticles.get()) {
        p->emissionRate = fullEmissionRate * RainIntensity;
        if (raining && !p->isPlaying()) p->play();
        if (!raining && p->isPlaying()) p->stop();
    }
    if (platform::AudioSource* s = rainSound.get()) {
        s->volume = RainIntensity;
        if (raining && !s->isPlaying()) s->play();
        if (!raining && s->isPlaying()) s->stop();
    }
}

}  // namespace loghaul
