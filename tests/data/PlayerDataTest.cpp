/*
 * Runs the player profile through starts, saves and loads, in a temporary save folder and with a
 * small engine in place of the application. Much of the profile's state is static, so each
 * simulated run resets it first, and what a later run sees has come from the settings store or the
 * profile file. Gold is kept in the settings and the rest in the file. Whether the gold key exists
 * decides if a start counts as the first one, which is why many tests set it beforehand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <glm/gtc/quaternion.hpp>

#include "data/DataSerializer.h"
#include "data/FogMap.h"
#include "data/GameData.h"
#include "data/PlayerData.h"
#include "data/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/storage/KeptAside.h"
#include "tests/data/SaveFolder.h"
#include "tests/data/VectorFiles.h"

using namespace loghaul;
using platform::Log;
using platform::LogLevel;
using platform::Settings;

namespace {

void writeRaw(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads the file afresh, so a test sees what was stored and not what the live profile holds. An
// unreadable file throws.
std::shared_ptr<GameData> readProfile() {
    return DataSerializer::ReadFromBinaryFile<GameData>(PlayerData::profilePath());
}

// One run of the application: an engine whose scenes are "menu", "game" and "other", in which the
// game scene holds the driven car.
class AppRun {
  public:
    explicit AppRun(const std::string& scene) {
        // Clears what an earlier run in the same process left behind. A test must therefore add
        // its event handlers after making the AppRun and before start().
        PlayerData::resetStatics();
        platform::FogMap::active = nullptr;
        for (const char* name : {"menu", "game", "other"})
            engine.registerScene(name, [](platform::Engine&) {});
        engine.loadScene(scene);
        if (scene == "game") {
            car = &engine.scene().create("Car");
            // A place no test saves, so a car still standing here shows that no pose was restored.
            car->transform().setPosition({5, 1, -3});
            // The callback keeps a pointer to this AppRun and must not be called once the run is
            // gone.
            PlayerData::drivenCar = [this] { return car; };
        }
    }
    // Adding the component already loads the profile, so the state can be checked as soon as this
    // returns.
    PlayerData& start() { return engine.scene().create("PlayerData").addComponent<PlayerData>(); }

    platform::Engine engine;
    platform::GameObject* car = nullptr;
};

class PlayerDataTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // The test's AppRun is a local of the test body and is gone by now; this drops the static
        // state that outlives it.
        PlayerData::resetStatics();
        platform::FogMap::active = nullptr;
    }
    loghaul::test::SaveFolder folder;
};

}  // namespace

TEST_F(PlayerDataTest, AFirstStartGivesTheDefaultProfileAndWritesNothing) {
    AppRun run("menu");
    int fuelEvents = 0, durabilityEvents = 0;
    // Added before start() so that the announcement made while loading is counted.
    PlayerData::FuelChanged.add([&] { ++fuelEvents; });
    PlayerData::DurabilityChanged.add([&] { ++durabilityEvents; });
    PlayerData& p = run.start();
    EXPECT_EQ(PlayerData::instance, &p);
    EXPECT_TRUE(Log::contains("Load data", LogLevel::Info));
    EXPECT_EQ(PlayerData::Gold(), 1500);
    EXPECT_EQ(PlayerData::playerLevel, 1);
    EXPECT_EQ(PlayerData::highestLevel, 1);
    EXPECT_EQ(PlayerData::menuSteeringChoose, 1);
    EXPECT_EQ(PlayerData::tutorialCompleted, 0);
    // The order matters as well as the prices: other code and tests reach the cars by index, and
    // the first is the one that starts out bought.
    const std::vector<std::pair<CarType, int>> roster{{CarType::UAZ, 0},
                                                      {CarType::KRAZ, 2000},
                                                      {CarType::LoggingTruck, 5000},
                                                      {CarType::FuelTruck, 7000},
                                                      {CarType::LoggingTractor, 10000},
                                                      {CarType::TimberHarvester, 15000},
                                                      {CarType::TowTruck, 20000},
                                                      {CarType::MAZLoggingTrack, 25000},
                                                      {CarType::Kirovets, 30000}};
    ASSERT_EQ(p.playerCars.size(), roster.size());
    for (std::size_t i = 0; i < roster.size(); ++i) {
        const PlayerCar& c = *p.playerCars[i];
        EXPECT_EQ(c.type, roster[i].first);
        EXPECT_EQ(c.price, roster[i].second);
        EXPECT_EQ(c.bought, i == 0);
        // Holds for the first car too: being the driven car does not set this flag.
        EXPECT_FALSE(c.current);
        EXPECT_EQ(c.tankVolume, 100);
        EXPECT_EQ(c.MAXTANKVOLUME, 100);
        EXPECT_EQ(c.durability, 100);
        EXPECT_EQ(c.MAXDURABILITY, 100);
        EXPECT_EQ(c.engineUpgrade, 1);
        EXPECT_EQ(c.brakeUpgrade, 1);
        EXPECT_EQ(c.steerUpgrade, 1);
    }
    EXPECT_EQ(PlayerData::Fuel(), 100);
    EXPECT_EQ(PlayerData::MaxFuel, 100);
    EXPECT_EQ(PlayerData::Durability(), 100);
    EXPECT_EQ(PlayerData::MaxDurability, 100);
    EXPECT_EQ(fuelEvents, 1);
    EXPECT_EQ(durabilityEvents, 1);
    // With no gold key and no file, a second start would again count as the first.
    EXPECT_FALSE(Settings::shared().has(SettingsKeys::GoldCurrent));
    EXPECT_FALSE(std::filesystem::exists(PlayerData::profilePath()));
}

TEST_F(PlayerDataTest, FuelAndDurabilityAreStoredUnclampedAndAnnounced) {
    AppRun run("menu");
    run.start();
    int events = 0;
    PlayerData::FuelChanged.add([&] { ++events; });
    // Values below zero, above the maximum of 100 and at zero must come back unchanged, with one
    // event for each.
    for (float v : {-5.0f, 250.0f, 0.0f}) {
        PlayerData::setFuel(v);
        EXPECT_EQ(PlayerData::Fuel(), v);
    }
    EXPECT_EQ(events, 3);
    PlayerData::setDurability(-1);
    EXPECT_EQ(PlayerData::Durability(), -1);
}

TEST_F(PlayerDataTest, AHandlerSubscribedTwiceRunsTwiceUntilOneUnsubscription) {
    AppRun run("menu");
    int calls = 0;
    // The returned token identifies this one subscription, so removing it leaves the other handler
    // in place.
    const auto a = PlayerData::DurabilityChanged.add([&] { ++calls; });
    PlayerData::DurabilityChanged.add([&] { ++calls; });
    PlayerData::setDurability(50);
    EXPECT_EQ(calls, 2);
    PlayerData::DurabilityChanged.remove(a);
    PlayerData::setDurability(40);
    // Two calls from the first change and one from the second.
    EXPECT_EQ(calls, 3);
}

TEST_F(PlayerDataTest, GoldChangesCallTheSlotButLoadingDoesNot) {
    Settings::shared().setInt(SettingsKeys::GoldCurrent, 321);
    AppRun run("menu");
    int calls = 0;
    // A single slot, unlike the fuel and durability events, which take several handlers. It is set
    // before start() so that a call during loading would show.
    PlayerData::GoldChanged = [&] { ++calls; };
    run.start();
    EXPECT_EQ(PlayerData::Gold(), 321);
    EXPECT_EQ(calls, 0);
    PlayerData::setGold(400);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(PlayerData::Gold(), 400);
}

TEST_F(PlayerDataTest, EachTutorialCompletesOnce) {
    AppRun run("menu");
    PlayerData& p = run.start();
    // Pairs each completion method with the flag it sets, so one loop covers the three tutorials.
    const std::vector<std::pair<void (PlayerData::*)(), int*>> cases{
        {&PlayerData::TutorialCompleted, &PlayerData::tutorialCompleted},
        {&PlayerData::TutorialCompletedTimber, &PlayerData::tutorialCompletedTimber},
        {&PlayerData::TutorialCompletedTow, &PlayerData::tutorialCompletedTow}};
    for (auto [op, flag] : cases) {
        // The counter belongs to this pass of the loop, so the slot is filled anew for each
        // tutorial.
        int calls = 0;
        PlayerData::TutorialComplitedEvent = [&] { ++calls; };
        (p.*op)();
        (p.*op)();
        // The second call finds the flag set and must not raise the event again.
        EXPECT_EQ(*flag, 1);
        EXPECT_EQ(calls, 1);
    }
    EXPECT_FALSE(std::filesystem::exists(PlayerData::profilePath()));  // nothing saved
}

TEST_F(PlayerDataTest, CarsByTypeAndTheDrivenCar) {
    AppRun run("menu");
    PlayerData& p = run.start();
    EXPECT_EQ(p.GetCarOfType(CarType::UAZ), p.playerCars[0]);
    EXPECT_EQ(p.GetCurrentCar(), p.playerCars[0]);
    EXPECT_EQ(p.GetCarOfType(CarType::Kirovets), p.playerCars[8]);
    // Index 3 is the fuel truck. From here on index and type no longer line up, so the search must
    // go by type and report a missing car as null.
    p.playerCars.erase(p.playerCars.begin() + 3);  // an old profile without the fuel truck
    EXPECT_EQ(p.GetCarOfType(CarType::FuelTruck), nullptr);
}

TEST_F(PlayerDataTest, UpgradePriceTables) {
    // Keyed by upgrade level, 1 to 11. Comparing whole maps also catches a missing or an extra
    // level.
    const std::map<int, int> prices{{1, 1000}, {2, 1500}, {3, 2000}, {4, 2500},  {5, 3000},  {6, 3500},
                                    {7, 4000}, {8, 5000}, {9, 6000}, {10, 7000}, {11, 10000}};
    EXPECT_EQ(PlayerData::EngineUpgrade, prices);
    EXPECT_EQ(PlayerData::BreaksUpgrade, prices);
    EXPECT_EQ(PlayerData::SteerUpgrade, prices);
}

TEST_F(PlayerDataTest, ASecondProfileRemovesItselfAndTheFirstSurvivesSceneLoads) {
    AppRun run("menu");
    PlayerData& first = run.start();
    // A value that is not a default, so it shows whether the second profile loaded over the first.
    PlayerData::setGold(77);
    run.engine.loadScene("game");
    run.engine.runFrame(1.0 / 60);
    EXPECT_EQ(PlayerData::instance, &first);
    auto& second = run.engine.scene().create("PlayerData2");
    second.addComponent<PlayerData>();
    // The removal is checked after a frame, so it may be put off until then.
    run.engine.runFrame(1.0 / 60);
    EXPECT_EQ(run.engine.scene().find("PlayerData2"), nullptr);
    EXPECT_EQ(PlayerData::instance, &first);
    EXPECT_EQ(PlayerData::Gold(), 77);
}

TEST_F(PlayerDataTest, SavingWritesTheStoredGoldAndTheFileAndLoadingRestoresEveryField) {
    {
        AppRun run("menu");
        PlayerData& p = run.start();
        // Neighbouring fields get different values, so that two of them swapped in the file would
        // show.
        PlayerData::playerLevel = 4;
        PlayerData::missionLevel = 5;
        PlayerData::highestLevel = 6;
        PlayerData::steeringType = 2;
        PlayerData::tutorialCompleted = 1;
        PlayerData::tutorialCompletedTimber = 1;
        PlayerData::tutorialCompletedTow = 0;
        PlayerData::menuSteeringChoose = 0;
        PlayerData::setGold(2345);
        p.playerCars[3]->engineUpgrade = 3;
        p.playerCars[3]->bought = true;
        p.playerCars[5]->current = true;
        p.playerCars[2]->tankVolume = 12.5f;
        // Changes the live fuel, not a car's field; on saving it ends up in the first car's tank.
        PlayerData::setFuel(61.25f);
        PlayerData::setDurability(33.5f);
        // Sixteen bytes of value 7.
        PlayerData::fogOfWar = std::make_shared<PlayerData::Bytes>(16, 7);
        p.SaveData();
    }
    // The first run is over, and the gold is found in the settings.
    EXPECT_EQ(Settings::shared().getInt(SettingsKeys::GoldCurrent), 2345);
    // The new run resets the statics, so the values below can only have been loaded.
    AppRun run("menu");
    PlayerData& p = run.start();
    EXPECT_EQ(PlayerData::Gold(), 2345);
    EXPECT_EQ(PlayerData::playerLevel, 4);
    EXPECT_EQ(PlayerData::missionLevel, 5);
    EXPECT_EQ(PlayerData::highestLevel, 6);
    EXPECT_EQ(PlayerData::steeringType, 2);
    EXPECT_EQ(PlayerData::tutorialCompleted, 1);
    EXPECT_EQ(PlayerData::tutorialCompletedTimber, 1);
    EXPECT_EQ(PlayerData::tutorialCompletedTow, 0);
    EXPECT_EQ(PlayerData::menuSteeringChoose, 0);
    EXPECT_EQ(p.playerCars[3]->engineUpgrade, 3);
    EXPECT_TRUE(p.playerCars[3]->bought);
    EXPECT_TRUE(p.playerCars[5]->current);
    EXPECT_EQ(p.playerCars[2]->tankVolume, 12.5f);
    // The live fuel of the first run comes back as the tank of car 0, and from there as the live
    // fuel again.
    EXPECT_EQ(p.playerCars[0]->tankVolume, 61.25f);
    EXPECT_EQ(PlayerData::Fuel(), 61.25f);
    EXPECT_EQ(PlayerData::Durability(), 33.5f);
    ASSERT_TRUE(PlayerData::fogOfWar);
    EXPECT_EQ(*PlayerData::fogOfWar, PlayerData::Bytes(16, 7));
    // In the menu no fog map is active, so the bytes stay with the profile.
    EXPECT_TRUE(Log::contains("Fog Of War load from menu", LogLevel::Info));
}

TEST_F(PlayerDataTest, TheSavedCurrentCarIsZeroAndTheFirstCarCarriesTheLiveFuel) {
    AppRun run("menu");
    PlayerData& p = run.start();
    // The live index is 3, yet the file gets 0 and the fuel and wear go to car 0. A reader of the
    // file must not expect the real index there.
    PlayerData::currentCar = 3;
    PlayerData::setFuel(12);
    PlayerData::setDurability(80);
    p.SaveToBinaryFile();
    EXPECT_TRUE(Log::contains("<b>File saved at: </b>" + PlayerData::profilePath(), LogLevel::Info));
    const auto f = readProfile();
    EXPECT_EQ(f->currentCar, 0);
    EXPECT_EQ((*f->cars)[0]->tankVolume, 12);
    EXPECT_EQ((*f->cars)[0]->durability, 80);
}

TEST_F(PlayerDataTest, APoseSavedInTheGameSceneIsRestoredInTheGameScene) {
    const glm::quat turn = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    {
        Settings::shared().setInt(SettingsKeys::GoldCurrent, 10);
        AppRun run("game");
        PlayerData& p = run.start();
        // The car is moved after start(), since loading may place it.
        run.car->transform().setPosition({120.5f, 17.25f, -88});
        run.car->transform().setRotation(turn);
        p.SaveToBinaryFile();
        ASSERT_TRUE(p.carPositions);
        // One pose for each of the nine cars, although a single car is in the scene.
        EXPECT_EQ(p.carPositions->size(), 9u);
    }
    const auto f = readProfile();
    ASSERT_TRUE(f->carPositions && f->carRotations);
    EXPECT_EQ(f->carPositions->size(), 9u);
    // The driven car's pose is written for the whole roster. The coordinates have exact float
    // values, so they can be compared with ==.
    for (const auto& v : *f->carPositions) EXPECT_EQ(v, Vector3Serializer(120.5f, 17.25f, -88));

    AppRun run("game");
    run.start();
    EXPECT_EQ(run.car->transform().position(), glm::vec3(120.5f, 17.25f, -88));
    const glm::quat q = run.car->transform().rotation();
    // A quaternion and its negative describe the same rotation, hence the absolute value of the
    // dot product.
    EXPECT_NEAR(std::abs(glm::dot(q, turn)), 1.0f, 1e-6f);
}

TEST_F(PlayerDataTest, AMenuSaveBeforeAnyGameSaveWritesNullPosesAndTheCarStaysPut) {
    Settings::shared().setInt(SettingsKeys::GoldCurrent, 10);
    {
        // The menu has no car and nothing was captured before, so the arrays are absent from the
        // file rather than filled with zeros.
        AppRun run("menu");
        run.start().SaveToBinaryFile();
    }
    const auto f = readProfile();
    EXPECT_FALSE(f->carPositions);
    EXPECT_FALSE(f->carRotations);
    AppRun run("game");
    run.start();
    // Null poses must leave the car where the scene put it, not move it to the origin.
    EXPECT_EQ(run.car->transform().position(), glm::vec3(5, 1, -3));
}

TEST_F(PlayerDataTest, AMenuSaveAfterAGameSaveWritesTheLastCapture) {
    Settings::shared().setInt(SettingsKeys::GoldCurrent, 10);
    AppRun run("game");
    PlayerData& p = run.start();
    run.car->transform().setPosition({1, 2, 3});
    p.SaveToBinaryFile();
    // Moved after the save, so this pose is never captured and must not appear in the file.
    run.car->transform().setPosition({9, 9, 9});
    run.engine.loadScene("menu");
    run.engine.runFrame(1.0 / 60);
    // The profile survives the change of scene and still holds the poses of its last save in the
    // game.
    p.SaveToBinaryFile();
    const auto f = readProfile();
    ASSERT_TRUE(f->carPositions);
    for (const auto& v : *f->carPositions) EXPECT_EQ(v, Vector3Serializer(1, 2, 3));
}

TEST_F(PlayerDataTest, ASaveInAnotherSceneAfterACaptureWritesZeroPoses) {
    Settings::shared().setInt(SettingsKeys::GoldCurrent, 10);
    AppRun run("game");
    PlayerData& p = run.start();
    p.SaveToBinaryFile();
    // Neither the menu nor the game. Here a save does not keep the last capture, as it would in
    // the menu, but replaces it with zeros.
    run.engine.loadScene("other");
    run.engine.runFrame(1.0 / 60);
    p.SaveToBinaryFile();
    const auto f = readProfile();
    ASSERT_TRUE(f->carPositions && f->carRotations);
    // The arrays keep their nine entries; it is the values that are lost.
    ASSERT_EQ(f->carPositions->size(), 9u);
    for (const auto& v : *f->carPositions) EXPECT_EQ(v, Vector3Serializer());
    for (const auto& q : *f->carRotations) EXPECT_EQ(q, QuaternionSerializer());
}

TEST_F(PlayerDataTest, FogBytesTravelBetweenProfileAndMap) {
    Settings::shared().setInt(SettingsKeys::GoldCurrent, 10);
    {
        // Saved with a map active: the map's array is what is written.
        AppRun run("game");
        PlayerData& p = run.start();
        auto& map = run.engine.scene().create("Fog").addComponent<platform::FogMap>(16);
        map.Init();
        // A new map of 16 by 16 cells has 256 bytes, and 255 means still covered.
        EXPECT_EQ(*map.GetFogValues(), PlayerData::Bytes(256, 255));
        map.worldMin = {0, 0};
        // Sixteen world units over sixteen cells make one unit a cell, so revealing around (8, 8)
        // clears cell (8, 8).
        map.worldSize = 16;
        map.Reveal({8, 0, 8}, 2);
        p.SaveToBinaryFile();
        EXPECT_TRUE(Log::contains("Fog Of War save", LogLevel::Info));
        // Compares the pointers: after the save the profile and the map hold the same array, so a
        // later change through one is seen by the other.
        EXPECT_EQ(PlayerData::fogOfWar, map.GetFogValues());  // one array, shared
    }
    const auto saved = readProfile()->fogOfWar;
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 256u);
    // Cells are stored row by row: row 8, column 8 is byte 8 * 16 + 8 = 136. The corner lies
    // outside the radius of 2 and stays covered.
    EXPECT_EQ((*saved)[8 * 16 + 8], 0);
    EXPECT_EQ((*saved)[0], 255);

    // Loaded with no map active: the profile keeps the bytes, and a map made later starts from them.
    AppRun run("menu");
    run.start();
    ASSERT_TRUE(PlayerData::fogOfWar);
    EXPECT_EQ(*PlayerData::fogOfWar, *saved);
    auto& map = run.engine.scene().create("Fog").addComponent<platform::FogMap>(16);
    // Init picks up the bytes kept by the profile instead of starting covered, and makes this map
    // the active one.
    map.Init();
    EXPECT_EQ(platform::FogMap::active, &map);
    EXPECT_EQ(map.valueAt(8, 8), 0);
    EXPECT_EQ(map.valueAt(0, 0), 255);

    // Loaded with the map active: the map receives them.
    map.SetFogValues(nullptr);
    EXPECT_EQ(map.valueAt(8, 8), 255);
    PlayerData::current().LoadBinaryFile();
    EXPECT_TRUE(Log::contains("Fog Of War load", LogLevel::Info));
    EXPECT_EQ(map.valueAt(8, 8), 0);
}

TEST_F(PlayerDataTest, AFogMapScalesBytesOfAnotherResolution) {
    AppRun run("menu");
    // One cleared cell at row 10, column 20 of a 64 by 64 map.
    auto small = std::make_shared<PlayerData::Bytes>(64 * 64, 255);
    (*small)[10 * 64 + 20] = 0;
    PlayerData::fogOfWar = small;
    auto& map = run.engine.scene().create("Fog").addComponent<platform::FogMap>(256);
    map.Init();
    EXPECT_EQ(map.GetFogValues()->size(), 256u * 256u);
    // From 64 to 256 each cell becomes 4 by 4: column 20 covers 80 to 83 and row 10 covers 40 to
    // 43. The cell at (84, 44) is the first beyond both.
    EXPECT_EQ(map.valueAt(80, 40), 0);
    EXPECT_EQ(map.valueAt(84, 44), 255);
    // 1000 lies between 31 * 31 = 961 and 32 * 32 = 1024. The bytes are zero, so a covered map
    // shows that they were dropped and not used in part.
    map.SetFogValues(std::make_shared<PlayerData::Bytes>(1000, 0));  // not square
    EXPECT_EQ(map.valueAt(0, 0), 255);
    EXPECT_TRUE(Log::contains("not square", LogLevel::Warning));
}

TEST_F(PlayerDataTest, SetSteeringTypeWritesTheStoredGoldAndTheFile) {
    AppRun run("menu");
    PlayerData& p = run.start();
    p.SetSteeringType(2);
    // The first start stored nothing, so both the key and the file come from this call.
    EXPECT_TRUE(Settings::shared().has(SettingsKeys::GoldCurrent));
    EXPECT_EQ(readProfile()->steeringType, 2);
}

TEST_F(PlayerDataTest, AVanishedFileIsRebuiltFromTheDefaultRosterWithoutTheFirstStartDefaults) {
    // With the gold key present this is not a first start, even though no file exists.
    Settings::shared().setInt(SettingsKeys::GoldCurrent, 640);
    AppRun run("menu");
    PlayerData& p = run.start();
    EXPECT_EQ(PlayerData::Gold(), 640);
    // A first start would give level 1 and steering choice 1. Here both stay at 0 and only the
    // roster is filled in.
    EXPECT_EQ(PlayerData::playerLevel, 0);
    EXPECT_EQ(PlayerData::menuSteeringChoose, 0);
    EXPECT_EQ(p.playerCars.size(), 9u);
    // The rebuilt roster is written during the start, without a call to save.
    ASSERT_TRUE(std::filesystem::exists(PlayerData::profilePath()));
    EXPECT_EQ(readProfile()->cars->size(), 9u);
}

TEST_F(PlayerDataTest, ClearDataEmptiesTheStoreAndTheNextStartIgnoresTheFile) {
    {
        AppRun run("menu");
        PlayerData& p = run.start();
        PlayerData::playerLevel = 7;
        PlayerData::tutorialCompleted = 1;
        p.SaveData();
        // Keys that do not belong to the profile, to show that the whole store is emptied.
        Settings::shared().setInt("gold", 55);
        Settings::shared().setString("some.package.key", "x");
        PlayerData::setFuel(3);
        p.playerCars[0]->tankVolume = 3;
        // Taken after the save and before the clearing, to prove below that clearing leaves the
        // file alone.
        const auto before = loghaul::test::readBytes(PlayerData::profilePath());
        p.ClearData();
        EXPECT_TRUE(Settings::shared().keys().empty());
        EXPECT_EQ(PlayerData::Fuel(), 100);
        EXPECT_EQ(p.playerCars[0]->tankVolume, 100);
        // Fuel and tank go back to 100, but level and tutorials keep their values until the next
        // start.
        EXPECT_EQ(PlayerData::playerLevel, 7);
        EXPECT_EQ(PlayerData::tutorialCompleted, 1);
        EXPECT_EQ(loghaul::test::readBytes(PlayerData::profilePath()), before);  // not rewritten
        // The application ends without its quit handler (which would store "GoldCurrent" again).
        run.engine.scene().destroyNow(p.gameObject());
    }
    AppRun run("menu");
    run.start();
    EXPECT_EQ(PlayerData::Gold(), 1500);
    // The file still says level 7 and tutorial done; the missing gold key makes this a first
    // start, which does not read it.
    EXPECT_EQ(PlayerData::playerLevel, 1);
    EXPECT_EQ(PlayerData::tutorialCompleted, 0);
}

TEST_F(PlayerDataTest, TheQuitHandlerSavesTheProfile) {
    AppRun run("menu");
    run.start();
    PlayerData::setGold(999);
    // Nothing was saved before, so the file and the stored gold must come from the shutdown.
    run.engine.shutdown();
    EXPECT_EQ(Settings::shared().getInt(SettingsKeys::GoldCurrent), 999);
    EXPECT_TRUE(std::filesystem::exists(PlayerData::profilePath()));
}

TEST_F(PlayerDataTest, TheReferenceProfileLoads) {
    // Without this key the start would count as the first and pass over the file.
    Settings::shared().setInt(SettingsKeys::GoldCurrent, 1);
    writeRaw(PlayerData::profilePath(), loghaul::test::readBytes(loghaul::test::vectorPath("profile-1.dat")));
    // The game scene is needed for the saved pose to be applied to a car.
    AppRun run("game");
    PlayerData& p = run.start();
    EXPECT_EQ(PlayerData::steeringType, 2);
    EXPECT_EQ(PlayerData::tutorialCompletedTimber, 1);
    EXPECT_EQ(p.playerCars.size(), 9u);
    EXPECT_EQ(PlayerData::Fuel(), 37.4f);
    EXPECT_EQ(PlayerData::Durability(), 12.25f);
    EXPECT_EQ(run.car->transform().position(), glm::vec3(123.456f, 17.5f, -88.125f));
    ASSERT_TRUE(PlayerData::fogOfWar);
    // 4096 bytes are a square map of 64 by 64.
    EXPECT_EQ(PlayerData::fogOfWar->size(), 4096u);
}

namespace {

struct UnreadableProfile {
    const char* name;
    // A function and not the bytes themselves, so the vectors and scratch files are read when the
    // test runs and not when it is registered.
    std::function<std::vector<std::uint8_t>()> bytes;
};

// Starts from a valid profile with one car and lets the caller spoil one thing. It goes through
// the real serializer, so the result is a well-formed stream and the fault lies in its content.
std::vector<std::uint8_t> profileWith(std::function<void(GameData&)> change) {
    GameData g;
    g.cars.emplace();
    g.cars->push_back(std::make_shared<PlayerCar>(CarType::UAZ, 0, true, 50.0f, 50.0f));
    change(g);
    TempFolder scratch;
    const std::string path = (scratch / "p.dat").string();
    DataSerializer::WriteToBinaryFile(path, g);
    // Read back before the scratch folder goes out of scope.
    return loghaul::test::readBytes(path);
}

// Two kinds of bad profile: bytes that do not read as a stream, and streams that read well but
// hold another type or a roster that cannot be used.
std::vector<UnreadableProfile> unreadableProfiles() {
    return {
        {"Empty", [] { return std::vector<std::uint8_t>{}; }},
        {"Garbage", [] { return std::vector<std::uint8_t>(100, 0x5a); }},
        {"Truncated",
         [] {
             auto b = loghaul::test::readBytes(loghaul::test::vectorPath("profile-1.dat"));
             // The cut falls inside the stream, so its beginning is still valid.
             b.resize(700);
             return b;
         }},
        {"GameDataFileInstead",
         [] { return loghaul::test::readBytes(loghaul::test::vectorPath("gamedata-0.dat")); }},
        {"NoRoster", [] { return profileWith([](GameData& g) { g.cars.reset(); }); }},
        {"EmptyRoster", [] { return profileWith([](GameData& g) { g.cars->clear(); }); }},
        {"NullCar", [] { return profileWith([](GameData& g) { g.cars->push_back(nullptr); }); }},
    };
}

}  // namespace

// Takes the folder and the clean-up from the plain fixture and adds only the parameter.
class PlayerDataUnreadable : public PlayerDataTest,
                             public ::testing::WithParamInterface<UnreadableProfile> {};

TEST_P(PlayerDataUnreadable, IsKeptAsideAndReplacedByTheDefaultRoster) {
    const auto bytes = GetParam().bytes();
    Settings::shared().setInt(SettingsKeys::GoldCurrent, 5);
    writeRaw(PlayerData::profilePath(), bytes);
    // Empties the log so that the warning below must come from this start.
    Log::clear();
    AppRun run("menu");
    PlayerData& p = run.start();
    EXPECT_EQ(p.playerCars.size(), 9u);
    EXPECT_EQ(PlayerData::Fuel(), 100);
    EXPECT_TRUE(Log::contains("profile file unreadable", LogLevel::Warning));
    // The damaged file is kept byte for byte under another name, so what the player had is not
    // lost when the new roster is written.
    EXPECT_EQ(loghaul::test::readBytes(PlayerData::profilePath() + ".damaged-1"), bytes);
    EXPECT_EQ(readProfile()->cars->size(), 9u);
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerDataUnreadable, ::testing::ValuesIn(unreadableProfiles()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerDataTest, AFailedSaveLeavesThePreviousProfileWhole) {
    AppRun run("menu");
    PlayerData& p = run.start();
    // The fog alone takes 4096 bytes, which makes the file larger than the limit set below.
    PlayerData::fogOfWar = std::make_shared<PlayerData::Bytes>(4096, 255);
    p.SaveData();
    const auto before = loghaul::test::readBytes(PlayerData::profilePath());
    PlayerData::setGold(5);
    {
        // Makes the write fail part way. The scope lifts the limit again before the file is read
        // back.
        loghaul::test::FileSizeLimit full(1024);
        EXPECT_THROW(p.SaveToBinaryFile(), SerializationError);
    }
    // The same bytes as before mean that a new profile may not be written straight over the old
    // one.
    EXPECT_EQ(loghaul::test::readBytes(PlayerData::profilePath()), before);
}

// A profile file the system will not hand over (an I/O error here) is left alone: the game plays
// on with the default roster and no save writes over it.
TEST_F(PlayerDataTest, AnUnreadableProfileIsLeftAloneAndNeverWrittenOver) {
    Settings::shared().setInt(SettingsKeys::GoldCurrent, 5);
    // This file opens but fails when read at address 0, which gives an I/O error rather than bad
    // content.
    std::filesystem::create_symlink("/proc/self/mem", PlayerData::profilePath());
    AppRun run("menu");
    PlayerData& p = run.start();
    EXPECT_EQ(p.playerCars.size(), 9u);
    p.SaveData();
    // Replacing the file would have left an ordinary one in place of the link.
    EXPECT_TRUE(std::filesystem::is_symlink(PlayerData::profilePath()));
    EXPECT_FALSE(std::filesystem::exists(PlayerData::profilePath() + ".damaged-1"));
    const auto messages = platform::KeptAside::takeMessages();
    // One message in all, although both the start and the save came across the file.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("left as it is"), std::string::npos);
}

// Only the settings were damaged: the profile file still holds the roster and the tutorials.
TEST_F(PlayerDataTest, DamagedSettingsStillReadTheProfileFile) {
    {
        AppRun run("menu");
        PlayerData& p = run.start();
        p.TutorialCompletedTow();
        p.playerCars[2]->price = 1234;
        p.SaveData();
    }
    // Drops the open store, so that the next use has to read the damaged file from disk.
    Settings::closeShared();
    std::ofstream(folder.file(Settings::kFileName)) << "{ damaged";
    AppRun run("menu");
    PlayerData& p = run.start();
    // The gold key is lost with the settings, but damaged settings must not be taken for a first
    // start, which would ignore the file.
    EXPECT_EQ(PlayerData::tutorialCompletedTow, 1);
    EXPECT_EQ(p.playerCars[2]->price, 1234);
}

// A NaN or an infinity never gets into the tank or the wear, from a saved car or from a setter.
TEST_F(PlayerDataTest, NonFiniteFuelAndDurabilityAreRefused) {
    Settings::shared().setInt(SettingsKeys::GoldCurrent, 5);
    // The car holds NaN and both infinities among its numbers.
    writeRaw(PlayerData::profilePath(), profileWith([](GameData& g) {
                 g.cars->front() = std::make_shared<PlayerCar>(CarType::UAZ, 1, 1, 1, NAN, INFINITY,
                                                               -INFINITY, 100.0f, 0, true, false);
             }));
    AppRun run("menu");
    PlayerData& p = run.start();
    // One car and not nine: the file was accepted and its bad numbers replaced, instead of the
    // whole roster being thrown away.
    EXPECT_EQ(p.playerCars.size(), 1u);
    EXPECT_EQ(p.GetCurrentCar()->MAXTANKVOLUME, 100.0f);
    EXPECT_EQ(PlayerData::Fuel(), 100.0f);
    EXPECT_EQ(PlayerData::Durability(), 100.0f);
    // A refused value leaves the old one standing; it is not turned into zero or the maximum.
    PlayerData::setFuel(NAN);
    PlayerData::setDurability(INFINITY);
    EXPECT_EQ(PlayerData::Fuel(), 100.0f);
    EXPECT_EQ(PlayerData::Durability(), 100.0f);
    PlayerData::setFuel(-5);  // out of range stays the caller's to keep
    EXPECT_EQ(PlayerData::Fuel(), -5.0f);
}
