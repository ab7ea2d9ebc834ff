#include <gtest/gtest.h>

#include "data/DataContainer.h"
#include "render/Bitmap.h"
#include "render/Renderer.h"
#include "render/ShaderWarmUp.h"
#include "tests/support/DrawnGame.h"

namespace {

using loghaul::test::DrawnGame;

render::Bitmap drawn(render::Renderer& renderer, platform::Scene& scene) {
    renderer.drawFrame(scene);
    return renderer.capture();
}

class ShaderWarmUpTest : public DrawnGame {};

// The warm-up leaves nothing behind that shows: a level's frame drawn by a renderer that warmed
// up is, pixel for pixel, the frame of one that did not, on the start menu and in play.
TEST_F(ShaderWarmUpTest, LeavesTheFrameAsItWas) {
    auto compare = [&](const char* what) {
        const render::Bitmap cold = drawn(*renderer, engine->scene());
        render::Renderer warm(*window);
        ASSERT_TRUE(warm.valid());
        render::warmUpShaders(warm);
        const render::Bitmap after = drawn(warm, engine->scene());
        ASSERT_FALSE(cold.empty()) << what;
        ASSERT_EQ(cold.width, after.width) << what;
        ASSERT_EQ(cold.height, after.height) << what;
        EXPECT_TRUE(cold.pixels == after.pixels) << what;
    };
    compare("start menu");
    auto& data = *loghaul::DataContainer::instance;
    data.gameMode = loghaul::GameModes::CAREER;
    data.currentLevel = 0;
    gm().ChangeGameState(loghaul::GameState::StartLevel);
    run(1.0);
    compare("level 1");
}

}  // namespace
