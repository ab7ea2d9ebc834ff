// Saves that fail or are cut short on the shipped game: the player keeps what was done, is told
// once, and a restart on the same data folder never pays a level twice nor loses a paid bonus.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "data/SettingsKeys.h"
#include "platform/storage/SaveProblems.h"
#include "tests/support/ShippedGame.h"

using namespace loghaul;
using loghaul::test::ShippedGame;
using loghaul::test::ShippedGameOptions;
using loghaul::test::ShippedLevel;
using State = LevelSettings::LevelState;

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// While alive, `file` cannot be written: a folder stands in its place (a rename cannot put a
// file over a folder, whoever runs the test). At the end the folder goes and the file is as it
// was before, as a write that never happened, or was killed, leaves it.
class BlockedFile {
  public:
    explicit BlockedFile(fs::path file)
        : file_(std::move(file)), existed_(fs::exists(file_)), before_(readAll(file_)) {
        fs::remove(file_);
        fs::create_directory(file_);
    }
    ~BlockedFile() {
        fs::remove_all(file_);
        if (existed_) writeAll(file_, before_);
    }

  private:
    fs::path file_;
    bool existed_;
    std::string before_;
};

// While alive, nothing can be written in `folder`: its permissions say so, or, where they do
// not hold (root), the game's three save files are replaced by folders.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
        ::chmod(folder_.c_str(), 0555);
        const fs::path probe = folder_ / "probe";
        permissionsHold_ = !std::ofstream(probe);
        if (permissionsHold_) return;
        fs::remove(probe);
        ::chmod(folder_.c_str(), 0755);
        for (const char* name :
             {platform::Settings::kFileName, DataContainer::kFileName, "playerDatav0_2.dat"})
            blocked_.emplace_back(std::make_unique<BlockedFile>(folder_ / name));
    }
    ~ReadOnlyFolder() { ::chmod(folder_.c_str(), 0755); }
    bool permissionsHold() const { return permissionsHold_; }

  private:
    fs::path folder_;
    bool permissionsHold_ = false;
    std::vector<std::unique_ptr<BlockedFile>> blocked_;
};

// Two levels: the first open, paying 100, the second locked.
ShippedGameOptions twoLevels(const fs::path& folder = {}) {
    ShippedLevel first;
    first.startPointNum = 2;
    first.finishPointNum = 4;
    first.bonus = 100;
    ShippedLevel second = first;
    second.state = State::Close;
    ShippedGameOptions o;
    o.levels = {first, second};
    o.dataFolder = folder;
    return o;
}

// Starts the first level and drives into its finish, as a player would.
void winFirstLevel(ShippedGame& g) {
    g.startCareer(0);
    ASSERT_EQ(g.gm->gameState, GameState::Play);
    const auto& finish = g.parts->spawnPoints[3]->transform();
    g.teleport(finish.position(), finish.rotation());
    for (int i = 0; i < 100 && g.gm->gameState == GameState::Play; ++i) g.frames(1);
    ASSERT_EQ(g.gm->gameState, GameState::Win);
}

struct Progress {
    int gold;
    State first, second;
};

// What a start on `folder` finds.
Progress restart(const fs::path& folder) {
    ShippedGame g(twoLevels(folder));
    g.frames(2);
    return {g.data().userCash, g.data().levelSettings[0]->state, g.data().levelSettings[1]->state};
}

class TempDataFolder {
  public:
    TempDataFolder()
        : path_(fs::temp_directory_path() /
                ("loghaul-saves-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
        fs::create_directories(path_);
    }
    ~TempDataFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    static inline int counter_ = 0;
    fs::path path_;
};

}  // namespace

