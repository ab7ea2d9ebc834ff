/*
 * Blends the scene's ambient light, fog, sky, sun colour and raindrops from two numbers:
 * daylight(), read from the sun's intensity, and wetness_, which trails the rain. onStart sets the
 * wetness at once, onLateFrame eases it, and both end in apply(). The blends start from the values
 * remember() saved, not from what the last frame wrote.
 */
#include "content/Daylight.h"

#include <algorithm>

#include <glm/common.hpp>

#include "platform/core/Engine.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/ParticleEmitter.h"
#include "platform/graphics/RenderSettings.h"
#include "services/RainEffect.h"

namespace loghaul::content {

namespace {

platform::SkyColours mixSky(const platform::SkyColours& a, const platform::SkyColours& b, float t) {
    return {glm::mix(a.zenith, b.zenith, t), glm::mix(a.horizon, b.horizon, t),
            glm::mix(a.ground, b.ground, t)};
}

platform::SkyColours scaled(const platform::SkyColours& s, float k) {
    return {s.zenith * k, s.horizon * k, s.ground * k};
}

}  // namespace

float Daylight::daylight() const {
    if (!sun || !sun->isActiveAndEnabled()) return 0.0f;
    // The floor keeps the division valid when both intensities are equal. With 0.2 for night and
    // 1.0 for day, a sun at 0.6 gives 0.4 / 0.8 = 0.5.
    const float span = std::max(1e-3f, dayIntensity - nightIntensity);
    return std::clamp((sun->intensity - nightIntensity) / span, 0.0f, 1.0f);
}

void Daylight::onStart() {
    // A level can start in rain: the ground is wet from the first frame.
    if (rain) wetness_ = std::clamp(rain->RainIntensity, 0.0f, 1.0f);
    apply();
}

void Daylight::onLateFrame() {
    const float target = rain ? std::clamp(rain->RainIntensity, 0.0f, 1.0f) : 0.0f;
    const float step = engine().time().deltaTime / std::max(1e-3f, soakSeconds);
    // min and max stop the step at the target, so the wetness never overshoots and swings around
    // it.
    wetness_ = wetness_ < target ? std::min(target, wetness_ + step) : std::max(target, wetness_ - step);
    apply();
}

void Daylight::remember() {
    // Once only: apply() overwrites these same fields, so a second reading would take darkened
    // values as the base and dim them further each frame.
    if (remembered_) return;
    remembered_ = true;
    if (sun) sunColour_ = sun->colour;
    if (camera) nightBackground_ = camera->backgroundColour;
    if (settings) fogEnd_ = settings->fog.end;
    if (rain && rain->rainParticles) {
        dropStart_ = rain->rainParticles->startColour;
        dropEnd_ = rain->rainParticles->endColour;
    }
}

void Daylight::apply() {
    if (!settings) return;
    // Must come before the writes below, which replace the values it saves.
    remember();
    const float t = daylight();
    const float w = wetness_;
    const float ambientLeft = glm::mix(1.0f, rainAmbientLight, w);
    settings->ambient = glm::mix(nightAmbient, dayAmbient, t) * ambientLeft;
    settings->fog.colour =
        glm::mix(glm::mix(nightFog, dayFog, t), glm::mix(nightFog * rainNightLight, rainFog, t), w);
    // In full rain at the default factor of 0.5, a fog end of 400 becomes 200.
    settings->fog.end = fogEnd_ * glm::mix(1.0f, rainFogEndFactor, w);
    const platform::SkyColours dry = mixSky(nightSky, daySky, t);
    const platform::SkyColours wet = mixSky(scaled(nightSky, rainNightLight), rainSky, t);
    settings->sky = mixSky(dry, wet, w);
    settings->wetness = w;
    if (sun) sun->colour = sunColour_ * glm::mix(1.0f, rainSunLight, w);
    if (rain && rain->rainParticles) {
        const float k = glm::mix(nightDropLight, 1.0f, t);
        // Only the colour is dimmed; the alpha stays as saved, so drops keep their transparency at
        // night.
        rain->rainParticles->startColour = glm::vec4(glm::vec3(dropStart_) * k, dropStart_.a);
        rain->rainParticles->endColour = glm::vec4(glm::vec3(dropEnd_) * k, dropEnd_.a);
    }
    if (camera) {
        const float k = glm::mix(1.0f, rainNightLight, w);
        camera->backgroundColour = glm::vec4(glm::vec3(nightBackground_) * k, nightBackground_.a);
    }
}

}  // namespace loghaul::content
