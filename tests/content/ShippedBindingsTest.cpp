#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "content/data/LevelCatalogueFile.h"
#include "content/data/OutreachConfig.h"
#include "data/FogMap.h"
#include "data/GameData.h"
#include "equipment/Manipulator.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RateUsPrompt.h"
#include "platform/vehicle/VehicleCameraRig.h"
#include "services/kostilBody.h"
#include "tests/support/ShippedGame.h"
#include "ui/UIMaster.h"

using loghaul::GameState;
using loghaul::test::ShippedGame;
using loghaul::test::ShippedGameOptions;
using loghaul::test::ShippedLevel;

namespace {

ShippedGameOptions timedLevel(int seconds) {
    ShippedGameOptions o;
    ShippedLevel l;
    l.timeLimit = seconds;
    o.levels = {l};
    return o;
}

}  // namespace

// RATE opens the game's store page, built from the designer's store site.
TEST(ShippedBindings, RateOpensTheStorePage) {
    ShippedGame g;
    g.frames(2);
    g.startCareer(0);
    g.screens->hud->UpdateWinScreen(100);  // the first level's win asks for a rating
    g.frames(2);
    g.press("RateUsRate");
    const auto outreach =
        loghaul::content::OutreachConfig::load(loghaul::content::LevelCatalogueFile::defaultDirectory() /
                                               loghaul::content::OutreachConfig::kFileName);
    const std::string page =
        outreach.social.storeSite + "/store/apps/details?id=" + platform::DataFolder::packageIdentifier();
    EXPECT_EQ(g.openedAddresses, std::vector<std::string>{page});
}

// The countdown of a timed level goes on showing while the crane is worked.
TEST(ShippedBindings, CraneHudShowsTheCountdown) {
    ShippedGame g(timedLevel(300));
    g.frames(2);
    g.startCareer(0);
    g.press("CraneButton");
    ASSERT_TRUE(g.active("UIGameCrane"));
    g.run(2);
    EXPECT_TRUE(g.active("CraneTimerPanel"));
    EXPECT_EQ(g.text("CraneTimerText"), g.text("TimerText"));
    EXPECT_EQ(g.text("CraneTimerText").substr(0, 4), "04:5");
}

// The minimap's marker stands 10 m over the truck while the game is played, and the dot drawn
// from it stays put through a pause.
TEST(ShippedBindings, MinimapMarkerFollowsTheTruckOnlyInPlay) {
    ShippedGame g;
    g.frames(2);
    g.startCareer(0);
    g.frames(2);
    platform::GameObject* marker = g.object("MinimapCarPoint");
    ASSERT_TRUE(marker);
    auto dotPos = [&] {
        return g.object("Minimap/MinimapCar")->getComponent<platform::RectTransform>()->anchoredPosition();
    };
    EXPECT_LT(glm::distance(marker->transform().position(),
                            g.truckGO->transform().position() + glm::vec3(0, 10, 0)),
              0.5f);
    const glm::vec2 before = dotPos();
    const glm::vec3 at = g.truckGO->transform().position();
    g.press("PauseOn");
    const glm::vec3 far = at + glm::vec3(150, 0, 150);
    g.teleport({far.x, g.groundAt(far.x, far.z) + 1, far.z});
    g.frames(3);
    EXPECT_LT(glm::distance(marker->transform().position(), at + glm::vec3(0, 10, 0)), 0.5f) << "paused";
    EXPECT_EQ(dotPos(), before) << "paused";
    g.press("PauseOff");
    g.frames(2);
    EXPECT_GT(glm::distance(dotPos(), before), 10.0f);
}

// A service costs 100 gold: an offer standing when gold arrives (the ad its sub-text offers)
// becomes pressable, and one whose gold is spent meanwhile stops being.
TEST(ShippedBindings, ServiceOfferFollowsTheBalance) {
    ShippedGame g;
    g.frames(2);
    g.startFreeride();
    g.data().userCash = 99;
    loghaul::PlayerData::setFuel(10);
    const glm::vec3 station = g.parts->props.refuelStations.front()->transform().position();
    g.teleport({station.x, g.groundAt(station.x, station.z) + 0.5f, station.z});
    g.run(1);
    ASSERT_TRUE(g.active("InteractionButton"));
    EXPECT_FALSE(g.canPress("InteractionButton"));
    const struct {
        int cash;
        bool pressable;
    } cases[] = {{100, true}, {99, false}, {250, true}};
    for (const auto& c : cases) {
        g.data().userCash = c.cash;
        g.frames(1);
        EXPECT_EQ(g.canPress("InteractionButton"), c.pressable) << c.cash;
    }
}

