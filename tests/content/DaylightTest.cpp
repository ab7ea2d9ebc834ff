/*
 * Sets a directional sun to a row of intensities, runs a frame for each, and compares the daylight
 * factor and the ambient and fog colours with a night-to-day blend worked out in the test.
 */
#include <gtest/gtest.h>

#include "content/Daylight.h"
#include "platform/core/Engine.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/RenderSettings.h"

using namespace loghaul::content;
using namespace platform;

// The world's colours follow the sun as the day and night rule dims it.
TEST(Daylight, AmbientAndFogFollowTheSun) {
    Engine engine;
    GameObject& env = engine.scene().create("Environment");
    auto& rs = env.addComponent<RenderSettings>();
    auto& sun = engine.scene().create("Sun").addComponent<Light>(LightType::Directional);
    auto& d = env.addComponent<Daylight>();
    d.sun = sun;
    d.settings = rs;
    // The cases lie on a straight ramp from 0.2 to 1.0, clamped at both ends: 0.22 gives 0.02 /
    // 0.8 = 0.025.
    struct Case {
        float intensity;
        float daylight;
    } cases[] = {{1.0f, 1}, {1.38f, 1}, {0.2f, 0}, {0.22f, 0.025f}, {0.6f, 0.5f}, {0.0f, 0}};
    for (const Case& c : cases) {
        sun.intensity = c.intensity;
        engine.runFrame(1.0 / 60);
        EXPECT_NEAR(d.daylight(), c.daylight, 1e-4f) << c.intensity;
        const glm::vec3 ambient = glm::mix(d.nightAmbient, d.dayAmbient, c.daylight);
        const glm::vec3 fog = glm::mix(d.nightFog, d.dayFog, c.daylight);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(rs.ambient[k], ambient[k], 1e-4f) << c.intensity;
            EXPECT_NEAR(rs.fog.colour[k], fog[k], 1e-4f) << c.intensity;
        }
    }
    // A sun switched off is night.
    sun.intensity = 1;
    // The intensity is back at full, so only the disabled light can explain a daylight of 0.
    sun.setEnabled(false);
    engine.runFrame(1.0 / 60);
    EXPECT_EQ(d.daylight(), 0.0f);
}
