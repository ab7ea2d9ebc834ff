/*
 * Drives the truck through a headless game scene and checks that the fog clears around it, that a
 * far corner stays fogged, and that a second game on the same folder loads the same fog bytes. A
 * fog value of 0 is explored and 255 is fogged. The games share process-wide state such as the
 * folder override, so the first must be gone before the second is made.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "content/GameScene.h"
#include "data/DataContainer.h"
#include "data/FogMap.h"
#include "data/PlayerData.h"
#include "gameplay/GameMaster.h"
#include "platform/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Image.h"
#include "platform/util/Random.h"
#include "platform/util/RgbaImage.h"
#include "platform/vehicle/VehicleController.h"

using namespace loghaul::content;
using namespace platform;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The game scene on the real engine, headless, saving into `folder`.
struct FogWorld {
    Engine engine;
    GameSceneParts* parts = nullptr;

    explicit FogWorld(const std::filesystem::path& folder) {
        // The weather is drawn at random; rain would change how far the truck gets.
        Random::shared().setSeed(1);
        // The override, the closed settings and the reset player data come before the scene loads,
        // so that nothing from an earlier game in this process carries over.
        DataFolder::setOverride(folder);
        Settings::closeShared();
        loghaul::PlayerData::resetStatics();
        engine.time().fixedDeltaTime = 0.02f;
        EngineServices::install(engine);
        GameScene::registerScenes(engine);
        engine.loadScene(GameScene::kName);
        parts = GameScene::parts(engine);
    }
    ~FogWorld() {
        // Shut down while the override still points at this folder, because quitting saves the
        // profile.
        engine.shutdown();
        Settings::closeShared();
        DataFolder::setOverride({});
    }
    void run(double seconds) { engine.runSeconds(seconds, kFrame); }
    VehicleController& car() { return *parts->truck.controller; }
    FogMap& fog() { return *FogMap::active; }
    int explored() {
        int n = 0;
        for (std::uint8_t v : *fog().GetFogValues()) n += v == 0;
        return n;
    }
    // Counts whole cells from the map's minimum corner; worldMin is two-dimensional, so its y is
    // the world's z. Nothing is clamped, so the point must lie on the map.
    glm::ivec2 cellOf(glm::vec3 p) {
        const float cell = fog().worldSize / fog().resolution;
        return {static_cast<int>((p.x - fog().worldMin.x) / cell),
                static_cast<int>((p.z - fog().worldMin.y) / cell)};
    }
    void startLevelOne() {
        auto& data = *loghaul::DataContainer::instance;
        data.gameMode = loghaul::GameModes::CAREER;
        data.currentLevel = 0;
        parts->gameMaster->StartGame();
        run(3.0);
    }
};

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() / ("loghaul-fog-" + std::to_string(rd()));
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        // The error code form does not throw on a failed removal, which would end the program from
        // a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

TEST(FogExplore, DrivingClearsTheCellsAroundTheTruckAndTheProfileKeepsThem) {
    // Declared before both worlds, so it is destroyed after them and the last save still has its
    // folder.
    TempFolder folder;
    std::vector<std::uint8_t> saved;
    glm::vec3 start, end;
    {
        FogWorld w(folder.path);
        w.run(0.2);
        ASSERT_NE(FogMap::active, nullptr);
        EXPECT_EQ(w.explored(), 0) << "a new profile starts fully fogged";
        w.startLevelOne();
        ASSERT_EQ(w.parts->gameMaster->gameState, loghaul::GameState::Play);
        start = w.car().transform().position();
        const glm::ivec2 startCell = w.cellOf(start);
        EXPECT_EQ(w.fog().valueAt(startCell.x, startCell.y), 0) << "the start is explored at once";
        const int atStart = w.explored();
        EXPECT_GT(atStart, 0);

        w.car().playerDriven = false;
        w.car().engineStartDelay = 0;
        // The call toggles the engine, so it is made only when the engine is off.
        if (!w.car().engineRunning) w.car().KillOrStartEngine();
        w.car().controls.throttle = 1;
        w.run(8.0);
        end = w.car().transform().position();
        ASSERT_GT(glm::distance(start, end), 20.0f) << "the truck did not drive";
        const glm::ivec2 endCell = w.cellOf(end);
        EXPECT_EQ(w.fog().valueAt(endCell.x, endCell.y), 0);
        EXPECT_GT(w.explored(), atStart) << "driving explores more";
        // A corner of the map far from the drive stays fogged.
        const glm::ivec2 far = glm::length(glm::vec2(startCell)) > w.fog().resolution * 0.7f
                                   ? glm::ivec2(0, 0)
                                   : glm::ivec2(w.fog().resolution - 1);
        EXPECT_EQ(w.fog().valueAt(far.x, far.y), 255);

        // The minimap shows explored ground brighter than fogged ground.
        w.run(0.5);
        GameObject* mini = w.engine.scene().find("Minimap", true);
        ASSERT_NE(mini, nullptr);
        const auto& pic = mini->getComponent<Image>()->picture();
        ASSERT_TRUE(pic && !pic->empty());
        const float px = static_cast<float>(pic->width) / w.fog().resolution;
        // Samples the pixel at the cell's centre and sums its top three bytes, 0 to 765. Picture
        // rows run opposite to fog rows: at 4 pixels per cell and a height of 400, row 0 is read
        // at 399 - 2 = 397.
        auto brightness = [&](glm::ivec2 cell) {
            const int x = std::min(pic->width - 1, static_cast<int>((cell.x + 0.5f) * px));
            const int y = std::min(pic->height - 1, pic->height - 1 - static_cast<int>((cell.y + 0.5f) * px));
            const std::uint32_t c = pic->at(x, y);
            return ((c >> 24) & 255) + ((c >> 16) & 255) + ((c >> 8) & 255);
        };
        EXPECT_GT(brightness(endCell), brightness(far) + 60);

        saved = *w.fog().GetFogValues();
        // Paused right after the copy, since a truck still driving could clear more cells before
        // the save.
        w.parts->gameMaster->ChangeGameState(loghaul::GameState::Pause);
        w.run(0.1);
    }  // quitting saves the profile
    FogWorld again(folder.path);
    again.run(0.2);
    ASSERT_NE(FogMap::active, nullptr);
    EXPECT_EQ(*again.fog().GetFogValues(), saved) << "the fog bytes survive a save and load";
    EXPECT_EQ(again.fog().valueAt(again.cellOf(end).x, again.cellOf(end).y), 0);
}

}  // namespace
