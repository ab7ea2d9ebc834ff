#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/graphics/GraphicsTypes.h"

namespace platform {
class Camera;
class Light;
class RenderSettings;
}  // namespace platform

namespace loghaul {
class RainEffect;
}

namespace loghaul::content {

// Follows the sun and the weather: as the day and night rule dims the sun, the ambient light, the
// fog and the sky go from their day colours to their night ones, so a night level is dark to the
// horizon; while it rains, clouds darken the sky and the light, by day and by night, and the
// ground gets wet (and dries again) over a few seconds.
class Daylight : public platform::Component {
  public:
    platform::Ref<platform::Light> sun;
    platform::Ref<platform::RenderSettings> settings;
    // The weather to follow, and the camera whose plain (night) background it darkens; either may
    // be left unset.
    platform::Ref<RainEffect> rain;
    platform::Ref<platform::Camera> camera;
    // Sun intensities that count as full night and full day.
    float nightIntensity = 0.2f;
    float dayIntensity = 1.0f;

    glm::vec3 dayAmbient{0.42f, 0.45f, 0.50f}, nightAmbient{0.08f, 0.09f, 0.14f};
    glm::vec3 dayFog{0.68f, 0.77f, 0.84f}, nightFog{0.03f, 0.04f, 0.08f};
    platform::SkyColours daySky, nightSky;

    // Under rain clouds: the day sky and fog, what is left of the sun and the ambient light (and of
    // the night sky), and how long the ground takes to soak or dry.
    platform::SkyColours rainSky{{0.25f, 0.27f, 0.30f}, {0.40f, 0.42f, 0.45f}, {0.20f, 0.21f, 0.20f}};
    glm::vec3 rainFog{0.40f, 0.42f, 0.45f};
    float rainFogEndFactor = 0.5f;
    float rainSunLight = 0.4f;
    float rainAmbientLight = 0.6f;
    float rainNightLight = 0.55f;
    float nightDropLight = 0.35f;  // the drops catch less light at night
    float soakSeconds = 6;

    // 0 at night, 1 by day, from the sun as it is now.
    float daylight() const;
    // 0 dry, 1 under full rain: eases towards the rain's intensity at 1 / soakSeconds per second.
    float wetness() const { return wetness_; }
    void apply();

    void onStart() override;
    void onLateFrame() override;

  private:
    void remember();
    bool remembered_ = false;
    glm::vec3 sunColour_{1};
    glm::vec4 nightBackground_{0};
    glm::vec4 dropStart_{1}, dropEnd_{1};
    float fogEnd_ = 0;
    float wetness_ = 0;
};

}  // namespace loghaul::content