// The logs the crane handles (those laid out at the log sites) each carry the stabiliser on their
// own body.
TEST(ShippedBindings, SiteLogsCarryTheStabiliser) {
    ShippedGame g;
    g.frames(2);
    g.startFreeride(2);
    int logs = 0;
    for (platform::GameObject* c : g.cargoObjects()) {
        auto* body = c->getComponent<platform::Rigidbody>();
        if (!body || !c->getComponent<loghaul::Log>()) continue;
        ++logs;
        auto* stabiliser = c->getComponent<loghaul::kostilBody>();
        ASSERT_TRUE(stabiliser) << c->name;
        EXPECT_EQ(stabiliser->SelfRigidbody.get(), body);
    }
    EXPECT_GT(logs, 1);
}

// Driving the truck hard into a wall is a crash the counter shows.
TEST(ShippedBindings, HittingAWallCountsACrash) {
    ShippedGameOptions o;
    ShippedLevel l;
    l.enableCrashes = true;
    l.crashCount = 3;
    o.levels = {l};
    ShippedGame g(o);
    g.frames(2);
    g.startCareer(0, 1.5f);
    ASSERT_EQ(g.text("CrashCounter"), "0 / 3");
    const platform::Transform& t = g.truckGO->transform();
    const glm::vec3 ahead = t.position() + t.forward() * 25.0f;
    platform::GameObject& wall = g.scene().create("TestWall");
    wall.transform().setPositionAndRotation({ahead.x, g.groundAt(ahead.x, ahead.z), ahead.z}, t.rotation());
    wall.addComponent<platform::BoxCollider>().setSize({12, 8, 1});
    g.frames(1);
    g.truck->playerDriven = false;
    g.drive(1);
    for (int i = 0; i < 400 && g.gm->crashCounter == 0; ++i) g.frames(1);
    EXPECT_EQ(g.gm->crashCounter, 1) << glm::distance(t.position(), ahead) << " m from the wall";
    EXPECT_EQ(g.text("CrashCounter"), "1 / 3");
}

// CENTRE swings a turned crane back to straight.
TEST(ShippedBindings, CentreSwingsTheCraneStraight) {
    ShippedGame g;
    g.frames(2);
    g.startCareer(0);
    g.press("CraneButton");
    loghaul::Manipulator& crane = *g.parts->truck.manipulator;
    crane.rotTransform->transform().setLocalEulerAngles({0, 70, 0});
    g.frames(1);
    g.press("ReleaseSmoothAll");
    g.run(8);
    const float yaw = crane.rotTransform->transform().localEulerAngles().y;
    EXPECT_LT(std::min(yaw, 360 - yaw), 2.0f) << yaw;
}

// VIEW and its key step the game camera through its views.
TEST(ShippedBindings, ViewButtonStepsTheCamera) {
    ShippedGame g;
    g.frames(2);
    g.startCareer(0);
    auto* rig = g.gameCamera->getComponent<platform::VehicleCameraRig>();
    ASSERT_TRUE(rig);
    const int first = rig->currentView;
    const int count = static_cast<int>(rig->views.size());
    g.press("NextView");
    EXPECT_EQ(rig->currentView, (first + 1) % count);
    // Its key presses the button.
    platform::Input& input = *g.engine.find<platform::Input>();
    input.keyEvent(platform::Key::B, true);
    g.frames(2);
    input.keyEvent(platform::Key::B, false);
    g.frames(2);
    EXPECT_EQ(rig->currentView, (first + 2) % count);
}

