#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "tests/content/GameWorld.h"
#include "content/GameScene.h"
#include "data/DataContainer.h"
#include "data/PlayerData.h"
#include "gameplay/GameMaster.h"
#include "platform/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Settings.h"
#include "platform/vehicle/VehicleController.h"

using namespace loghaul::content;
using namespace platform;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The game scene with the keyboard reachable.
struct KeyWorld : loghaul::content::testing::GameWorld {
    KeyWorld() : GameWorld("loghaul-keys-") {}
    Input& input() { return *engine.find<Input>(); }
    loghaul::GameState state() { return parts->gameMaster->gameState; }
    void tapKey(Key k) {
        input().keyEvent(k, true);
        run(kFrame * 2);
        input().keyEvent(k, false);
        run(kFrame * 2);
    }
};

}  // namespace

TEST(KeyboardControls, ThrottleKeyDrivesTheTruckForwardAndEscapePauses) {
    KeyWorld w;
    w.run(0.2);
    auto& data = *loghaul::DataContainer::instance;
    data.gameMode = loghaul::GameModes::CAREER;
    data.currentLevel = 0;
    w.parts->gameMaster->StartGame();
    w.run(3.0);
    ASSERT_EQ(w.state(), loghaul::GameState::Play);
    ASSERT_TRUE(w.car().playerDriven);
    if (!w.car().engineRunning) {
        w.car().engineStartDelay = 0;
        w.car().KillOrStartEngine();
        w.run(0.1);
    }
    // Nothing held: the keys add nothing.
    EXPECT_EQ(w.car().controls.throttle, 0.0f);

    const glm::vec3 from = w.car().transform().position();
    const glm::vec3 ahead = w.car().transform().forward();
    w.input().keyEvent(Key::W, true);
    w.run(3.0);
    EXPECT_GT(w.car().controls.throttle, 0.9f);
    const glm::vec3 moved = w.car().transform().position() - from;
    EXPECT_GT(glm::dot(moved, ahead), 2.0f);

    // Released, the throttle goes back to the (untouched) pedal.
    w.input().keyEvent(Key::W, false);
    w.run(0.2);
    EXPECT_EQ(w.car().controls.throttle, 0.0f);

    w.tapKey(Key::Escape);
    EXPECT_EQ(w.state(), loghaul::GameState::Pause);
    w.tapKey(Key::Escape);
    EXPECT_EQ(w.state(), loghaul::GameState::Play);
}

TEST(KeyboardControls, BoundButtonsToggleTheHudsPairedButtons) {
    KeyWorld w;
    w.run(0.2);
    auto& data = *loghaul::DataContainer::instance;
    data.gameMode = loghaul::GameModes::CAREER;
    data.currentLevel = 0;
    w.parts->gameMaster->StartGame();
    w.run(1.0);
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
    auto showing = [&](const char* name) { return w.engine.scene().find(name) != nullptr; };
    for (const Case& c : cases) {
        const bool offBefore = showing(c.off);
        ASSERT_NE(offBefore, showing(c.on)) << c.off;
        w.tapKey(c.key);
        EXPECT_NE(showing(c.off), offBefore) << c.off;
        w.tapKey(c.key);
        EXPECT_EQ(showing(c.off), offBefore) << c.off;
    }
}
