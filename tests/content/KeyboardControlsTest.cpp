/*
 * Sends raw key events to the shipped game and checks what they do to the truck, the game state
 * and the HUD. Both tests build a KeyWorld, which starts the first career level and lets it
 * settle, and they step the game between an event and the check that reads its effect.
 */
#include <gtest/gtest.h>

#include "gameplay/GameMaster.h"
#include "platform/input/Input.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/ShippedGame.h"

using namespace platform;

namespace {

// The shipped game on its first career level, with the keyboard reachable.
struct KeyWorld : loghaul::test::ShippedGame {
    explicit KeyWorld(float settle) {
        run(0.2f);
        startCareer(0, settle);
    }
    Input& input() { return ui->input(); }
    loghaul::GameState state() { return gm->gameState; }
    // Frames run both while the key is down and after it is up, so two taps in a row arrive as two
    // separate presses.
    void tapKey(Key k) {
        input().keyEvent(k, true);
        frames(2);
        input().keyEvent(k, false);
        frames(2);
    }
};

}  // namespace

TEST(KeyboardControls, ThrottleKeyDrivesTheTruckForwardAndEscapePauses) {
    KeyWorld w(3.0f);
    ASSERT_EQ(w.state(), loghaul::GameState::Play);
    ASSERT_TRUE(w.truck->playerDriven);
    // KillOrStartEngine is a toggle: without this guard it would stop an engine that is already
    // running.
    if (!w.truck->engineRunning) {
        w.truck->engineStartDelay = 0;
        w.truck->KillOrStartEngine();
        w.run(0.1f);
    }
    // Nothing held: the keys add nothing.
    EXPECT_EQ(w.truck->controls.throttle, 0.0f);

    const glm::vec3 from = w.truck->transform().position();
    const glm::vec3 ahead = w.truck->transform().forward();
    w.input().keyEvent(Key::W, true);
    w.run(3.0f);
    EXPECT_GT(w.truck->controls.throttle, 0.9f);
    // The dot product with the starting heading gives metres gained forwards, so reversing or
    // sliding sideways cannot pass.
    const glm::vec3 moved = w.truck->transform().position() - from;
    EXPECT_GT(glm::dot(moved, ahead), 2.0f);

    // Released, the throttle goes back to the (untouched) pedal.
    w.input().keyEvent(Key::W, false);
    w.run(0.2f);
    EXPECT_EQ(w.truck->controls.throttle, 0.0f);

    w.tapKey(Key::Escape);
    EXPECT_EQ(w.state(), loghaul::GameState::Pause);
    w.tapKey(Key::Escape);
    EXPECT_EQ(w.state(), loghaul::GameState::Play);
}

TEST(KeyboardControls, BoundButtonsToggleTheHudsPairedButtons) {
    KeyWorld w(1.0f);
    ASSERT_EQ(w.state(), loghaul::GameState::Play);
    struct Case {
        Key key;
        const char* off;
        const char* on;
    };
    const Case cases[] = {
        {Key::Z, "LowGearOff", "LowGearOn"},
        {Key::X, "DiffLockOff", "DiffLockOn"},
        {Key::C, "CraneButton", "CloseCraneControls"},
    };
    for (const Case& c : cases) {
        const bool offBefore = w.active(c.off);
        // Exactly one button of the pair must be showing, or a flip would prove nothing.
        ASSERT_NE(offBefore, w.active(c.on)) << c.off;
        w.tapKey(c.key);
        EXPECT_NE(w.active(c.off), offBefore) << c.off;
        w.tapKey(c.key);
        EXPECT_EQ(w.active(c.off), offBefore) << c.off;
    }
}
