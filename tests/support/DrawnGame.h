/*
 * Gives each test a fresh engine running the game scene beside a real window and renderer, with
 * its saves in a temporary folder. SetUp makes the window and renderer first, so a machine that
 * cannot draw skips the test before the folder or the game's statics are touched. It then
 * redirects the data folder, clears the statics and loads the scene. TearDown releases all of
 * this, including after a skip.
 */
#pragma once

// The shipped game scene drawn in a hidden window (960 x 540) for the tests that look at its
// pictures; skipped where no OpenGL context can be made. Frames of 1/60 s, physics at 50 Hz.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "tests/support/GameStatics.h"
#include "content/GameScene.h"
#include "data/DataContainer.h"
#include "data/PlayerData.h"
#include "gameplay/GameMaster.h"
#include "platform/EngineServices.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Settings.h"
#include "platform/ui/UiSystem.h"
#include "render/Renderer.h"
#include "render/Window.h"

namespace loghaul::test {

class DrawnGame : public testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr int kWidth = 960, kHeight = 540;

    void SetUp() override {
        render::WindowOptions wo;
        wo.width = kWidth;
        wo.height = kHeight;
        wo.hidden = true;
        wo.vsync = false;
        window = render::Window::open(wo);
        // A skip returns from SetUp and the test body does not run, but TearDown does, here with a
        // null engine and an empty folder path.
        if (!window) GTEST_SKIP() << "no OpenGL context can be made here";
        renderer = std::make_unique<render::Renderer>(*window);
        if (!renderer->valid()) GTEST_SKIP() << "the renderer cannot be set up on this context";
        std::random_device rd;
        folder = std::filesystem::temp_directory_path() / ("loghaul-drawn-" + std::to_string(rd()));
        std::filesystem::create_directories(folder);
        platform::DataFolder::setOverride(folder);
        resetGameStatics();
        engine = std::make_unique<platform::Engine>();
        engine->time().fixedDeltaTime = 0.02f;
        platform::EngineServices::install(*engine);
        // Taken from the window itself, which may not have got exactly the size asked for.
        engine->get<platform::Input>().setScreenSize(window->width(), window->height());
        content::GameScene::registerScenes(*engine);
        engine->loadScene(content::GameScene::kName);
        run(0.3);
    }
    void TearDown() override {
        // The engine stops while the renderer and window still exist, and the renderer goes before
        // the window it was built on.
        if (engine) engine->shutdown();
        engine.reset();
        renderer.reset();
        window.reset();
        platform::Settings::closeShared();
        platform::DataFolder::setOverride({});
        if (!folder.empty()) {
            std::error_code ec;
            // The error_code form reports failure without throwing, so a leftover file cannot fail
            // the test.
            std::filesystem::remove_all(folder, ec);
        }
    }
    void run(double seconds) { engine->runSeconds(seconds, kFrame); }
    GameMaster& gm() { return *GameMaster::instance; }
    // Career level `level` (from 0) started as the level list starts it, in play, its ad closed.
    void startCareerLevel(int level) {
        DataContainer::current().gameMode = GameModes::CAREER;
        DataContainer::current().currentLevel = level;
        gm().StartGame();
        run(2.0);
        gm().ChangeGameState(GameState::Play);
        run(0.5);
        // The ad may not have come up. A failed press ends only this helper, not the calling test.
        if (engine->scene().find(platform::LocalAdNetwork::kCloseButtonName)) {
            ASSERT_TRUE(engine->get<platform::UiSystem>().press(platform::LocalAdNetwork::kCloseButtonName));
        }
    }

    std::unique_ptr<render::Window> window;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<platform::Engine> engine;
    std::filesystem::path folder;
};

}  // namespace loghaul::test
