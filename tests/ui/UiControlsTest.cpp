/*
 * Puts simulated fingers on the steering wheel and gas pedal and presses the crane buttons of a
 * running career level, then checks the widgets' values and which HUD is showing. Touches are
 * queued on the input and take effect as frames run, so a frame or a stretch of game time follows
 * each one before anything is checked.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/storage/Settings.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/PedalControl.h"
#include "platform/vehicle/SteeringWheel.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/ShippedGame.h"
#include "ui/UIMaster.h"

using namespace loghaul;
using namespace loghaul::test;

namespace {

// The HUD's touch controls on the first career level, worked by fingers through the widget system.
class UiControlsTest : public testing::Test {
  protected:
    UiControlsTest() {
        // The first-run flag is cleared before any frame runs, and the wheel scheme is chosen
        // before the level starts, because a level start applies the stored scheme.
        platform::Settings::shared().setInt("FirstRun", 0);
        game.frames(2);
        game.data().controlType = ControlTypes::WHEEL;
        game.startCareer(0, 3 * kShippedStep);
    }
    platform::Input& input() { return game.ui->input(); }
    // The object must exist and carry a RectTransform; neither lookup is checked for null.
    glm::vec2 centreOf(const char* name) {
        return game.object(name)->getComponent<platform::RectTransform>()->screenRect().centre();
    }
    ShippedGame game;
};

TEST_F(UiControlsTest, DraggingAroundTheWheelTurnsItAndLettingGoCentresIt) {
    platform::SteeringWheel& wheel = *game.screens->steeringWheel;
    const glm::vec2 c = centreOf("SteeringWheel");
    // From the top of the rim a quarter turn clockwise, in small steps.
    input().touchBegin(1, c + glm::vec2(0, 100));
    game.frames(1);
    EXPECT_TRUE(wheel.pressing);
    // The angle falls from 80 to 0 degrees in steps of 10, taking the finger from the top of the
    // rim to its right side. A frame after each move lets the wheel see every step.
    for (int i = 1; i <= 9; ++i) {
        const float a = glm::radians(90.0f - 10.0f * static_cast<float>(i));
        input().touchMove(1, c + 100.0f * glm::vec2(std::cos(a), std::sin(a)));
        game.frames(1);
    }
    EXPECT_NEAR(wheel.angle, 90, 2) << "clockwise on screen turns right";
    EXPECT_GT(wheel.value(), 0);
    input().touchEnd(1, c + glm::vec2(100, 0));
    game.frames(1);
    EXPECT_FALSE(wheel.pressing);
    game.run(1);
    EXPECT_EQ(wheel.angle, 0) << "springs back";
}

TEST_F(UiControlsTest, HoldingAPedalPressesItUntilTheFingerLifts) {
    platform::PedalControl& gas = *game.screens->gasPedal;
    input().touchBegin(2, centreOf("Gas"));
    game.run(0.5f);
    EXPECT_TRUE(gas.pressing);
    EXPECT_GT(gas.input, 0.9f);
    input().touchEnd(2, centreOf("Gas"));
    game.run(0.5f);
    // Half a second is enough for the input to rise above 0.9 and, after the lift, to fall all the
    // way back to 0.
    EXPECT_FALSE(gas.pressing);
    EXPECT_EQ(gas.input, 0);
    EXPECT_EQ(game.truck->playerInput.gasPedal.get(), &gas) << "the car reads the HUD's pedal";
}

TEST_F(UiControlsTest, CraneButtonSwapsTheHudsAndALevelStartHidesTheCraneHud) {
    ASSERT_TRUE(game.active("CraneButton")) << "a level without cargo shows the crane button";
    game.press("CraneButton");
    EXPECT_TRUE(game.active("UIGameCrane"));
    EXPECT_FALSE(game.active("UIGame"));
    game.press("CloseCraneControls");
    EXPECT_TRUE(game.active("UIGame"));
    // The crane HUD is opened again so that the restart happens with it showing; otherwise the
    // last two checks would prove nothing.
    game.press("CraneButton");
    game.press("PauseOn");
    game.press("Restart");
    EXPECT_FALSE(game.active("UIGameCrane"));
    EXPECT_TRUE(game.active("UIGame"));
}

}  // namespace