// A steering scheme picked on the pause screen is kept in the profile as well.
TEST(ShippedBindings, SteeringChoiceIsKeptInTheProfile) {
    ShippedGame g;
    g.frames(2);
    g.startCareer(0);
    g.press("PauseOn");
    const struct {
        const char* button;
        int type;
    } cases[] = {{"ControlsGyro", 2}, {"ControlsArrows", 1}, {"ControlsDriveWheel", 0}};
    for (const auto& c : cases) {
        g.press(c.button);
        EXPECT_EQ(loghaul::PlayerData::steeringType, c.type) << c.button;
    }
}

// The finish arrow over the level's finish turns.
TEST(ShippedBindings, FinishArrowTurns) {
    ShippedGame g;
    g.frames(2);
    g.startCareer(0);
    platform::GameObject* arrow = g.object("SpawnPoint3/ArrowGO");
    ASSERT_TRUE(arrow);
    ASSERT_TRUE(arrow->activeInHierarchy());
    const glm::quat before = arrow->transform().rotation();
    g.run(0.3f);
    const float turned = glm::degrees(glm::angle(glm::inverse(before) * arrow->transform().rotation()));
    EXPECT_NEAR(turned, 30, 3);
}

// START OVER, confirmed, clears the progress, gold, upgrades and the profile, also for the next
// start of the game on the same data; cancelled, it changes nothing; mid-level it is not offered.
TEST(ShippedBindings, StartOverBeginsTheGameAgain) {
    std::random_device rd;
    const auto folder =
        std::filesystem::temp_directory_path() / ("loghaul-startover-" + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    ShippedGameOptions o;
    o.dataFolder = folder;
    {
        ShippedGame g(o);
        g.frames(2);
        g.press("OpenLevelsMenu");
        g.frames(2);
        g.startCareer(0);
        g.press("PauseOn");
        g.press("OpenSettings");
        EXPECT_FALSE(g.active("StartOver")) << "not offered mid-level";
        g.press("CloseSettings");
        g.press("PauseOff");
        g.press("PauseOn");
        g.press("ToMainMenu");
        g.press("OpenStartMenu");
        // Progress made: gold, an upgrade, a level won, a piece of the map explored.
        g.data().userCash = 4321;
        g.data().upgradesData->engine = 2;
        g.data().levelSettings[0]->state = loghaul::LevelSettings::LevelState::Clear;
        g.data().levelSettings[1]->state = loghaul::LevelSettings::LevelState::Open;
        platform::FogMap::active->Reveal(g.truckGO->transform().position(), 80);
        g.data().saveContainer();
        g.frames(2);

        g.press("OpenSettings");
        g.press("StartOver");
        EXPECT_TRUE(g.active("ConfirmStartOver"));
        g.press("CancelStartOver");
        EXPECT_TRUE(g.active("StartOver"));
        EXPECT_EQ(g.data().userCash, 4321) << "cancelled";
        g.press("StartOver");
        g.press("ConfirmStartOver");
        EXPECT_FALSE(g.active("SettingsScreen"));
        EXPECT_EQ(g.data().userCash, 0);
        EXPECT_FALSE(platform::Settings::shared().has("FirstRun"));
        g.frames(2);
    }
    {
        ShippedGame g(o);
        g.frames(2);
        const auto& levels = g.data().levelSettings;
        EXPECT_EQ(levels[0]->state, loghaul::LevelSettings::LevelState::Open);
        for (size_t i = 1; i < levels.size(); ++i)
            EXPECT_EQ(levels[i]->state, loghaul::LevelSettings::LevelState::Close) << i;
        EXPECT_EQ(g.data().userCash, 0);
        EXPECT_EQ(g.data().upgradesData->engine, 0);
        EXPECT_EQ(loghaul::PlayerData::Gold(), 1500);
        const auto fog = platform::FogMap::active->GetFogValues();
        ASSERT_TRUE(fog);
        EXPECT_TRUE(std::all_of(fog->begin(), fog->end(), [](std::uint8_t v) { return v == 255; }))
            << "the map is unexplored again";
        // The first-run welcome comes again: the steering choice before the first level.
        g.press("OpenLevelsMenu");
        EXPECT_TRUE(g.data().showControlsSetup);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
