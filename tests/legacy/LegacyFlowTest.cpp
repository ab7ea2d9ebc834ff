// The older level flow on the real engine, headless: its two scenes as the game builds them, driven
// by taps on their buttons, with the progress in a stored-settings file of the test's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "legacy/GameManager.h"
#include "legacy/LegacyScenes.h"
#include "legacy/MenuManager.h"
#include "platform/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace loghaul {
namespace {

// Seconds of game time per frame, 50 frames to the second.
constexpr double kStep = 0.02;

// Gives each test its own engine and its own settings file in a fresh folder, so no progress
// passes from one test to the next. Call setProgress before start, because the scenes read the
// stored values as they start.
class LegacyFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        // Two random numbers in the folder's name keep test runs going on at the same time out of
        // each other's files.
        std::random_device rd;
        folder_ = std::filesystem::temp_directory_path() /
                  ("loghaul-legacy-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(folder_);
        settings = std::make_unique<platform::Settings>(folder_ / "settings.json");
        // The services must be installed before Input is asked for on the next line. The screen
        // size set there is the one tap() checks against.
        platform::EngineServices::install(engine);
        engine.get<platform::Input>().setScreenSize(1280, 720);
    }
    void TearDown() override {
        // With an error code remove_all reports a failure without throwing, so a folder that
        // cannot be deleted does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // The scenes are registered anew on each call, so one test can start the menu several times
    // with a different levelMax. Two frames let the scene load and start before the test looks at
    // it.
    void start(const std::string& scene, int levelMax = 5, int buttons = 5) {
        LegacyScenes::registerScenes(engine, {levelMax, buttons, settings.get()});
        engine.loadScene(scene);
        engine.runFrames(2, kStep);
    }
    // Each pair in stars is a level and its count, stored as "lvl" plus the level. Levels not
    // listed keep whatever is stored for them, so a second call does not clear the stars of the
    // first.
    void setProgress(int levelCurrent, int levelEnded, std::vector<std::pair<int, int>> stars = {}) {
        settings->setInt("LevelCurrent", levelCurrent);
        settings->setInt("LevelEnded", levelEnded);
        settings->setInt("Score", 0);
        for (auto [level, n] : stars) settings->setInt("lvl" + std::to_string(level), n);
    }
    // A tap at the centre of the named object, through the input as a player's finger, then a frame
    // for it to land and one for a scene load it asked for. False when it is not on the screen.
    bool tap(const std::string& name) {
        platform::GameObject* o = engine.scene().find(name);
        if (!o) return false;
        auto* rt = o->getComponent<platform::RectTransform>();
        // The rect is refreshed first, so that the tap goes where the object stands now.
        rt->refresh();
        const glm::vec2 at = rt->screenRect().centre();
        // Screens not in use are parked 10000 units to the side, so a centre outside 1280 x 720
        // means the button cannot be reached. True only says that the tap was made: a locked
        // level's button also gives true.
        if (at.x < 0 || at.y < 0 || at.x >= 1280 || at.y >= 720) return false;
        engine.get<platform::Input>().tap(at);
        engine.runFrames(2, kStep);
        return true;
    }
    // Valid only while the menu scene is loaded, as game() is for the game scene. Ask again after
    // a scene change and do not keep the old reference.
    MenuManager& menu() { return *LegacyScenes::menu(engine); }
    GameManager& game() { return *LegacyScenes::game(engine); }
    // The stars are on the button's child named Image; the Image on the button itself carries the
    // blocked picture.
    platform::Image& starsOf(int level) {
        return *engine.scene()
                    .find("Level" + std::to_string(level))
                    ->findChild("Image")
                    ->getComponent<platform::Image>();
    }

    platform::Engine engine;
    std::unique_ptr<platform::Settings> settings;

  private:
    std::filesystem::path folder_;
};

TEST_F(LegacyFlow, LevelListShowsStarsAndLocks) {
    // With LevelEnded at 2, levels 1 and 2 are done, 3 is open and 4 and 5 are locked. star[0] to
    // star[3] are picked by the stored count, and star[4] is for locked levels.
    setProgress(2, 2, {{1, 3}, {2, 1}});
    start("menu");
    MenuManager& m = menu();
    EXPECT_EQ(starsOf(1).picture(), m.star[3]);
    EXPECT_EQ(starsOf(2).picture(), m.star[1]);
    EXPECT_EQ(starsOf(3).picture(), m.star[0]) << "the next level to play shows no stars";
    for (int level : {4, 5}) {
        SCOPED_TRACE(level);
        platform::GameObject& b = *engine.scene().find("Level" + std::to_string(level));
        EXPECT_EQ(starsOf(level).picture(), m.star[4]);
        // A locked level shows the blocked picture in place of its number; an open one has no
        // picture and its number is on.
        EXPECT_EQ(b.getComponent<platform::Image>()->picture(), m.blocked);
        EXPECT_FALSE(b.findChild("Text")->getComponent<platform::Text>()->enabled());
    }
    for (int level : {1, 2, 3}) {
        SCOPED_TRACE(level);
        platform::GameObject& b = *engine.scene().find("Level" + std::to_string(level));
        EXPECT_EQ(b.getComponent<platform::Image>()->picture(), nullptr);
        EXPECT_TRUE(b.findChild("Text")->getComponent<platform::Text>()->enabled());
    }
}

TEST_F(LegacyFlow, LevelsPastTheNextOneOrPastTheLastAreRefused) {
    struct Case {
        int levelEnded, levelMax, levelID;
        bool starts;
    };
    // A level starts from 1 up to LevelEnded + 1, but never past levelMax. With 2 ended of 5,
    // level 3 starts and 4 does not; with 5 ended and a maximum of 3, level 4 is refused although
    // progress alone would allow it.
    const std::vector<Case> cases = {
        {2, 5, 3, true}, {2, 5, 4, false}, {2, 5, 1, true}, {2, 5, 0, false},
        {5, 3, 3, true}, {5, 3, 4, false}, {0, 5, 1, true}, {0, 5, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ended " + std::to_string(c.levelEnded) + ", max " + std::to_string(c.levelMax) +
                     ", level " + std::to_string(c.levelID));
        setProgress(1, c.levelEnded);
        start("menu", c.levelMax);
        // Cleared after the menu has started, so that the count below covers this one LoadLevel
        // call.
        platform::Log::clear();
        menu().LoadLevel(c.levelID);
        engine.runFrames(1, kStep);
        EXPECT_EQ(engine.sceneName(), c.starts ? "game" : "menu");
        // For level 1 this reads 1 whether it started or not; there the scene name and the log
        // line tell the two apart.
        EXPECT_EQ(settings->getInt("LevelCurrent"), c.starts ? c.levelID : 1);
        EXPECT_EQ(platform::Log::count("Level " + std::to_string(c.levelID) + " loaded"), c.starts ? 1 : 0);
    }
}

TEST_F(LegacyFlow, TappingAnOpenLevelStartsItAndALockedOneDoesNot) {
    setProgress(1, 2);
    start("menu");
    EXPECT_FALSE(menu().textLoading->getComponent<platform::Text>()->enabled());
    // The menu opens on its main screen with the level list parked aside, so no level can be
    // tapped until PlayButton brings the list in.
    EXPECT_FALSE(tap("Level3")) << "the level list starts off screen";
    EXPECT_EQ(engine.sceneName(), "menu");
    ASSERT_TRUE(tap("PlayButton"));
    // The tap reaches the locked button, and the scene must stay the menu all the same.
    ASSERT_TRUE(tap("Level4"));
    EXPECT_EQ(engine.sceneName(), "menu");
    ASSERT_TRUE(tap("Level3"));
    EXPECT_EQ(engine.sceneName(), "game");
    EXPECT_EQ(game().playerInfo.LevelCurrent, 3);
    EXPECT_EQ(game().playerInfo.LevelEnded, 2);
}

TEST_F(LegacyFlow, AStoredStarCountOutsideZeroToThreeLeavesTheDisplayAlone) {
    // All three levels count as ended, so their stars come from the stored counts. 7 and -1 match
    // no star picture and leave the image empty, as it was built, while 2 shows star[2].
    setProgress(1, 3, {{1, 7}, {2, -1}, {3, 2}});
    start("menu");
    EXPECT_EQ(starsOf(1).picture(), nullptr);
    EXPECT_EQ(starsOf(2).picture(), nullptr);
    EXPECT_EQ(starsOf(3).picture(), menu().star[2]);
}

TEST_F(LegacyFlow, SetLevelStarKeepsTheBestCount) {
    struct Case {
        int stored;  // -100: none stored
        int asked;
        int kept;
        bool logged;
    };
    // Only a higher count, or the first one, is written: 3 then 2 keeps 3, and 2 then 2 writes
    // nothing. With none stored even 0 is written, so a missing key is not the same as a stored 0.
    const std::vector<Case> cases = {
        {3, 2, 3, false}, {1, 2, 2, true}, {-100, 0, 0, true}, {2, 2, 2, false}, {0, 3, 3, true}};
    // SetLevelStar works on the current level, so LevelCurrent 4 makes lvl4 the key under test.
    setProgress(4, 3);
    start("game");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " then " + std::to_string(c.asked));
        // Removes what the case before left, so that -100 really means no key.
        settings->deleteKey("lvl4");
        if (c.stored != -100) settings->setInt("lvl4", c.stored);
        platform::Log::clear();
        game().SetLevelStar(c.asked);
        // A missing key may read as 0 too, so for the case with none stored it is the log line
        // that shows the write.
        EXPECT_EQ(settings->getInt("lvl4"), c.kept);
        EXPECT_EQ(game().GetLevelStar(), c.kept);
        EXPECT_EQ(platform::Log::count("saved stars: " + std::to_string(c.asked)), c.logged ? 1 : 0);
    }
    settings->deleteKey("lvl4");
    EXPECT_EQ(game().GetLevelStar(), 0);
}