TEST(SaveFailure, AWinInAReadOnlyFolderShowsTheWinScreenTellsOnceAndIsSavedAtQuit) {
    TempDataFolder folder;
    {
        ShippedGame g(twoLevels(folder.path()));
        g.frames(2);
        std::optional<ReadOnlyFolder> readOnly(folder.path());
        winFirstLevel(g);
        g.frames(2);

        auto screens = g.shownScreens();
        EXPECT_NE(std::find(screens.begin(), screens.end(), "WinScreen"), screens.end());
        EXPECT_EQ(std::find(screens.begin(), screens.end(), "UIGame"), screens.end());
        EXPECT_FALSE(g.truckGO->activeSelf());
        EXPECT_EQ(g.data().userCash, 100);
        EXPECT_EQ(g.data().levelSettings[0]->state, State::Clear);
        EXPECT_EQ(g.data().levelSettings[1]->state, State::Open);

        ASSERT_TRUE(g.active("SaveNoticeBox"));
        const std::string message = g.text("SaveNoticeText");
        EXPECT_EQ(message.rfind("Could not save", 0), 0u) << message;
        if (readOnly->permissionsHold()) {
            EXPECT_EQ(message, "Could not save: no permission to write " + folder.path().string());
        }

        // Seen once: it goes after a few seconds, and further failing saves do not bring it back.
        g.run(8);
        EXPECT_FALSE(g.active("SaveNoticeBox"));
        platform::Settings::shared().setInt("probe", 1);
        g.gm->SavePlayerMoney();
        g.frames(3);
        EXPECT_FALSE(g.active("SaveNoticeBox"));
        EXPECT_TRUE(platform::SaveProblems::failing());

        readOnly.reset();
    }  // quit
    const Progress p = restart(folder.path());
    EXPECT_EQ(p.gold, 100);
    EXPECT_EQ(p.first, State::Clear);
    EXPECT_EQ(p.second, State::Open);
}

// Killed after the gold was written, before the level progress: the next start finishes the win.
TEST(SaveFailure, AWinCutOffBeforeTheLevelProgressIsFinishedAtTheNextStartAndPaysOnce) {
    TempDataFolder folder;
    {
        ShippedGame g(twoLevels(folder.path()));
        g.frames(2);
        // The progress file cannot be written from here to the "kill" (the quit's write fails
        // too); then the file is as it was before the win.
        BlockedFile progress(folder.path() / DataContainer::kFileName);
        winFirstLevel(g);
        g.frames(2);
        EXPECT_TRUE(g.active("SaveNoticeBox"));
        g.engine.shutdown();
    }
    Progress p = restart(folder.path());
    EXPECT_EQ(p.gold, 100);
    EXPECT_EQ(p.first, State::Clear);
    EXPECT_EQ(p.second, State::Open);
    // The progress is on disk now and the note of the unsaved win is gone: nothing is redone.
    {
        platform::Settings settings(folder.path() / platform::Settings::kFileName);
        EXPECT_FALSE(settings.has(SettingsKeys::WinNotSaved));
    }
    p = restart(folder.path());
    EXPECT_EQ(p.gold, 100);
    EXPECT_EQ(p.first, State::Clear);
}

// The stored settings (which hold the gold) cannot be written: the level progress is not written
// ahead of them, so a kill leaves the level unwon and unpaid, and winning it again pays once.
TEST(SaveFailure, AWinWhoseGoldCannotBeWrittenIsNotStoredAsWonWithoutIt) {
    TempDataFolder folder;
    {
        ShippedGame g(twoLevels(folder.path()));
        g.frames(2);
        BlockedFile settings(folder.path() / platform::Settings::kFileName);
        winFirstLevel(g);
        g.frames(2);
        EXPECT_TRUE(g.active("SaveNoticeBox"));
        EXPECT_EQ(g.data().levelSettings[0]->state, State::Clear);
        g.engine.shutdown();
    }
    Progress p = restart(folder.path());
    EXPECT_EQ(p.gold, 0);
    EXPECT_EQ(p.first, State::Open);
    EXPECT_EQ(p.second, State::Close);

    {
        ShippedGame g(twoLevels(folder.path()));
        g.frames(2);
        winFirstLevel(g);
    }
    p = restart(folder.path());
    EXPECT_EQ(p.gold, 100);
    EXPECT_EQ(p.first, State::Clear);
    EXPECT_EQ(p.second, State::Open);
}

