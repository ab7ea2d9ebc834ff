/*
 * Most tests here play a short career in a temporary folder, let that game end so its files are on
 * disk, change those files from outside, and start a new game on the same folder. playSomeCareer
 * leaves known values (777 gold, engine level 2, three cleared levels, the fourth open), and later
 * checks compare against them. The order matters: files are changed or read only after the game
 * that writes them is gone. Two parameterised suites draw their cases from damages(), which breaks
 * the file itself, and hostiles(), which mostly stores well-formed files with impossible values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "content/data/LevelCatalogueFile.h"
#include "data/DataSerializer.h"
#include "data/GameDataObject.h"
#include "tests/support/TempFolder.h"
#include "ui/UpgradeMaster.h"
#include "tests/support/ShippedGame.h"

using loghaul::test::ShippedGame;
using loghaul::test::ShippedGameOptions;
using loghaul::test::ShippedLevel;
using namespace loghaul;

// Saves as the shipped game reads them at start-up, and a second start on the same data folder:
// nothing a load finds damaged or out of range costs the player's progress.

namespace {

// Reads in binary so that a damaged file can be compared byte for byte. A file that cannot be
// opened gives an empty vector.
std::vector<std::uint8_t> bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An ofstream truncates on opening even with only the binary flag given, so a shorter vector
// leaves no old tail behind, and an empty one leaves a file of zero bytes.
void writeBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Sets only the data folder; the levels and the content folder keep their defaults, so these games
// play the shipped catalogue.
ShippedGameOptions in(const TempFolder& folder) {
    ShippedGameOptions o;
    o.dataFolder = folder.path();
    return o;
}

// A first run that clears the first three levels, earns 777 gold and buys two engine levels.
void playSomeCareer(const TempFolder& folder) {
    // The game lives only as long as this function, so callers find its files complete on disk
    // when it returns.
    ShippedGame g(in(folder));
    g.frames(2);
    for (int i = 0; i < 3; ++i) g.data().levelSettings[i]->state = LevelState::Clear;
    g.data().levelSettings[3]->state = LevelState::Open;
    g.data().userCash = 777;
    g.data().upgradesData->engine = 2;
    g.data().firstRun = false;
    // The first-run mark is cleared in the settings as well as in the game data above, so the next
    // start finds a career under way in both.
    platform::Settings::shared().setInt("FirstRun", 0);
    g.frames(2);  // the game mirrors the balance into the stored "gold"
}

std::filesystem::path saveIn(const TempFolder& folder) {
    return folder.path() / DataContainer::kFileName;
}

// Changes the saved GameData.dat as a hand edit would.
void editSave(const TempFolder& folder, const std::function<void(GameDataObject&)>& change) {
    auto o = DataSerializer::ReadFromBinaryFile<GameDataObject>(saveIn(folder).string());
    // A fatal assertion leaves only this helper: the calling test goes on, with the save unedited.
    ASSERT_TRUE(o);
    change(*o);
    // The whole object goes back through the game's own serializer, so the file stays readable and
    // just the changed values are wrong. This puts the range checks to the test, not the parser.
    DataSerializer::WriteToBinaryFile(saveIn(folder).string(), *o);
}

// The name becomes the suffix of the test's name, so it must be unique and made of letters, digits
// or underscores. The function gets the path of a sound save and may put anything in its place.
struct Damage {
    const char* name;
    std::function<void(const std::filesystem::path&)> apply;
};

std::vector<Damage> damages() {
    return {
        {"Truncated",
         [](const std::filesystem::path& p) {
             auto b = bytesOf(p);
             // Integer division keeps the first third: a save of 900 bytes would be cut to 300.
             b.resize(b.size() / 3);
             writeBytes(p, b);
         }},
        {"Garbage",
         [](const std::filesystem::path& p) { writeBytes(p, std::vector<std::uint8_t>(300, 0xa5)); }},
        {"ZeroBytes", [](const std::filesystem::path& p) { writeBytes(p, {}); }},
        {"OneFlippedHeaderByte",
         [](const std::filesystem::path& p) {
             auto b = bytesOf(p);
             // Flipping all eight bits guarantees a different byte whatever was there: 0x00
             // becomes 0xff, 0x4a becomes 0xb5.
             b[0] ^= 0xff;
             writeBytes(p, b);
         }},
        {"AFolder",
         [](const std::filesystem::path& p) {
             // The file has to go first, because create_directory does not replace a file of the
             // same name.
             std::filesystem::remove(p);
             std::filesystem::create_directory(p);
         }},
    };
}

}  // namespace

// Empty on purpose: it only carries the parameter. Every case makes its own folder, so no state
// passes from one to the next.
class ShippedDamagedSave : public ::testing::TestWithParam<Damage> {};

// The first start must move the broken save aside unchanged and begin a new one; the second start
// then finds a sound file and has nothing to report.
TEST_P(ShippedDamagedSave, IsKeptAsideAndTheStartMenuSaysWhereOnce) {
    TempFolder folder;
    playSomeCareer(folder);
    const std::filesystem::path save = saveIn(folder);
    GetParam().apply(save);
    // The kind and the bytes are noted before the game starts, since that start moves the damaged
    // save to another name.
    const bool wasFolder = std::filesystem::is_directory(save);
    const auto damaged = wasFolder ? std::vector<std::uint8_t>{} : bytesOf(save);
    // The folder is fresh, so the first copy gets number 1.
    const std::filesystem::path aside = save.string() + ".damaged-1";
    {
        ShippedGame g(in(folder));
        g.run(0.2f);
        ASSERT_TRUE(std::filesystem::exists(aside)) << "the damaged save is kept, not overwritten";
        if (wasFolder)
            EXPECT_TRUE(std::filesystem::is_directory(aside));
        else
            EXPECT_EQ(bytesOf(aside), damaged);
        // This also holds for the folder case: a plain file must now stand where the folder was.
        EXPECT_TRUE(std::filesystem::is_regular_file(save)) << "a new save is started";
        EXPECT_TRUE(g.active("LoadNotice"));
        const std::string notice = g.text("LoadNoticeText");
        EXPECT_NE(notice.find("GameData.dat could not be read"), std::string::npos) << notice;
        EXPECT_NE(notice.find(aside.string()), std::string::npos) << notice;
        g.press("LoadNoticeOk");
        EXPECT_FALSE(g.active("LoadNotice"));
        // The earlier career had cleared this third level, so finding it closed proves that
        // nothing of the old progress was carried over.
        EXPECT_EQ(g.data().levelSettings[2]->state, LevelState::Close)
            << "the new save starts from the catalogue";
    }
    ShippedGame again(in(folder));
    again.run(0.2f);
    EXPECT_FALSE(again.active("LoadNotice")) << "told once";
    // Still one copy after two starts: the second did not set the new save aside as well.
    EXPECT_EQ(platform::KeptAside::copiesOf(save).size(), 1u);
}

// The last argument names the cases after their damage, so a failure reads "Truncated" instead of
// a bare index.
INSTANTIATE_TEST_SUITE_P(Saves, ShippedDamagedSave, ::testing::ValuesIn(damages()),
                         [](const auto& info) { return std::string(info.param.name); });

// A save the system will not hand over (an I/O error here; no permission when not root) may hold
// the whole career: the game plays on and never writes over it, even after a win.
TEST(ShippedUnreadableSave, IsLeftAloneThroughAWin) {
    std::vector<std::function<void(const std::filesystem::path&)>> ways{[](const std::filesystem::path& p) {
        std::filesystem::remove(p);
        // On Linux this file opens, but reading it from the start fails with an I/O error, as
        // nothing is mapped at address zero. Root meets the same error, so this way works for any
        // user.
        std::filesystem::create_symlink("/proc/self/mem", p);
    }};
    // Root reads files whatever their permission bits say, so the second way is added only for
    // other users. Index 1 below therefore means the permission case.
    if (::geteuid() != 0)
        ways.push_back([](const std::filesystem::path& p) {
            std::filesystem::permissions(p, std::filesystem::perms::none);
        });
    for (std::size_t k = 0; k < ways.size(); ++k) {
        SCOPED_TRACE(k);
        TempFolder folder;
        playSomeCareer(folder);
        const std::filesystem::path save = saveIn(folder);
        ways[k](save);
        // symlink_status looks at the link itself and does not follow it, so a link replaced by a
        // regular file would show as a changed type.
        const auto before = std::filesystem::symlink_status(save);
        {
            ShippedGame g(in(folder));
            g.run(0.2f);
            EXPECT_NE(g.text("LoadNoticeText").find("left as it is"), std::string::npos);
            g.startCareer(0);
            // The win is set directly, without driving, to make the game want to store progress
            // while the old save is unreadable.
            g.gm->ChangeGameState(GameState::Win);
            g.run(0.2f);
        }
        EXPECT_EQ(std::filesystem::symlink_status(save).type(), before.type());
        EXPECT_EQ(std::filesystem::symlink_status(save).permissions(), before.permissions());
        EXPECT_FALSE(std::filesystem::exists(save.string() + ".damaged-1"));
        // Gives the owner access again; "add" puts these bits on top of those already there.
        if (k == 1)
            std::filesystem::permissions(save, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add);
    }
}

// A damaged levels.json or tutorials.json: the game plays the same catalogue from the copy built
// into it, and the 14-level save keeps its 14 levels and their progress.
TEST(ShippedDamagedCatalogue, PlaysTheSameLevelsAndKeepsTheSave) {
    const auto shipped = content::LevelCatalogueFile::defaultDirectory();
    // The undamaged shipped levels serve as the reference for what the game must play from its
    // built-in copy.
    const auto designer = content::LevelCatalogueFile::loadLevels(shipped / "levels.json");
    for (const char* broken : {"levels.json", "tutorials.json"}) {
        SCOPED_TRACE(broken);
        TempFolder folder, contentDir;
        // Both files are copied whole and then one is overwritten, so each round has exactly one
        // broken file.
        for (const char* f : {"levels.json", "tutorials.json"})
            std::filesystem::copy_file(shipped / f, contentDir.path() / f);
        std::ofstream(contentDir.path() / broken) << R"({"levels": [{"state": "Op)";
        playSomeCareer(folder);
        // Opens the last level too: its progress would be the first to go if the save were fitted
        // to a shorter catalogue.
        editSave(folder, [](GameDataObject& o) { (*o.levelSettings).back()->state = LevelState::Open; });

        ShippedGameOptions o = in(folder);
        o.contentFolder = contentDir.path();
        {
            ShippedGame g(o);
            g.frames(2);
            EXPECT_TRUE(platform::Log::contains(
                std::string("catalogue file ") + (contentDir.path() / broken).string(),
                platform::LogLevel::Error));
            ASSERT_EQ(g.data().levelSettings.size(), designer.size());
            for (std::size_t i = 0; i < designer.size(); ++i) {
                EXPECT_EQ(g.data().levelSettings[i]->bonus, designer[i].bonus) << i;
                EXPECT_EQ(g.data().levelSettings[i]->tutorial, designer[i].tutorial) << i;
            }
            EXPECT_EQ(g.data().levelSettings[2]->state, LevelState::Clear);
            EXPECT_EQ(g.data().levelSettings.back()->state, LevelState::Open);
            EXPECT_FALSE(g.data().gameTutorialMessages.empty());
        }
        // Read once the game above has ended, so this is the save as it left it.
        const auto saved = DataSerializer::ReadFromBinaryFile<GameDataObject>(saveIn(folder).string());
        ASSERT_TRUE(saved && saved->levelSettings);
        EXPECT_EQ(saved->levelSettings->size(), designer.size())
            << "the save is not rewritten to another catalogue";
        EXPECT_EQ(saved->levelSettings->back()->state, LevelState::Open);
    }
}

// A damaged settings file is kept aside; the balance GameData.dat holds stays, and the career is
// not started over as a first run would be.
TEST(ShippedDamagedSettings, KeepTheGoldAndTheCareer) {
    TempFolder folder;
    playSomeCareer(folder);
    // Only the settings are cut off here, so the 777 below can come from nowhere but GameData.dat.
    std::ofstream(folder.path() / platform::Settings::kFileName) << R"({"format": "loghaul-settings", "vers)";
    ShippedGame g(in(folder));
    g.run(0.2f);
    EXPECT_EQ(g.data().userCash, 777);
    EXPECT_EQ(g.text("MoneyText"), "777");
    EXPECT_NE(g.text("LoadNoticeText").find("settings.json could not be read"), std::string::npos);
    g.press("LoadNoticeOk");
    // The balance and progress are checked again once the menu is open, so a reset on the way
    // there would show as well.
    g.press("OpenLevelsMenu");
    g.run(0.2f);
    EXPECT_EQ(g.data().levelSettings[2]->state, LevelState::Clear);
    EXPECT_EQ(g.data().userCash, 777);
    EXPECT_EQ(g.data().upgradesData->engine, 2);
}

// A settings file that simply has no "gold" (a start-over) reads 0, as a first run does.
TEST(ShippedDamagedSettings, AStoreWithoutGoldStillReadsZero) {
    TempFolder folder;
    playSomeCareer(folder);
    // A missing file is not a damaged one: no notice appears, and the gold reads 0 although
    // GameData.dat still holds 777.
    std::filesystem::remove(folder.path() / platform::Settings::kFileName);
    ShippedGame g(in(folder));
    g.run(0.2f);
    EXPECT_EQ(g.data().userCash, 0);
    EXPECT_FALSE(g.active("LoadNotice"));
}

// prepare changes the stored files while no game is running; check then gets the game that was
// started on them.
struct Hostile {
    const char* name;
    std::function<void(const TempFolder&)> prepare;  // after a first run
    std::function<void(ShippedGame&)> check;
};

std::vector<Hostile> hostiles() {
    // Starts the first level and reads the truck's torque there, so calling it also leaves the
    // menus. The cases capture it by value because they outlive this function.
    auto torque = [](ShippedGame& g) {
        g.startCareer(0);
        return g.truck->engineTorque;
    };
    return {
        {"EngineLevelIntMax",
         [](const TempFolder& f) {
             editSave(f, [](GameDataObject& o) { o.upgradesData->engine = INT_MAX; });
         },
         [torque](ShippedGame& g) {
             // Levels count from 0, so the highest is one below the number of prices: six prices
             // would give a top level of 5.
             const int top = static_cast<int>(g.screens->garage->prices.size()) - 1;
             EXPECT_EQ(g.data().upgradesData->engine, top);
             g.press("OpenLevelsMenu");
             g.press("OpenGarage");
             EXPECT_EQ(g.text("EngineLevelText"), "LEVEL " + std::to_string(top));
             EXPECT_FALSE(g.active("UpgradeEngine"));
             g.press("CloseGarage");
             // Reached in memory too, the top of int has no next level (no overflow in the garage).
             g.data().upgradesData->engine = INT_MAX;
             g.press("OpenGarage");
             EXPECT_EQ(g.text("EngineLevelText"), "LEVEL " + std::to_string(INT_MAX));
             EXPECT_FALSE(g.active("UpgradeEngine"));
             g.press("CloseGarage");
             // Back to a valid level before the torque is read, as the career start should see the
             // clamped value and not INT_MAX.
             g.data().upgradesData->engine = top;
             EXPECT_TRUE(std::isfinite(torque(g)));
         }},
        {"EngineLevelNegative",
         [](const TempFolder& f) { editSave(f, [](GameDataObject& o) { o.upgradesData->engine = -400; }); },
         [torque](ShippedGame& g) {
             EXPECT_EQ(g.data().upgradesData->engine, 0);
             EXPECT_GT(torque(g), 0) << "a negative level would drive the truck backwards";
         }},
        {"GoldIntMaxPlusAWin",
         [](const TempFolder& f) {
             // The balance lives in both files, so both get INT_MAX; a plain addition of the
             // level's bonus would then overflow.
             editSave(f, [](GameDataObject& o) { o.userCash = INT_MAX; });
             // The shared settings are one store for the whole process. It is closed before the
             // folder changes, so the write opens the store in this test's folder, and closed
             // again before the override is lifted, so the value ends up there.
             platform::Settings::closeShared();
             platform::DataFolder::setOverride(f.path());
             platform::Settings::shared().setInt("gold", INT_MAX);
             platform::Settings::closeShared();
             platform::DataFolder::setOverride({});
         },
         [](ShippedGame& g) {
             EXPECT_EQ(g.data().userCash, INT_MAX);
             g.startCareer(0);
             g.gm->ChangeGameState(GameState::Win);
             g.run(0.2f);
             EXPECT_EQ(g.data().userCash, INT_MAX) << "a payout on a full balance does not wrap into a debt";
             EXPECT_EQ(platform::Settings::shared().getInt("gold"), INT_MAX);
         }},
        {"FreerideFuelNaN",
         [](const TempFolder& f) {
             platform::Settings::closeShared();
             platform::DataFolder::setOverride(f.path());
             platform::Settings::shared().setFloat("fuel", NAN);
             platform::Settings::shared().setFloat("durability", INFINITY);
             platform::Settings::closeShared();
             platform::DataFolder::setOverride({});
         },
         [](ShippedGame& g) {
             g.startFreeride();
             EXPECT_TRUE(std::isfinite(PlayerData::Fuel()));
             EXPECT_TRUE(std::isfinite(PlayerData::Durability()));
             // NaN spreads through any sum it enters, so the fuel is checked again after a second
             // of play has used it.
             g.run(1.0f);
             EXPECT_TRUE(std::isfinite(PlayerData::Fuel()));
         }},
        {"CurrentLevel999",
         [](const TempFolder& f) { editSave(f, [](GameDataObject& o) { o.currentLevel = 999; }); },
         [](ShippedGame& g) {
             // An index past the end becomes the last level: with 14 levels, 999 turns into 13.
             EXPECT_EQ(g.data().currentLevel, static_cast<int>(g.data().levelSettings.size()) - 1);
             // The clamped index is then put to use: starting that level must reach Play without
             // further help.
             g.gm->ChangeGameState(GameState::StartLevel);
             g.run(0.3f);
             EXPECT_EQ(g.gm->gameState, GameState::Play);
         }},
    };
}

class ShippedHostileValue : public ::testing::TestWithParam<Hostile> {};

// The order is fixed: the career writes sound files, prepare spoils a value, and only then does
// the game under test start.
TEST_P(ShippedHostileValue, IsClampedAndTheGamePlaysOn) {
    TempFolder folder;
    playSomeCareer(folder);
    GetParam().prepare(folder);
    ShippedGame g(in(folder));
    g.run(0.2f);
    // If a notice is up, it is closed first so that check begins at the start menu.
    if (g.active("LoadNotice")) g.press("LoadNoticeOk");
    GetParam().check(g);
}

// Each case is named after its value, for example "CurrentLevel999".
INSTANTIATE_TEST_SUITE_P(Values, ShippedHostileValue, ::testing::ValuesIn(hostiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// A level whose start point is not on the map is named in the log and still starts.
TEST(ShippedCatalogueCheck, ALevelWithAStartPointOffTheMapIsNamedAndStarts) {
    ShippedGameOptions o;
    ShippedLevel good, bad;
    // The two levels differ only in this number, so the logged error can come only from it.
    bad.startPointNum = 999;
    o.levels = {good, bad};
    ShippedGame g(o);
    g.frames(2);
    EXPECT_TRUE(platform::Log::contains("level 2: startPointNum 999 is not a spawn point",
                                        platform::LogLevel::Error));
    // Career indexes count from 0 while the log counts from 1: index 1 is the "level 2" named
    // above.
    g.startCareer(1);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
}
