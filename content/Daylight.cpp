#include "content/Daylight.h"

#include <algorithm>

#include <glm/common.hpp>

#include "platform/graphics/Light.h"
#include "platform/graphics/RenderSettings.h"

namespace loghaul::content {

float Daylight::daylight() const {
    if (!sun || !sun->isActiveAndEnabled()) return 0.0f;
    const float span = std::max(1e-3f, dayIntensity - nightIntensity);
    return std::clamp((sun->intensity - nightIntensity) / span, 0.0f, 1.0f);
}

void Daylight::apply() {
    if (!settings) return;
    const float t = daylight();
    settings->ambient = glm::mix(nightAmbient, dayAmbient, t);
    settings->fog.colour = glm::mix(nightFog, dayFog, t);
    settings->sky.zenith = glm::mix(nightSky.zenith, daySky.zenith, t);
    settings->sky.horizon = glm::mix(nightSky.horizon, daySky.horizon, t);
    settings->sky.ground = glm::mix(nightSky.ground, daySky.ground, t);
}

}  // namespace loghaul::content