// A damaged freeride pose never puts the truck off or under the map, and RESET always finds a
// place.
TEST(SaveFailure, ADamagedFreeridePoseStartsAtTheFreerideStartAndResetAlwaysWorks) {
    using Settings = platform::Settings;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<void(Settings&, glm::vec3 ok)> store;
        bool kept;  // the stored pose is used
    };
    auto pose = [](Settings& s, glm::vec3 p, glm::vec3 r = {0, 90, 0}) {
        s.batch([&] {
            s.setInt(SettingsKeys::HasFreeRidePos, 1);
            s.setFloat(SettingsKeys::PlayerPosX, p.x);
            s.setFloat(SettingsKeys::PlayerPosY, p.y);
            s.setFloat(SettingsKeys::PlayerPosZ, p.z);
            s.setFloat(SettingsKeys::PlayerRotX, r.x);
            s.setFloat(SettingsKeys::PlayerRotY, r.y);
            s.setFloat(SettingsKeys::PlayerRotZ, r.z);
        });
    };
    const std::vector<Case> cases{
        {"a whole pose on the map", [&](Settings& s, glm::vec3 ok) { pose(s, ok); }, true},
        {"only the marker", [](Settings& s, glm::vec3) { s.setInt(SettingsKeys::HasFreeRidePos, 1); }, false},
        {"no height",
         [&](Settings& s, glm::vec3 ok) {
             pose(s, ok);
             s.deleteKey(SettingsKeys::PlayerPosY);
         },
         false},
        {"a rotation missing",
         [&](Settings& s, glm::vec3 ok) {
             pose(s, ok);
             s.deleteKey(SettingsKeys::PlayerRotZ);
         },
         false},
        {"nan in x",
         [&](Settings& s, glm::vec3 ok) {
             pose(s, {nan, ok.y, ok.z});
         },
         false},
        {"infinite rotation",
         [&](Settings& s, glm::vec3 ok) {
             pose(s, ok, {0, inf, 0});
         },
         false},
        {"a string for z",
         [&](Settings& s, glm::vec3 ok) {
             pose(s, ok);
             s.setString(SettingsKeys::PlayerPosZ, "12");
         },
         false},
        {"under the ground",
         [&](Settings& s, glm::vec3 ok) {
             pose(s, {ok.x, ok.y - 40, ok.z});
         },
         false},
        {"off the map",
         [&](Settings& s, glm::vec3 ok) {
             pose(s, {ok.x + 1e5f, ok.y, ok.z});
         },
         false},
    };
    glm::vec3 ok, start;
    {
        // Where a sane pose and the freeride start (spawn point 6) are on the shipped map.
        ShippedGame probe;
        ok = probe.parts->spawnPoints[2]->transform().position() + glm::vec3(0, 0.5f, 0);
        start = probe.parts->spawnPoints[5]->transform().position();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataFolder folder;
        {
            Settings stored(folder.path() / Settings::kFileName);
            c.store(stored, ok);
        }
        ShippedGameOptions o;
        o.dataFolder = folder.path();
        ShippedGame g(o);
        g.frames(2);
        g.startFreeride();
        const glm::vec3 at = g.truckGO->transform().position();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
        EXPECT_TRUE(g.map().terrain().contains(at.x, at.z));
        EXPECT_GT(at.y, g.groundAt(at.x, at.z) - 1.0f);
        EXPECT_LT(glm::distance(at, c.kept ? ok : start), 6.0f);

        // RESET from where the pose put it, and from a truck lost to NaN.
        for (bool lost : {false, true}) {
            if (lost) g.teleport(glm::vec3(nan));
            g.press("RescueButton");
            const glm::vec3 r = g.truckGO->transform().position();
            EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z)) << "lost " << lost;
            EXPECT_TRUE(g.map().terrain().contains(r.x, r.z));
            EXPECT_GT(r.y, g.groundAt(r.x, r.z) - 1.0f);
        }
    }
}

// The pose the game stores at quit passes its own checks: the next freeride goes on from there.
TEST(SaveFailure, TheFreeridePoseStoredAtQuitIsWhereTheNextFreerideStarts) {
    TempDataFolder folder;
    ShippedGameOptions o;
    o.dataFolder = folder.path();
    glm::vec3 parked;
    {
        ShippedGame g(o);
        g.frames(2);
        g.startFreeride();
        const auto& spot = g.parts->spawnPoints[2]->transform();
        g.teleport(spot.position(), spot.rotation());
        g.run(3);
        parked = g.truckGO->transform().position();
    }  // quit
    {
        platform::Settings stored(folder.path() / platform::Settings::kFileName);
        EXPECT_FLOAT_EQ(stored.getFloat(SettingsKeys::PlayerPosY), parked.y + 0.5f);
    }
    ShippedGame g(o);
    g.frames(2);
    g.startFreeride(0);
    EXPECT_LT(glm::distance(g.truckGO->transform().position(), parked + glm::vec3(0, 0.5f, 0)), 0.01f);
}
