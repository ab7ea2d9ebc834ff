/*
 * Tests how the player's progress survives on disk, using real files. In the usual pattern one
 * DataContainer saves, a second one with its own level catalogue loads, and the test then looks at
 * the second container, at the file and at the log. The later tests feed in files that are
 * damaged, unreadable or hold out-of-range values, make writes fail through a file size limit, and
 * drive the same loads and saves through DataMaster and the engine's life cycle. The log, the
 * player messages and the settings store are shared by the process, so some tests empty them first
 * to see just their own effects.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "data/DataContainer.h"
#include "data/DataMaster.h"
#include "data/DataSerializer.h"
#include "data/GameDataObject.h"
#include "platform/core/Engine.h"
#include "platform/storage/SaveProblems.h"
#include "platform/storage/KeptAside.h"
#include "platform/storage/Settings.h"
#include "platform/util/Environment.h"
#include "tests/data/SaveFolder.h"
#include "tests/data/VectorFiles.h"

using namespace loghaul;
using platform::Log;
using platform::LogLevel;

namespace {

// These texts tell which way a load went: "loaded" when the file was taken, "created" when a file
// was written from the container. They must match the logged messages exactly, markup included.
constexpr const char* kCreated = "[Create report] created <b>levels</b> resources";
constexpr const char* kLoaded = "[Load report] loaded <b>levels</b> resources";
constexpr const char* kSaved = "[Save report] saved <b>levels</b> resources";

// A catalogue of `n` levels whose design values tell them apart; states as given (Close beyond).
std::vector<std::shared_ptr<LevelSettings>> catalogue(int n, std::vector<LevelState> states = {},
                                                      int bonusBase = 100) {
    std::vector<std::shared_ptr<LevelSettings>> out;
    for (int i = 0; i < n; ++i) {
        auto l = std::make_shared<LevelSettings>();
        // A short list of states is enough: with {Clear, Open} and n = 4, the last two levels are
        // Close.
        l->state = i < static_cast<int>(states.size()) ? states[i] : LevelState::Close;
        // The fields repeat at different periods, so a record that lands at the wrong index
        // compares unequal. Level index 1, for example, has no night, 2 crashes, a cargo of
        // barrels, a bonus of 110 and a time limit of 60.
        l->night = i % 3 == 0;
        l->enableCrashes = i % 2 == 1;
        l->crashCount = i + 1;
        l->loadLogs = i % 4 == 2;
        l->logsCount = i * 2;
        l->enableCargo = i % 5 == 1;
        l->cargoType = i % 2 ? CargoType::BARRELS : CargoType::LOGS;
        // Both points stay within 1 to 7, and the offset of 3 keeps them apart: index 5 starts at
        // 6 and finishes at 1 + 8 % 7 = 2.
        l->startPointNum = 1 + i % 7;
        l->finishPointNum = 1 + (i + 3) % 7;
        // Another bonusBase gives a second catalogue of the same shape with other design values,
        // which shows whose values a merged level carries: index 2 has 120 with the default base
        // and 520 with 500.
        l->bonus = bonusBase + 10 * i;
        l->timeLimit = 60 * (i % 3);
        l->checkPoints = {i, i + 1, i + 2};
        l->tutorial = "level " + std::to_string(i + 1);
        out.push_back(l);
    }
    return out;
}

// Reads through the serializer alone, without a container, so a test sees what is on disk before
// loading could merge or correct it.
std::shared_ptr<GameDataObject> readFile() {
    return DataSerializer::ReadFromBinaryFile<GameDataObject>(DataContainer::filePath());
}

std::vector<std::uint8_t> fileBytes() {
    return loghaul::test::readBytes(DataContainer::filePath());
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes are in the file when this returns.
void writeRaw(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Each test gets its own fixture object, so the save folder is set up before the test body starts
// and no test sees another's files.
class DataContainerTest : public ::testing::Test {
  protected:
    loghaul::test::SaveFolder folder;
};

}  // namespace

// The values are set before loading. With no file to read they must stay and become the content of
// the new file.
TEST_F(DataContainerTest, FirstStartWithoutAFileWritesOneFromTheConfiguredValues) {
    DataContainer c;
    c.userCash = 250;
    c.controlType = ControlTypes::ARROW;
    c.loadContainer();
    EXPECT_TRUE(Log::contains(kCreated, LogLevel::Info));
    EXPECT_TRUE(Log::contains("path: " + DataContainer::filePath(), LogLevel::Info));
    const auto f = readFile();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->userCash, 250);
    EXPECT_EQ(f->controlType, ControlTypes::ARROW);
    EXPECT_TRUE(f->firstRun);
    ASSERT_TRUE(f->levelSettings);
    // The sizes must agree before the loop below indexes both lists.
    ASSERT_EQ(f->levelSettings->size(), c.levelSettings.size());
    for (std::size_t i = 0; i < c.levelSettings.size(); ++i)
        EXPECT_EQ(*(*f->levelSettings)[i], *c.levelSettings[i]);
}

// The second container starts with all five levels Close but with the same design values, so whole
// records can be compared: they are equal once the states have come from the file.
TEST_F(DataContainerTest, SaveAndLoadKeepEveryStoredField) {
    DataContainer a;
    a.levelSettings = catalogue(5, {LevelState::Clear, LevelState::Clear, LevelState::Open});
    a.firstRun = false;
    a.currentLevel = 2;
    a.userCash = -40;  // a rescue can leave the balance below 0
    a.controlType = ControlTypes::GYRO;
    *a.upgradesData = {3, 1, 2};
    a.gameMode = GameModes::FREERIDE;
    a.showControlsSetup = true;
    a.saveContainer();
    EXPECT_TRUE(Log::contains(kSaved, LogLevel::Info));

    DataContainer b;
    b.levelSettings = catalogue(5);
    b.loadContainer();
    EXPECT_TRUE(Log::contains(kLoaded, LogLevel::Info));
    EXPECT_FALSE(Log::contains(kCreated, LogLevel::Info));
    EXPECT_FALSE(b.firstRun);
    EXPECT_EQ(b.currentLevel, 2);
    EXPECT_EQ(b.userCash, -40);
    EXPECT_EQ(b.controlType, ControlTypes::GYRO);
    EXPECT_EQ(*b.upgradesData, (UpgradesData{3, 1, 2}));
    EXPECT_EQ(b.gameMode, GameModes::CAREER);  // not kept in the file
    EXPECT_FALSE(b.showControlsSetup);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(*b.levelSettings[i], *a.levelSettings[i]) << i;
}

// The catalogue grew after the save. The first ten levels take their state from the file, and the
// two the file does not know stay as configured. The catalogue's bonus base of 500 against 100 in
// the file makes a design value taken from the wrong side visible.
TEST_F(DataContainerTest, TenSavedLevelsIntoACatalogueOfTwelve) {
    DataContainer a;
    a.levelSettings =
        catalogue(10, {LevelState::Clear, LevelState::Clear, LevelState::Clear, LevelState::Open});
    a.saveContainer();

    DataContainer b;
    b.levelSettings = catalogue(12,
                                {LevelState::Open, LevelState::Close, LevelState::Close, LevelState::Close,
                                 LevelState::Close, LevelState::Close, LevelState::Close, LevelState::Close,
                                 LevelState::Close, LevelState::Close, LevelState::Open, LevelState::Clear},
                                500);
    // Copies the pointers, not the records, so the checks below can tell a replaced record from
    // one left in place.
    const auto configured = b.levelSettings;
    b.loadContainer();
    ASSERT_EQ(b.levelSettings.size(), 12u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(b.levelSettings[i]->state, a.levelSettings[i]->state) << i;
        // The expected level is the configured one with nothing but its state taken from the file.
        // Index 3 must keep a bonus of 530, not the 130 that was saved, and become Open.
        LevelSettings expected = *configured[i];
        expected.state = a.levelSettings[i]->state;
        EXPECT_EQ(*b.levelSettings[i], expected) << i;
        EXPECT_NE(b.levelSettings[i], configured[i]);  // the loaded record replaced the configured one
    }
    EXPECT_EQ(b.levelSettings[10], configured[10]);
    EXPECT_EQ(b.levelSettings[10]->state, LevelState::Open);
    EXPECT_EQ(b.levelSettings[11]->state, LevelState::Clear);
    EXPECT_TRUE(Log::contains(kLoaded, LogLevel::Info));
}

// The catalogue shrank after the save. The saved level states are then dropped as a whole, even
// for the ten levels both lists have, while cash, steering, upgrades and the current level are
// still taken. The file is written anew with ten levels.
TEST_F(DataContainerTest, TwelveSavedLevelsIntoACatalogueOfTenKeepTheCatalogueAndRewriteTheFile) {
    DataContainer a;
    a.levelSettings = catalogue(12, std::vector<LevelState>(12, LevelState::Clear));
    a.firstRun = false;
    a.currentLevel = 7;
    a.userCash = 777;
    a.controlType = ControlTypes::GYRO;
    *a.upgradesData = {1, 2, 3};
    a.saveContainer();
    // Emptied so that the "created" line looked for below can only come from the load.
    Log::clear();

    DataContainer b;
    b.levelSettings = catalogue(10, {LevelState::Open});
    const auto configured = b.levelSettings;
    b.loadContainer();
    // Compares pointers: the configured records themselves are still in place.
    EXPECT_EQ(b.levelSettings, configured);
    EXPECT_EQ(b.levelSettings[0]->state, LevelState::Open);
    EXPECT_EQ(b.levelSettings[1]->state, LevelState::Close);
    EXPECT_FALSE(b.firstRun);
    EXPECT_EQ(b.currentLevel, 7);
    EXPECT_EQ(b.userCash, 777);
    EXPECT_EQ(b.controlType, ControlTypes::GYRO);
    EXPECT_EQ(*b.upgradesData, (UpgradesData{1, 2, 3}));
    EXPECT_TRUE(Log::contains(kCreated, LogLevel::Info));
    const auto f = readFile();
    ASSERT_TRUE(f && f->levelSettings);
    EXPECT_EQ(f->levelSettings->size(), 10u);
    EXPECT_EQ(f->userCash, 777);
}

// Indexes count from 0, so the last level of a catalogue of ten is 9, and the saved 11 is brought
// down to it.
TEST_F(DataContainerTest, ACurrentLevelBeyondTheCatalogueIsBroughtInside) {
    DataContainer a;
    a.levelSettings = catalogue(12);
    a.currentLevel = 11;
    a.saveContainer();
    DataContainer b;
    b.levelSettings = catalogue(10);
    b.loadContainer();
    EXPECT_EQ(b.currentLevel, 9);
    EXPECT_TRUE(Log::contains("current level 11 is outside the catalogue of 10 levels", LogLevel::Warning));
}

// Lets the game's design change between versions without touching old saves: bonus, time limit and
// text are edited after the save and must survive the load, while the states follow the file.
TEST_F(DataContainerTest, DesignValuesComeFromTheCatalogueOnlyStateFromTheFile) {
    DataContainer a;
    a.levelSettings = catalogue(3, {LevelState::Clear, LevelState::Open});
    a.saveContainer();
    DataContainer b;
    b.levelSettings = catalogue(3);
    b.levelSettings[1]->bonus = 9999;
    b.levelSettings[2]->timeLimit = 123;
    b.levelSettings[0]->tutorial = "new text";
    b.loadContainer();
    EXPECT_EQ(b.levelSettings[1]->bonus, 9999);
    EXPECT_EQ(b.levelSettings[2]->timeLimit, 123);
    EXPECT_EQ(b.levelSettings[0]->tutorial, "new text");
    EXPECT_EQ(b.levelSettings[0]->state, LevelState::Clear);
    EXPECT_EQ(b.levelSettings[1]->state, LevelState::Open);
    EXPECT_EQ(b.levelSettings[2]->state, LevelState::Close);
}

namespace {

// One kind of file that cannot serve as a save. name becomes part of the test's name, so it is
// limited to letters, digits and underscores; write puts the file at the given path.
struct UnusableFile {
    const char* name;
    std::function<void(const std::string& path)> write;
};

std::vector<UnusableFile> unusableFiles() {
    return {
        {"Empty", [](const std::string& p) { writeRaw(p, {}); }},
        {"Folder",
         [](const std::string& p) {
             // A directory stands where the file should be. The entry inside shows later that the
             // directory was moved aside with its content.
             std::filesystem::create_directory(p);
             writeRaw(p + "/inside", {1, 2, 3});
         }},
        {"Garbage",
         [](const std::string& p) {
             writeRaw(p, {0x47, 0x61, 0x72, 0x62, 0x61, 0x67, 0x65});
         }},
        {"Truncated",
         [](const std::string& p) {
             // Begins as a valid save does and then stops halfway.
             auto b = loghaul::test::readBytes(loghaul::test::vectorPath("gamedata-1.dat"));
             b.resize(b.size() / 2);
             writeRaw(p, b);
         }},
        {"ProfileInstead",
         [](const std::string& p) {
             // A reference file of another kind, a profile, under the save's name.
             writeRaw(p, loghaul::test::readBytes(loghaul::test::vectorPath("profile-1.dat")));
         }},
        {"NullRoot",
         [](const std::string& p) {
             writeRaw(p, {0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0, 11});
         }},
        {"NoUpgrades",
         [](const std::string& p) {
             // Can be written and read back, but has no upgrades object. The level list is present
             // and empty, and the cash of 5 would show up if part of the file were taken.
             GameDataObject o;
             o.userCash = 5;
             o.levelSettings.emplace();
             DataSerializer::WriteToBinaryFile(p, o);
         }},
        {"NoLevelList",
         [](const std::string& p) {
             // The reverse case: the upgrades are there, and the optional level list is left
             // unset.
             GameDataObject o;
             o.userCash = 5;
             o.upgradesData = std::make_shared<UpgradesData>();
             DataSerializer::WriteToBinaryFile(p, o);
         }},
        {"NullLevel",
         [](const std::string& p) {
             // The list is there with two entries, both of them null pointers.
             GameDataObject o;
             o.upgradesData = std::make_shared<UpgradesData>();
             o.levelSettings.emplace(2);
             DataSerializer::WriteToBinaryFile(p, o);
         }},
    };
}

}  // namespace

class DataContainerUnusableFile : public DataContainerTest,
                                  public ::testing::WithParamInterface<UnusableFile> {};

// Whatever is wrong with the file, the outcome has to be the same: it is moved aside unchanged,
// the container keeps its configured values, a fresh file is written from them, and the player
// gets one message naming the copy.
TEST_P(DataContainerUnusableFile, IsKeptAsideAndWrittenAnewFromTheContainer) {
    const std::string path = DataContainer::filePath();
    GetParam().write(path);
    // Asked before the load, because afterwards a fresh regular file stands at this path.
    const bool folder = std::filesystem::is_directory(path);
    const auto bytes = folder ? std::vector<std::uint8_t>{} : fileBytes();
    DataContainer c;
    c.levelSettings = catalogue(4, {LevelState::Open});
    c.userCash = 42;
    const auto configured = c.levelSettings;
    c.loadContainer();
    EXPECT_TRUE(Log::contains(kCreated, LogLevel::Info));
    EXPECT_TRUE(Log::contains("GameData.dat not loaded", LogLevel::Warning));
    EXPECT_EQ(c.levelSettings, configured);
    EXPECT_EQ(c.userCash, 42) << "nothing of a damaged file is taken";
    // Matters most for the file without upgrades: its null must not replace the container's
    // object.
    ASSERT_TRUE(c.upgradesData);
    const std::string aside = path + ".damaged-1";
    if (folder)
        EXPECT_TRUE(std::filesystem::exists(aside + "/inside"));
    else
        EXPECT_EQ(loghaul::test::readBytes(aside), bytes);
    const auto messages = platform::KeptAside::takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Your save GameData.dat could not be read; it was kept as " + aside),
              std::string::npos)
        << messages[0];
    const auto f = readFile();
    ASSERT_TRUE(f && f->levelSettings && f->upgradesData);
    EXPECT_EQ(f->levelSettings->size(), 4u);
    EXPECT_EQ(f->userCash, c.userCash);
}

INSTANTIATE_TEST_SUITE_P(Files, DataContainerUnusableFile, ::testing::ValuesIn(unusableFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// A stored reference file, rather than one written a moment ago by the same code, so a change that
// breaks reading and writing in the same way still shows.
TEST_F(DataContainerTest, ReadingTheReferenceVectorTakesItsProgress) {
    writeRaw(DataContainer::filePath(),
             loghaul::test::readBytes(loghaul::test::vectorPath("gamedata-1.dat")));
    DataContainer c;
    c.levelSettings = catalogue(12);
    c.loadContainer();
    EXPECT_TRUE(Log::contains(kLoaded, LogLevel::Info));
    EXPECT_EQ(c.levelSettings[0]->state, LevelState::Clear);
    EXPECT_EQ(c.levelSettings[1]->state, LevelState::Open);
    EXPECT_EQ(c.levelSettings[2]->state, LevelState::Close);
    EXPECT_EQ(c.levelSettings[0]->bonus, 100);  // design values stay the catalogue's
}

// Reset changes the container in memory only, and saving is left to the caller. A catalogue of one
// level covers the case where there are no further levels to close.
TEST_F(DataContainerTest, ResetOpensOnlyTheFirstLevelAndWritesNothing) {
    for (int n : {1, 3}) {
        DataContainer c;
        c.levelSettings = catalogue(n, std::vector<LevelState>(n, LevelState::Clear));
        c.currentLevel = n - 1;
        c.firstRun = false;
        c.userCash = 900;
        *c.upgradesData = {4, 5, 6};
        c.resetAllToInitialValues();
        EXPECT_EQ(c.currentLevel, 0);
        EXPECT_TRUE(c.firstRun);
        EXPECT_EQ(c.userCash, 0);
        EXPECT_EQ(*c.upgradesData, UpgradesData{});
        EXPECT_EQ(c.levelSettings[0]->state, LevelState::Open);
        for (int i = 1; i < n; ++i) EXPECT_EQ(c.levelSettings[i]->state, LevelState::Close);
    }
    // Checked after both rounds, so neither of the resets may have written a file.
    EXPECT_FALSE(std::filesystem::exists(DataContainer::filePath()));
}

// The last argument chooses between appending and replacing. The two objects differ in cash alone
// and take the same space, so the appended file is exactly twice as long. A read returns the first
// stream, cash 1, until a replacing write leaves only the second, cash 2.
TEST_F(DataContainerTest, AppendingToAMissingFileCreatesItAndAppendingKeepsTheFirstStream) {
    const std::string path = folder.file("appended.dat");
    GameDataObject first;
    first.userCash = 1;
    first.upgradesData = std::make_shared<UpgradesData>();
    first.levelSettings.emplace();
    DataSerializer::WriteToBinaryFile(path, first, true);
    ASSERT_TRUE(std::filesystem::exists(path));
    const auto size = std::filesystem::file_size(path);
    GameDataObject second = first;
    second.userCash = 2;
    DataSerializer::WriteToBinaryFile(path, second, true);
    EXPECT_EQ(std::filesystem::file_size(path), 2 * size);
    EXPECT_EQ(DataSerializer::ReadFromBinaryFile<GameDataObject>(path)->userCash, 1);
    DataSerializer::WriteToBinaryFile(path, second, false);
    EXPECT_EQ(std::filesystem::file_size(path), size);
    EXPECT_EQ(DataSerializer::ReadFromBinaryFile<GameDataObject>(path)->userCash, 2);
}

// A missing file and a well-formed file of another type both have to end in SerializationError,
// the one type a caller needs to catch.
TEST_F(DataContainerTest, ReadingAMissingFileOrAnotherRootTypeIsAnError) {
    EXPECT_THROW(DataSerializer::ReadFromBinaryFile<GameDataObject>(folder.file("nothing.dat")),
                 SerializationError);
    const std::string path = folder.file("profile.dat");
    writeRaw(path, loghaul::test::readBytes(loghaul::test::vectorPath("profile-0.dat")));
    try {
        DataSerializer::ReadFromBinaryFile<GameDataObject>(path);
        // Reached only when the read returned without throwing.
        FAIL();
    } catch (const SerializationError& e) {
        EXPECT_NE(std::string(e.what()).find("invalid cast"), std::string::npos) << e.what();
    }
}

// A save that breaks off must not have touched the old file: its bytes stay the same and it still
// reads back with a cash of 10, not 20.
TEST_F(DataContainerTest, AFailedSaveLeavesThePreviousFileWhole) {
    DataContainer c;
    c.userCash = 10;
    c.saveContainer();
    const auto before = fileBytes();
    c.userCash = 20;
    {
        // Makes the write fail partway, which needs a save longer than 256 bytes. The limit ends
        // with the block, before the file is examined.
        loghaul::test::FileSizeLimit full(256);
        EXPECT_THROW(c.saveContainer(), SerializationError);
    }
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(readFile()->userCash, 10);
    EXPECT_EQ(folder.folder().entryCount(), 1u);  // no temporary file left behind
}

// Two failed saves in a row give the player a single message, and taking it empties it. The
// failing state itself lasts until a save succeeds.
TEST_F(DataContainerTest, AFullDiskIsToldToThePlayerOnceAndClearedByTheNextSave) {
    DataContainer c;
    c.saveContainer();
    // Starts from a clean slate, so the message taken below belongs to the two failures that
    // follow.
    platform::SaveProblems::clear();
    {
        loghaul::test::FileSizeLimit full(256);
        EXPECT_THROW(c.saveContainer(), SerializationError);
        EXPECT_THROW(c.saveContainer(), SerializationError);
    }
    EXPECT_EQ(platform::SaveProblems::takeMessage(), "Could not save: the disk is full");
    EXPECT_EQ(platform::SaveProblems::takeMessage(), "");
    c.saveContainer();
    EXPECT_FALSE(platform::SaveProblems::failing());
}

// Follows DataMaster through its whole life: adding it registers the container, the first frame
// loads, disabling saves, enabling loads, and shutting the engine down saves once more and marks
// the quit in the settings.
TEST_F(DataContainerTest, DataMasterRegistersLoadsSavesAndMarksTheQuit) {
    // Unset first, so the "yes" found below must have been put there by adding the component.
    platform::Environment::unset(DataMaster::kReflectionSwitch);
    auto container = std::make_shared<DataContainer>();
    container->levelSettings = catalogue(3, {LevelState::Open});
    {
        platform::Engine engine;
        auto& go = engine.scene().create("Data");
        go.addComponent<DataMaster>(std::vector<std::shared_ptr<BaseDataContainer>>{container});
        // Checked before a frame has run: the container is reachable through instance as soon as
        // the component has been added.
        EXPECT_EQ(DataContainer::instance, container.get());
        EXPECT_TRUE(Log::contains("<b>Data Container initialized</b>", LogLevel::Info));
        EXPECT_EQ(platform::Environment::get(DataMaster::kReflectionSwitch), "yes");
        engine.runFrame(1.0 / 60);
        EXPECT_TRUE(std::filesystem::exists(DataContainer::filePath()));  // loaded: none yet, so created
        container->userCash = 321;
        go.setActive(false);  // disabling saves
        EXPECT_EQ(readFile()->userCash, 321);
        EXPECT_TRUE(Log::contains(kSaved, LogLevel::Info));
        go.setActive(true);  // enabling loads what was saved
        EXPECT_EQ(container->userCash, 321);
        container->userCash = 555;
        // The cash of 555 was never saved explicitly, so finding it in the file proves that the
        // shutdown saved it.
        engine.shutdown();  // quits, then tears the scene down, which disables and saves
        EXPECT_EQ(readFile()->userCash, 555);
    }
    EXPECT_EQ(platform::Settings::shared().getString("fromGame"), "false");
}

// Without containers an error is logged, the frame still runs to its end, and no save file
// appears.
TEST_F(DataContainerTest, DataMasterWithoutContainersLogsAndDoesNothing) {
    platform::Engine engine;
    engine.scene().create("Data").addComponent<DataMaster>();
    engine.runFrame(1.0 / 60);
    EXPECT_TRUE(Log::contains("Data containers array is null", LogLevel::Error));
    EXPECT_FALSE(std::filesystem::exists(DataContainer::filePath()));
}

// DataMaster saves from inside setActive(), where an exception would leave through the engine's
// calls. The failure has to end up in the log, and an escaping exception would fail this test.
TEST_F(DataContainerTest, DataMasterLogsAFailedSaveInsteadOfThrowingIntoTheFrameLoop) {
    auto container = std::make_shared<DataContainer>();
    platform::Engine engine;
    auto& go = engine.scene().create("Data");
    go.addComponent<DataMaster>(std::vector<std::shared_ptr<BaseDataContainer>>{container});
    {
        loghaul::test::FileSizeLimit full(64);
        go.setActive(false);
    }
    EXPECT_TRUE(Log::contains("data container not saved", LogLevel::Error));
}

namespace {

// Leaves a save with levels Clear, Clear, Open, Close and an engine upgrade of 2. If change is
// given, the file is read back, altered and written through the serializer directly, which puts
// values on disk without a container handling them on the way.
void writeProgress(int cash, int current, std::function<void(GameDataObject&)> change = {}) {
    DataContainer a;
    a.levelSettings = catalogue(4, {LevelState::Clear, LevelState::Clear, LevelState::Open});
    a.userCash = cash;
    a.currentLevel = current;
    a.firstRun = false;
    a.upgradesData->engine = 2;
    a.saveContainer();
    if (!change) return;
    auto o = readFile();
    change(*o);
    DataSerializer::WriteToBinaryFile(DataContainer::filePath(), *o);
}

}  // namespace

// A file the system will not hand over (here an I/O error; no permission when not root) may still
// hold the whole career: it stays where it is and this run never writes over it.
TEST_F(DataContainerTest, AnUnreadableFileIsLeftAloneAndNeverWrittenOver) {
    const std::string path = DataContainer::filePath();
    // Reading this link from its start gives an I/O error even for root, so this case works under
    // any user.
    std::vector<std::function<void()>> makeUnreadable{
        [&] { std::filesystem::create_symlink("/proc/self/mem", path); }};
    // Root may read a file whatever its permission bits say, so taking them away would not make it
    // unreadable.
    if (::geteuid() != 0)
        makeUnreadable.push_back([&] {
            writeProgress(900, 1);
            std::filesystem::permissions(path, std::filesystem::perms::none);
        });
    for (std::size_t k = 0; k < makeUnreadable.size(); ++k) {
        SCOPED_TRACE(k);
        // Clears the path for the next case. For a link this removes the link itself, not what it
        // points to.
        std::filesystem::remove(path);
        // Throws away messages from before this round, so the count of one below holds for this
        // load alone.
        platform::KeptAside::takeMessages();
        makeUnreadable[k]();
        // symlink_status looks at the link and not at its target, so a link replaced by a regular
        // file would be noticed.
        const auto status = std::filesystem::symlink_status(path);
        DataContainer c;
        c.levelSettings = catalogue(4, {LevelState::Open});
        c.loadContainer();
        EXPECT_FALSE(c.heldReason().empty());
        c.userCash = 5;
        // Both ways of writing are tried, since either could destroy a career that may still be
        // intact behind the read error.
        c.saveContainer();
        c.createContainerData();
        EXPECT_FALSE(Log::contains(kCreated, LogLevel::Info));
        EXPECT_FALSE(Log::contains(kSaved, LogLevel::Info));
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), status.type());
        EXPECT_EQ(std::filesystem::symlink_status(path).permissions(), status.permissions());
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged-1"));
        const auto messages = platform::KeptAside::takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("left as it is"), std::string::npos) << messages[0];
        if (k == 1)
            std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add);
    }
}

// Each round writes a one-byte file holding its own number, and the load moves it aside. After
// five rounds copies 3, 4 and 5 remain with the bytes 3, 4 and 5: numbering goes on past the
// deleted copies, so a higher number is always the newer one.
TEST_F(DataContainerTest, AtMostThreeDamagedCopiesAreKeptTheOldestGoFirst) {
    const std::string path = DataContainer::filePath();
    for (int i = 1; i <= 5; ++i) {
        writeRaw(path, {static_cast<std::uint8_t>(i)});
        DataContainer c;
        c.levelSettings = catalogue(2, {LevelState::Open});
        c.loadContainer();
    }
    const auto copies = platform::KeptAside::copiesOf(path);
    ASSERT_EQ(copies.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copies[i].string(), path + ".damaged-" + std::to_string(i + 3));
        EXPECT_EQ(loghaul::test::readBytes(copies[i].string()),
                  std::vector<std::uint8_t>{std::uint8_t(i + 3)});
    }
}

// One value a save should not hold: change puts it into the stored object, and expect checks what
// the container made of it after loading.
struct HostileValue {
    const char* name;
    std::function<void(GameDataObject&)> change;
    std::function<void(const DataContainer&)> expect;
};

class DataContainerHostileValue : public DataContainerTest,
                                  public ::testing::WithParamInterface<HostileValue> {};

// A value out of range does not make the file a damaged one. It still counts as loaded, the one
// value is corrected, and the cash of 900 and the first level's Clear state come through
// untouched.
TEST_P(DataContainerHostileValue, IsBroughtIntoThePlayableRange) {
    writeProgress(900, 1, GetParam().change);
    DataContainer c;
    c.levelSettings = catalogue(4, {LevelState::Open});
    // Set before loading, because it is the upper bound for the upgrade levels read from the file.
    c.topUpgradeLevel = 5;
    c.loadContainer();
    EXPECT_TRUE(Log::contains(kLoaded, LogLevel::Info));
    GetParam().expect(c);
    EXPECT_EQ(c.userCash, 900);
    EXPECT_EQ(c.levelSettings[0]->state, LevelState::Clear);
}

// Numbers go to the nearest end of their range: an engine level of INT32_MAX becomes 5, and a
// current level of 999 becomes 3, the last of four. Unknown enum values have no nearest end and
// fall back to a fixed choice, GYRO for the steering and Close for a level.
INSTANTIATE_TEST_SUITE_P(
    Values, DataContainerHostileValue,
    ::testing::Values(
        HostileValue{"EngineAtIntMax", [](GameDataObject& o) { o.upgradesData->engine = INT32_MAX; },
                     [](const DataContainer& c) { EXPECT_EQ(c.upgradesData->engine, 5); }},
        HostileValue{"NegativeBrakesAndTires",
                     [](GameDataObject& o) {
                         o.upgradesData->brakes = -40;
                         o.upgradesData->tires = INT32_MIN;
                     },
                     [](const DataContainer& c) {
                         EXPECT_EQ(c.upgradesData->brakes, 0);
                         EXPECT_EQ(c.upgradesData->tires, 0);
                         // Correcting two of the upgrades must leave the third at its saved 2.
                         EXPECT_EQ(c.upgradesData->engine, 2);
                     }},
        HostileValue{"CurrentLevel999", [](GameDataObject& o) { o.currentLevel = 999; },
                     [](const DataContainer& c) { EXPECT_EQ(c.currentLevel, 3); }},
        HostileValue{"NegativeCurrentLevel", [](GameDataObject& o) { o.currentLevel = INT32_MIN; },
                     [](const DataContainer& c) { EXPECT_EQ(c.currentLevel, 0); }},
        HostileValue{"UnknownSteeringScheme",
                     [](GameDataObject& o) { o.controlType = static_cast<ControlTypes>(99); },
                     [](const DataContainer& c) { EXPECT_EQ(c.controlType, ControlTypes::GYRO); }},
        HostileValue{
            "UnknownLevelState",
            [](GameDataObject& o) { (*o.levelSettings)[1]->state = static_cast<LevelState>(-3); },
            [](const DataContainer& c) { EXPECT_EQ(c.levelSettings[1]->state, LevelState::Close); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The balance stops at the ends of the 32-bit range: INT32_MAX - 10 plus 1500 gives INT32_MAX,
// where a plain int would overflow. Zero is not a limit, so 100 minus 300 gives -200.
TEST_F(DataContainerTest, GoldSaturatesInsteadOfWrapping) {
    DataContainer c;
    c.userCash = INT32_MAX - 10;
    c.userCash += 1500;
    EXPECT_EQ(c.userCash, INT32_MAX);
    c.userCash = INT32_MIN + 10;
    c.userCash -= 200;
    EXPECT_EQ(c.userCash, INT32_MIN);
    c.userCash = 100;
    c.userCash -= 300;
    EXPECT_EQ(c.userCash, -200) << "rescue may still take the balance below 0";
}

// The balance and the end of the first run are in GameData.dat too: a damaged settings file (kept
// aside, the store empty) does not cost them. A store that simply lacks them is a first run.
TEST_F(DataContainerTest, DamagedSettingsTakeTheGoldAndTheFirstRunEndFromTheFile) {
    // Written once; both rounds load this same save and differ only in the state of the settings
    // file.
    writeProgress(900, 1);
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged);
        // The shared store is closed before its file is changed, so that the next use opens the
        // file prepared here instead of going on with values held in memory.
        platform::Settings::closeShared();
        const std::string settings = folder.file(platform::Settings::kFileName);
        std::filesystem::remove(settings);
        if (damaged) std::ofstream(settings) << "{ not json";
        DataContainer c;
        c.levelSettings = catalogue(4, {LevelState::Open});
        c.loadContainer();
        platform::Settings& s = platform::Settings::shared();
        EXPECT_EQ(s.foundDamaged(), damaged);
        // After damage the load puts the save's 900 into the store. In the other round the key
        // stays absent and getInt() gives 0, although the save file holds 900 there too.
        EXPECT_EQ(s.has("gold"), damaged);
        EXPECT_EQ(s.getInt("gold"), damaged ? 900 : 0);
        EXPECT_EQ(s.has("FirstRun"), damaged);
    }
}
