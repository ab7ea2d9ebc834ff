#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/graphics/GraphicsTypes.h"

namespace platform {
class Light;
class RenderSettings;
}  // namespace platform

namespace loghaul::content {

// Follows the sun: as the day and night rule dims it, the ambient light, the fog and the sky go
// from their day colours to their night ones, so a night level is dark to the horizon.
class Daylight : public platform::Component {
  public:
    platform::Ref<platform::Light> sun;
    platform::Ref<platform::RenderSettings> settings;
    // Sun intensities that count as full night and full day.
    float nightIntensity = 0.2f;
    float dayIntensity = 1.0f;

    glm::vec3 dayAmbient{0.42f, 0.45f, 0.50f}, nightAmbient{0.08f, 0.09f, 0.14f};
    glm::vec3 dayFog{0.68f, 0.77f, 0.84f}, nightFog{0.03f, 0.04f, 0.08f};
    platform::SkyColours daySky, nightSky;

    // 0 at night, 1 by day, from the sun as it is now.
    float daylight() const;
    void apply();

    void onStart() override { apply(); }
    void onLateFrame() override { apply(); }
};

}  // namespace loghaul::content
