/*
 * Drives the button sink, spin, noise and camera shake behaviours on a bare engine, stepping
 * frames by hand with a fixed 0.02 s step so that each expected value can be worked out. The
 * button tests call the pointer handlers directly, and one also goes through the widget system.
 * The other tests change the engine's time scale to show that motion follows scaled time. Each
 * test gets its own engine from the fixture, though the shared random generator outlives it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/util/Random.h"
#include "ui/ButtonMovement.h"
#include "ui/CameraShake.h"
#include "ui/Noise.h"
#include "ui/Rotate.h"

using namespace loghaul;
using namespace platform;

namespace {

constexpr double kDt = 0.02;

class UiBehavioursTest : public testing::Test {
  protected:
    // Builds the named button under a canvas of its own and runs one frame before returning, so a
    // start position is read only after the new components have been through a frame.
    GameObject& button(const char* name) {
        GameObject& canvas = engine.scene().create("Canvas");
        canvas.addComponent<Canvas>();
        GameObject& o = engine.scene().create(name, &canvas.transform());
        o.addComponent<Image>().rectTransform().place({0.5f, 0.5f}, {0, 0}, {120, 60});
        o.addComponent<Button>();
        o.addComponent<ButtonMovement>();
        engine.runFrame(kDt);
        return o;
    }
    Engine engine;
    // Must stay below engine: members are initialised in declaration order, and the install needs
    // a constructed engine.
    UiSystem& ui = UiSystem::install(engine);
};

TEST_F(UiBehavioursTest, PressedButtonSinksAndComesBackExactly) {
    GameObject& o = button("LevelButton1");
    auto& move = *o.getComponent<ButtonMovement>();
    const glm::vec3 start = o.transform().position();
    move.onPointerDown({});
    // The default offset is three units down. The comparison is exact, so a release that left even
    // a rounding error behind would fail.
    EXPECT_EQ(o.transform().position(), start + glm::vec3(0, -3, 0));
    move.onPointerUp({});
    EXPECT_EQ(o.transform().position(), start);

    ASSERT_TRUE(ui.press("LevelButton1"));
    EXPECT_EQ(o.transform().position(), start) << "a full press through the widget system";
}

TEST_F(UiBehavioursTest, ZeroOffsetDoesNotMoveAndOffsetChangedWhileHeldStillReturns) {
    GameObject& o = button("LevelButton2");
    auto& move = *o.getComponent<ButtonMovement>();
    const glm::vec3 start = o.transform().position();
    move.pressedOffset = {0, 0};
    move.onPointerDown({});
    EXPECT_EQ(o.transform().position(), start);
    move.onPointerUp({});

    // The release has to undo the shift made at the press. Subtracting the offset in force at
    // release, now zero, would leave the button at +2, -5.
    move.pressedOffset = {2, -5};
    move.onPointerDown({});
    move.pressedOffset = {0, 0};
    move.onPointerUp({});
    EXPECT_EQ(o.transform().position(), start);
}

TEST_F(UiBehavioursTest, ButtonHiddenWhileHeldIsPutBack) {
    GameObject& o = button("LevelButton3");
    const glm::vec3 start = o.transform().position();
    o.getComponent<ButtonMovement>()->onPointerDown({});
    // No pointer-up arrives here, so hiding and showing alone must clear the held state and undo
    // the shift.
    o.setActive(false);
    o.setActive(true);
    EXPECT_EQ(o.transform().position(), start);
    EXPECT_FALSE(o.getComponent<ButtonMovement>()->held());
}

TEST_F(UiBehavioursTest, RotateTurnsAbout100DegreesPerScaledSecondKeepingItsTilt) {
    GameObject& o = engine.scene().create("Spinner");
    o.transform().setEulerAngles({10, 30, 0});
    auto& r = o.addComponent<Rotate>();
    engine.runFrame(kDt);  // first frame: takes the angles and turns once
    EXPECT_NEAR(r.angle.y, 30 + 100 * kDt, 1e-3);
    // With the first frame this makes 50 frames of 0.02 s, one second in all: 30 + 100 = 130
    // degrees.
    engine.runFrames(49, kDt);
    EXPECT_NEAR(r.angle.y, 130, 1e-2);
    const glm::vec3 e = o.transform().eulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-2);
    EXPECT_NEAR(e.y, 130, 1e-2);
    engine.time().timeScale = 0;
    engine.runFrames(20, kDt);
    EXPECT_NEAR(r.angle.y, 130, 1e-2) << "stops with time";
    engine.time().timeScale = 0.5f;
    // 50 frames at half speed are 0.5 s of scaled time, so 50 degrees more: 130 becomes 180.
    engine.runFrames(50, kDt);
    EXPECT_NEAR(r.angle.y, 180, 1e-2);
}

TEST_F(UiBehavioursTest, NoiseStartsInTheUnitSquareAndDriftsWithScaledTime) {
    Random random(7);
    Noise n(2, engine.time(), random);
    EXPECT_GE(n.seed.x, 0);
    EXPECT_LE(n.seed.x, 1);
    EXPECT_GE(n.seed.y, 0);
    EXPECT_LE(n.seed.y, 1);
    EXPECT_EQ(n.speed, 2);
    // A frame has to pass first so that the clock holds a step; Update then moves both coordinates
    // by speed times step, 2 * 0.02 = 0.04.
    engine.runFrame(kDt);
    const glm::vec2 before = n.seed;
    const float v = n.Update();
    EXPECT_NEAR(n.seed.x - before.x, 2 * kDt, 1e-6);
    EXPECT_NEAR(n.seed.y - before.y, 2 * kDt, 1e-6);
    EXPECT_GE(v, -1);
    EXPECT_LE(v, 1);
    engine.time().timeScale = 0;
    engine.runFrame(kDt);
    EXPECT_EQ(n.Update(), n.Update()) << "no drift while time stands still";
}

TEST_F(UiBehavioursTest, CameraShakeSwaysWithinItsRadiiAndTwoSwayDifferently) {
    // A fixed seed, set before the shakes are added, keeps the run repeatable. Both objects start
    // at the same point, so any distance between them comes from the shaking.
    Random::shared().setSeed(42);
    GameObject& a = engine.scene().create("ShakeA");
    GameObject& b = engine.scene().create("ShakeB");
    a.transform().setPosition({5, 6, 7});
    b.transform().setPosition({5, 6, 7});
    auto& sa = a.addComponent<CameraShake>();
    b.addComponent<CameraShake>();
    float maxX = 0, maxY = 0;
    int differ = 0;
    for (int i = 0; i < 500; ++i) {
        engine.runFrame(kDt);
        const glm::vec3 d = a.transform().position() - glm::vec3(5, 6, 7);
        maxX = std::max(maxX, std::abs(d.x));
        maxY = std::max(maxY, std::abs(d.y));
        EXPECT_EQ(d.z, 0);
        if (glm::length(a.transform().position() - b.transform().position()) > 1e-3f) ++differ;
    }
    EXPECT_EQ(sa.initPos, glm::vec3(5, 6, 7));
    EXPECT_LE(maxX, 3.5f);
    EXPECT_LE(maxY, 3.5f);
    // Without a lower bound, a camera that never moved would pass the two limits above.
    EXPECT_GT(maxX + maxY, 0.05f) << "it moves";
    // Two separate sways may cross now and then, so up to 9 of the 500 frames may find them
    // together.
    EXPECT_GT(differ, 490);

    const glm::vec3 held = a.transform().position();
    engine.time().timeScale = 0;
    engine.runFrames(30, kDt);
    EXPECT_EQ(a.transform().position(), held);
}

}  // namespace
