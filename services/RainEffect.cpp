#include "services/RainEffect.h"

#include "gameplay/GameMaster.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/graphics/ParticleEmitter.h"
#include "platform/physics/Collider.h"
#include "platform/util/Random.h"

namespace loghaul {

void RainEffect::onStart() {
    drawRain();
    SetPhisicsMaterialProperties();
    startRoutine(ChangeRainState());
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
        const float v = platform::Random::shared().value();
        const bool rain = v > kRainChanceAbove;
        RainIntensity = rain ? 1.0f : 0.0f;
        if (GameMaster* gm = GameMaster::instance) {
            gm->rain = rain;
            gm->inDirt = RainIntensity > 0;
        }
        co_await platform::wait::seconds(kDrawInterval);
    }
}

void RainEffect::onFrame() {
    drawRain();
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
