#include <gtest/gtest.h>

#include "data/DataContainer.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Scene.h"
#include "tests/support/DrawnGame.h"

using namespace platform;

namespace {

// What a frame of the shipped game costs the renderer at the start of a level: a software
// renderer keeps its frame rate only within these.
class FrameBudgetTest : public loghaul::test::DrawnGame {
  protected:
    void play(int level) {
        startCareerLevel(level);
        run(0.5);
    }
};

TEST_F(FrameBudgetTest, LevelStartsDrawWithinTheTriangleAndDrawCallBudget) {
    for (int level : {0, 2, 4}) {
        play(level);
        window->beginFrame();
        renderer->drawFrame(engine->scene());
        renderer->present();
        const render::RenderStats& s = renderer->sceneRenderer().stats();
        EXPECT_LE(s.triangles, 150000) << "level index " << level;
        EXPECT_LE(s.drawCalls, 150) << "level index " << level;
        EXPECT_GT(s.triangles, 10000) << "level index " << level << ": the world is drawn";
    }
}

}  // namespace
