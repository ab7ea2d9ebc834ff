#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "content/GameScene.h"
#include "data/DataContainer.h"
#include "data/PlayerData.h"
#include "gameplay/GameMaster.h"
#include "platform/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/graphics/ParticleEmitter.h"
#include "platform/input/Input.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Settings.h"
#include "render/Bitmap.h"
#include "render/Renderer.h"
#include "render/Window.h"
#include "tests/support/DrawnGame.h"
#include "services/RainEffect.h"

using namespace loghaul::content;
using namespace platform;

namespace {

// The shipped game drawn in a hidden window, by day and by night, dry and in rain.
class RainLookTest : public loghaul::test::DrawnGame {
  public:
    loghaul::RainEffect& weather() {
        auto* w = engine->scene().findComponent<loghaul::RainEffect>();
        if (!w) throw std::runtime_error("the game has no rain effect");
        return *w;
    }
    void play(int level) { startCareerLevel(level); }
    // As the weather sets it; long enough for the ground to soak or dry.
    void setRain(bool on) {
        weather().RainIntensity = on ? 1.0f : 0.0f;
        gm().rain = on;
        run(8.0);
    }
    render::Bitmap shoot(const std::string& name) {
        window->beginFrame();
        renderer->drawFrame(engine->scene());
        render::Bitmap b = renderer->capture();
        renderer->present();
        if (const char* keep = std::getenv("LOGHAUL_KEEP_SHOTS"))
            b.savePng((std::filesystem::path(keep) / (name + ".png")).string());
        return b;
    }
    struct Region {
        float left, top, right, bottom;  // fractions of the picture, top row 0
    };
    // Mean luminance (0 to 255) of a region of the picture.
    static double luminance(const render::Bitmap& b, Region r) {
        double sum = 0;
        int n = 0;
        for (int y = static_cast<int>(r.top * b.height); y < static_cast<int>(r.bottom * b.height); ++y)
            for (int x = static_cast<int>(r.left * b.width); x < static_cast<int>(r.right * b.width);
                 ++x, ++n) {
                const render::Rgba p = b.at(x, y);
                sum += 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b;
            }
        return n ? sum / n : 0;
    }
};

// Where the chase view at the first level's start shows only sky, and only ground, between the HUD's
// widgets.
constexpr RainLookTest::Region kSky{0.44f, 0.03f, 0.70f, 0.18f};
constexpr RainLookTest::Region kGround{0.23f, 0.62f, 0.35f, 0.85f};

TEST_F(RainLookTest, RainDarkensTheSkyAndTheGroundByDayAndByNight) {
    struct Look {
        double sky, ground;
    };
    auto look = [&](const std::string& name) {
        const render::Bitmap b = shoot(name);
        return Look{luminance(b, kSky), luminance(b, kGround)};
    };
    play(0);
    setRain(false);
    const Look dayDry = look("rain-day-dry");
    setRain(true);
    const Look dayRain = look("rain-day-rain");
    const int streaks = renderer->sceneRenderer().stats().streaks;
    EXPECT_GT(streaks, 300) << "rain falls as streaks";
    gm().ChangeGameState(loghaul::GameState::Pause);
    run(0.2);
    play(4);  // a night level
    setRain(false);
    const Look nightDry = look("rain-night-dry");
    setRain(true);
    const Look nightRain = look("rain-night-rain");

    EXPECT_LE(dayRain.sky, 0.7 * dayDry.sky);
    EXPECT_LT(dayRain.ground, 0.9 * dayDry.ground) << "wet ground is darker";
    EXPECT_LT(nightRain.sky, nightDry.sky) << "night rain is darker still";
    EXPECT_LT(nightRain.ground, nightDry.ground);
    EXPECT_LT(nightRain.sky, dayRain.sky);
    std::printf("sky: day %.1f -> %.1f, night %.1f -> %.1f; ground: day %.1f -> %.1f, night %.1f -> %.1f\n",
                dayDry.sky, dayRain.sky, nightDry.sky, nightRain.sky, dayDry.ground, dayRain.ground,
                nightDry.ground, nightRain.ground);
    // The weather's drops are the streaks.
    EXPECT_EQ(weather().rainParticles->shape, ParticleEmitter::Shape::Streak);
}

}  // namespace