TEST_F(LegacyFlow, ChangeStateByName) {
    setProgress(1, 0);
    start("game");
    GameManager& g = game();
    EXPECT_EQ(g.gameState, GameManager::GameState::Play);
    struct Case {
        const char* name;
        GameManager::GameState state;
        float timeScale;
    };
    // The cases run in this order on one manager, and an unknown name keeps the state and time
    // scale of the case before it: "pause" stays in Pause at 0 because case matters, and the empty
    // name stays in Win. Reordering them changes what is expected.
    const std::vector<Case> cases = {
        {"Pause", GameManager::GameState::Pause, 0}, {"pause", GameManager::GameState::Pause, 0},
        {"Play", GameManager::GameState::Play, 1},   {"Paused", GameManager::GameState::Play, 1},
        {"Win", GameManager::GameState::Win, 1},     {"", GameManager::GameState::Win, 1},
        {"Lose", GameManager::GameState::Lose, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool known = std::set<std::string>{"Play", "Pause", "Win", "Lose"}.count(c.name) > 0;
        platform::Log::clear();
        g.ChangeState(c.name);
        EXPECT_EQ(g.gameState, c.state);
        EXPECT_EQ(engine.time().timeScale, c.timeScale);
        // The switch is logged for unknown names as well; only the warning tells them apart.
        EXPECT_EQ(platform::Log::count(std::string("Switch game state to ") + c.name), 1);
        EXPECT_EQ(platform::Log::contains("STATE NOT FOUND!", platform::LogLevel::Warning), !known);
    }
}

TEST_F(LegacyFlow, WinningRecordsTheLevelAndTheMenuOpensOnTheLevelList) {
    setProgress(1, 2, {{3, 1}});
    start("menu");
    ASSERT_TRUE(tap("PlayButton"));
    ASSERT_TRUE(tap("Level3"));
    ASSERT_EQ(engine.sceneName(), "game");
    ASSERT_TRUE(tap("FinishButton"));
    GameManager& g = game();
    EXPECT_FALSE(g.screenGame->activeSelf());
    EXPECT_TRUE(g.screenWin->activeSelf());
    // The win raises LevelEnded from 2 to 3 in the manager's own copy only. The store gets it when
    // the scene is left, which is why the two differ here.
    EXPECT_EQ(g.playerInfo.LevelEnded, 3);
    EXPECT_EQ(settings->getInt("LevelEnded"), 2) << "nothing is saved until the scene changes";
    EXPECT_EQ(settings->getInt("lvl3"), 1) << "a run with no stars keeps the stored count";
    // The win screen shows the stars of this run, none, and not the 1 stored for the level.
    EXPECT_EQ(g.screenWin->findChild("Image")->getComponent<platform::Image>()->picture(), g.star[0]);

    ASSERT_TRUE(tap("LevelsButton"));
    ASSERT_EQ(engine.sceneName(), "menu");
    EXPECT_EQ(settings->getInt("LevelEnded"), 3);
    // param_level is how the game scene tells the menu to open on the level list. The menu sets it
    // back to 0, so a later start opens on the main screen.
    EXPECT_EQ(settings->getInt("param_level"), 0) << "read once and reset";
    MenuManager& m = menu();
    EXPECT_EQ(m.LevelMenu->anchoredPosition(), glm::vec2(0, 0));
    EXPECT_EQ(m.MainMenu->anchoredPosition(), glm::vec2(10000, 0));
    // The list shows the stored count for level 3, the newly opened level 4 without stars, and
    // level 5 still locked.
    EXPECT_EQ(starsOf(3).picture(), m.star[1]);
    EXPECT_EQ(starsOf(4).picture(), m.star[0]);
    EXPECT_EQ(starsOf(5).picture(), m.star[4]);

    // Only the first menu start after the hand-over opens on the list.
    engine.loadScene("menu");
    engine.runFrames(2, kStep);
    EXPECT_EQ(menu().MainMenu->anchoredPosition(), glm::vec2(0, 0));
    EXPECT_EQ(menu().LevelMenu->anchoredPosition(), glm::vec2(10000, 0));
}

TEST_F(LegacyFlow, PauseRestartLoseAndBackToTheMainMenu) {
    setProgress(2, 2);
    start("game");
    ASSERT_TRUE(tap("PauseButton"));
    EXPECT_EQ(game().gameState, GameManager::GameState::Pause);
    EXPECT_EQ(engine.time().timeScale, 0);
    EXPECT_TRUE(game().screenPause->activeSelf());
    ASSERT_TRUE(tap("RestartButton"));
    EXPECT_EQ(engine.sceneName(), "game");
    // The time scale belongs to the engine and not to the scene, so it has to be back at 1 after a
    // restart from pause or the new run would stand still.
    EXPECT_EQ(engine.time().timeScale, 1);
    EXPECT_EQ(game().gameState, GameManager::GameState::Play);
    EXPECT_FALSE(game().screenPause->activeSelf());

    ASSERT_TRUE(tap("GiveUpButton"));
    EXPECT_EQ(game().gameState, GameManager::GameState::Lose);
    EXPECT_TRUE(game().screenLose->activeSelf());
    EXPECT_FALSE(game().screenGame->activeSelf());
    ASSERT_TRUE(tap("LoseRestartButton"));
    EXPECT_TRUE(game().screenGame->activeSelf());

    // The menu is entered from pause on purpose, so the time scale of 0 has to be undone on this
    // way out as well.
    ASSERT_TRUE(tap("PauseButton"));
    ASSERT_TRUE(tap("MenuButton"));
    EXPECT_EQ(engine.sceneName(), "menu");
    EXPECT_EQ(engine.time().timeScale, 1);
    // MenuButton asks for no level list, unlike LevelsButton, so the menu opens on its main
    // screen.
    EXPECT_EQ(settings->getInt("param_level"), 0);
    EXPECT_EQ(menu().MainMenu->anchoredPosition(), glm::vec2(0, 0));
    EXPECT_EQ(settings->getInt("LevelEnded"), 2) << "a lost level opens nothing";
}

TEST_F(LegacyFlow, MissingKeysKeepTheFieldsAndOnlyLegacyKeysAreWritten) {
    settings->setInt("gold", 1234);  // the current game's own setting
    // No setProgress here: apart from gold the store is empty, so the menu starts from the
    // defaults of its fields.
    start("menu", 4, 4);
    MenuManager& m = menu();
    EXPECT_EQ(m.playerInfo.LevelEnded, 0);
    // There is no Score key yet, so loading must leave this 9 alone and not set it to 0.
    m.playerInfo.Score = 9;
    m.LoadPlayerData();
    EXPECT_EQ(m.playerInfo.Score, 9);
    // Leaving the menu saves its fields, so the 9 travels through the store to the game scene and
    // is still there after the way back.
    m.LoadLevel(1);
    engine.runFrames(2, kStep);
    ASSERT_EQ(engine.sceneName(), "game");
    ASSERT_TRUE(tap("FinishButton"));
    ASSERT_TRUE(tap("LevelsButton"));
    EXPECT_EQ(settings->getInt("Score"), 9);
    EXPECT_EQ(settings->getInt("gold"), 1234);
    const std::vector<std::string> stored = settings->keys();
    const std::set<std::string> keys(stored.begin(), stored.end());
    // The whole set is compared, so any further key written by these scenes fails the test. lvl1
    // is among them though the run earned no stars, because a first count of 0 is stored too.
    EXPECT_EQ(keys,
              (std::set<std::string>{"gold", "LevelCurrent", "LevelEnded", "Score", "param_level", "lvl1"}));
    // The progress is on disk: a fresh store of the same file reads it.
    platform::Settings reread(settings->file());
    EXPECT_EQ(reread.getInt("LevelEnded"), 1);
}

}  // namespace
}  // namespace loghaul
