#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "content/GameScene.h"
#include "data/PlayerData.h"
#include "platform/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Settings.h"
#include "platform/util/Random.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul::content::testing {

// The game scene on the real engine, headless, with its saves in a folder of its own.
struct GameWorld {
    static constexpr double kFrame = 1.0 / 60.0;

    std::filesystem::path folder;
    platform::Engine engine;
    GameSceneParts* parts = nullptr;

    explicit GameWorld(const std::string& folderPrefix) {
        std::random_device rd;
        folder = std::filesystem::temp_directory_path() / (folderPrefix + std::to_string(rd()));
        std::filesystem::create_directories(folder);
        // The weather is drawn at random: a fixed seed keeps a test's grip the same every run.
        platform::Random::shared().setSeed(1);
        platform::DataFolder::setOverride(folder);
        platform::Settings::closeShared();
        loghaul::PlayerData::resetStatics();
        engine.time().fixedDeltaTime = 0.02f;
        platform::EngineServices::install(engine);
        GameScene::registerScenes(engine);
        engine.loadScene(GameScene::kName);
        parts = GameScene::parts(engine);
    }
    ~GameWorld() {
        engine.shutdown();
        platform::Settings::closeShared();
        platform::DataFolder::setOverride({});
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    void run(double seconds) { engine.runSeconds(seconds, kFrame); }
    platform::VehicleController& car() { return *parts->truck.controller; }
};

}  // namespace loghaul::content::testing
