/*
 * Plays the game through its menus by pressing buttons by name, and checks after each step the
 * state, the screens shown, the main camera, the time scale, the sounds and the level progress.
 * The fixture gives a test its own game over a three-level catalogue and runs two frames before
 * the body; the restart test instead builds two games in turn, the second on a copy of the first
 * one's data folder. Steps within a test build on each other, so their order matters. Whether
 * FirstRun is already stored decides what the first press of OpenLevelsMenu does, so tests of the
 * later path store it beforehand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/data/LevelCatalogueFile.h"
#include "platform/audio/AudioSource.h"
#include "platform/graphics/Camera.h"
#include "platform/storage/Settings.h"
#include "platform/input/Input.h"
#include "ui/MenuMaster.h"
#include "ui/SettingsPanel.h"
#include "ui/Tutorial.h"
#include "ui/UIMaster.h"
#include "tests/support/ShippedGame.h"
#include "world/AudioMaster.h"

using namespace loghaul;
using namespace loghaul::test;

namespace {

using Screens = std::vector<std::string>;
using LS = LevelSettings::LevelState;

// Indexes start at 0 and button numbers at 1: levels[1] is the level behind LevelButton2. Each
// level has its own tutorial text, so the page on screen tells which level was started.
ShippedGameOptions catalogue() {
    std::vector<ShippedLevel> levels(3);
    levels[0].tutorial = "Level 1: the road to the depot";
    levels[1].tutorial = "Level 2: beat the clock";
    // Seconds, and short on purpose: the career test runs the level for 3 and must find it lost.
    levels[1].timeLimit = 2;
    levels[2].tutorial = "Level 3: a long haul";
    // The installation's catalogue as shipped: only the first level open.
    levels[1].state = levels[2].state = LS::Close;
    ShippedGameOptions o;
    o.levels = levels;
    return o;
}

// The tutorial pages the game ships.
const TutorialTexts& shippedTutorials() {
    // Read from disk on the first call and kept for the rest of the program, so the returned
    // reference stays valid across tests.
    static const TutorialTexts texts = content::LevelCatalogueFile::loadTutorials(
        content::LevelCatalogueFile::defaultDirectory() / "tutorials.json");
    return texts;
}

// The pages as a touch player reads them (the tests press with a finger).
std::vector<std::string> forTouch(const std::vector<std::string>& pages) {
    std::vector<std::string> out;
    // The pages are filled with the default bindings, so comparing them with the screen holds only
    // in tests that have not rebound a control.
    for (const std::string& p : pages)
        out.push_back(Tutorial::fill(p, platform::InputDevice::Pointer, SettingsPanel::defaultBindings()));
    return out;
}

class MenuFlowTest : public testing::Test {
  protected:
    // The game member is already built when this body runs, although it is declared further down.
    // The two frames let it reach the start menu before a test looks at it.
    MenuFlowTest() { game.frames(2); }

    std::string mainCamera() {
        // Without a main camera the result is an empty name, so a test fails on the comparison
        // instead of crashing on a null pointer.
        platform::Camera* cam = platform::Camera::main(game.engine.scene());
        return cam ? cam->gameObject().name : "";
    }
    GameState state() { return game.gm->gameState; }
    // Presses the tutorial's button until the state changes from `from`; returns the pages seen.
    std::vector<std::string> pageThrough() {
        std::vector<std::string> pages;
        const GameState from = state();
        // The page is read before the press, so the last one is included: a one-page tutorial
        // gives one entry, then the press changes the state and the loop ends. The limit of 10
        // presses stops a tutorial that never leaves its state; the caller's next state check then
        // fails.
        for (int i = 0; i < 10 && state() == from; ++i) {
            pages.push_back(game.text("TutorialText"));
            game.press("CloseTutorial");
        }
        return pages;
    }

    // GoogleTest makes a new fixture object for each test, so no state of this game carries over
    // from one test to the next.
    ShippedGame game{catalogue()};
};

TEST_F(MenuFlowTest, StartsOnTheStartMenuWithTheMenuCameraAndItsMusic) {
    EXPECT_EQ(state(), GameState::StartMenu);
    EXPECT_EQ(game.shownScreens(), Screens{"UIStartMenu"});
    EXPECT_EQ(mainCamera(), "MenuCamera");
    EXPECT_FALSE(game.gameCamera->gameObject().activeSelf());
    // The scene is built with the game camera main: the music still ends up on the menu camera.
    EXPECT_EQ(AudioMaster::current().BGSource->gameObject().name, "MenuCamera");
    EXPECT_TRUE(AudioMaster::current().BGSource->isPlaying());
}

// One long career visit in which each part starts from what the part before left behind: the win
// opens the level that is played next, and that level is lost, restarted and left through the
// pause screen.
TEST_F(MenuFlowTest, FirstRunCareerFromStartMenuToWinNextLevelRestartAndBack) {
    platform::Settings& settings = platform::Settings::shared();
    EXPECT_FALSE(settings.has("FirstRun"));
    // Cash and an open third level are values a fresh catalogue does not have. Without them the
    // checks after the press could not tell a reset from no change.
    game.data().userCash = 900;
    game.data().levelSettings[2]->state = LS::Open;

    // Start menu -> mode menu: the first run resets the catalogue and arms both first-run flags.
    game.press("OpenLevelsMenu");
    EXPECT_EQ(state(), GameState::LevelsMenu);
    EXPECT_EQ(game.shownScreens(), Screens{"ChangeModeMenu"});
    EXPECT_TRUE(settings.has("FirstRun"));
    // The fallback of -1 keeps a missing value apart from the stored 0.
    EXPECT_EQ(settings.getInt("FirstRun", -1), 0);
    EXPECT_TRUE(game.data().showControlsSetup);
    EXPECT_TRUE(game.data().showMainTutorial);
    EXPECT_TRUE(game.data().firstRun) << "the reset that follows the check marks the catalogue fresh again";
    EXPECT_EQ(game.data().userCash, 0);
    EXPECT_EQ(game.data().levelSettings[2]->state, LS::Close);
    EXPECT_EQ(mainCamera(), "MenuCamera");

    // The level list: the first level open, the others locked.
    game.press("OpenCareer");
    EXPECT_EQ(game.shownScreens(), Screens{"UILevelsMenu"});
    EXPECT_TRUE(game.canPress("LevelButton1"));
    EXPECT_EQ(game.text("LevelButton1/Label"), "1");
    EXPECT_FALSE(game.active("LevelButton1/Lock"));
    // A locked level shows the lock in place of its number, and its button takes no press.
    EXPECT_FALSE(game.canPress("LevelButton2"));
    EXPECT_EQ(game.text("LevelButton2/Label"), "");
    EXPECT_TRUE(game.active("LevelButton2/Lock"));

    // First run: the steering choice, then the main tutorial's pages, then the level's.
    game.press("LevelButton1");
    EXPECT_TRUE(game.active("ChooseSteeringScreen"));
    EXPECT_EQ(game.data().currentLevel, 0);
    // The flag is already cleared while the choice is still on screen, before a scheme has been
    // picked.
    EXPECT_FALSE(game.data().showControlsSetup);
    game.press("ControlsArrows");
    EXPECT_FALSE(game.active("ChooseSteeringScreen"));
    EXPECT_EQ(game.data().controlType, ControlTypes::ARROW);
    EXPECT_EQ(state(), GameState::GameTutorial);
    EXPECT_EQ(game.shownScreens(), (Screens{"UIGame", "TutorialPanel"}));
    EXPECT_EQ(mainCamera(), "MenuCamera");
    // With fewer than two pages the next comparison would not show that the button turns from page
    // to page.
    ASSERT_GE(shippedTutorials().gameTutorialMessages.size(), 2u);
    EXPECT_EQ(pageThrough(), forTouch(shippedTutorials().gameTutorialMessages));
    EXPECT_EQ(state(), GameState::LevelTutorial);
    // Read before the level's own tutorial is closed, because that closing press starts the level
    // and brings the interstitial counted below.
    const int adsBefore = game.screens->menu->interstitialRequests();
    EXPECT_EQ(pageThrough(), std::vector<std::string>{"Level 1: the road to the depot"});

    // Play: the HUD with the game camera and the scenery sounds.
    EXPECT_EQ(state(), GameState::Play);
    EXPECT_EQ(game.screens->menu->interstitialRequests(), adsBefore + 1)
        << "one interstitial per level start";
    EXPECT_EQ(game.shownScreens(), Screens{"UIGame"});
    EXPECT_EQ(mainCamera(), "GameCamera");
    EXPECT_NE(game.gameCamera->getComponent<platform::AudioSource>(), nullptr)
        << "the sound sources follow the main camera";
    EXPECT_TRUE(AudioMaster::current().BGSource->isPlaying());
    EXPECT_TRUE(game.active("SteerLeft")) << "the scheme picked on the first run";

    // Win: the win screen, time stopped, the scenery silent, an interstitial.
    game.gm->ChangeGameState(GameState::Win);
    // The state is set directly here, not by a button, so a frame is run before the screens are
    // read.
    game.frames(1);
    EXPECT_EQ(game.shownScreens(), Screens{"WinScreen"});
    EXPECT_EQ(game.engine.time().timeScale, 0);
    EXPECT_EQ(mainCamera(), "GameCamera");
    EXPECT_EQ(game.screens->menu->interstitialRequests(), adsBefore + 2);
    // The catalogue had this level closed and the reset closed it again, so only the win can have
    // opened it.
    EXPECT_EQ(game.data().levelSettings[1]->state, LS::Open);

    // Next level: its tutorial, then the level.
    game.press("NextLevel");
    EXPECT_EQ(game.data().currentLevel, 1);
    EXPECT_EQ(state(), GameState::LevelTutorial);
    EXPECT_EQ(pageThrough(), std::vector<std::string>{"Level 2: beat the clock"});
    EXPECT_EQ(state(), GameState::Play);
    EXPECT_EQ(game.engine.time().timeScale, 1);

    // Lose by the time limit; restart; leave through the pause screen.
    game.run(3);
    EXPECT_EQ(state(), GameState::Lose);
    EXPECT_EQ(game.shownScreens(), Screens{"LoseScreen"});
    EXPECT_EQ(game.engine.time().timeScale, 0);
    game.press("Restart");
    // A restart goes straight to Play; the level's tutorial is not shown a second time.
    EXPECT_EQ(state(), GameState::Play);
    EXPECT_EQ(game.data().currentLevel, 1);
    game.press("PauseOn");
    EXPECT_EQ(game.shownScreens(), Screens{"PauseScreen"});
    game.press("ToMainMenu");
    EXPECT_EQ(state(), GameState::LevelsMenu);
    EXPECT_EQ(game.shownScreens(), Screens{"ChangeModeMenu"});
    EXPECT_FALSE(game.gm->playerCarGO->activeSelf());
    EXPECT_EQ(game.engine.time().timeScale, 0)
        << "the menus keep the time stopped until the next level start";

    // A second visit of the menu does not reset anything.
    EXPECT_EQ(game.data().levelSettings[1]->state, LS::Open);
    EXPECT_FALSE(game.data().showMainTutorial);
    // A reset would close the second level again, as the first visit closed the third. Its staying
    // open is the proof that none took place.
    game.press("OpenStartMenu");
    game.press("OpenLevelsMenu");
    EXPECT_EQ(game.data().levelSettings[1]->state, LS::Open);
    EXPECT_FALSE(game.data().showControlsSetup);
}

// The scenery's sounds play under the mode menu and the game's own screens; the start menu, the
// tutorial and the result screens silence them.
TEST_F(MenuFlowTest, ScenerySoundsFollowTheScreens) {
    const auto& scenery = AudioMaster::current().basesAudios;
    // The helper below returns true for an empty list, so without this stop the rows that expect
    // sound would pass with nothing to play.
    ASSERT_FALSE(scenery.empty()) << "the game gives the AudioMaster no scenery sounds";
    // True needs a present and playing source in every place; a null or silent one is enough for
    // false.
    auto playing = [&] {
        for (const auto& source : scenery)
            if (!source || !source->isPlaying()) return false;
        return true;
    };
    // Stored before the first press, so that LevelButton1 leads straight to the level's tutorial,
    // with no steering choice or main tutorial between.
    platform::Settings::shared().setInt("FirstRun", 0);
    // The rows form one path and each starts where the row above ended: Restart, for example, is
    // pressed on the win screen that the row before brought up.
    const struct {
        std::vector<std::string> presses;  // none: a change to the state
        GameState state;
        bool playing;
    } steps[] = {{{}, GameState::StartMenu, false},
                 {{"OpenLevelsMenu"}, GameState::LevelsMenu, true},
                 {{"OpenCareer", "LevelButton1"}, GameState::LevelTutorial, false},
                 {{"CloseTutorial"}, GameState::Play, true},
                 {{"PauseOn"}, GameState::Pause, true},
                 {{"PauseOff"}, GameState::Play, true},
                 {{}, GameState::Win, false},
                 {{"Restart"}, GameState::Play, true},
                 {{}, GameState::Lose, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.presses.empty() ? "state change" : s.presses.back());
        for (const std::string& name : s.presses) game.press(name);
        // The first row finds the game already on the start menu and changes nothing; Win and Lose
        // have no button here and are set directly.
        if (s.presses.empty() && state() != s.state) game.gm->ChangeGameState(s.state);
        game.frames(1);
        // Stops the test at the first wrong state, since the later rows would press buttons on the
        // wrong screen.
        ASSERT_EQ(state(), s.state);
        EXPECT_EQ(playing(), s.playing);
    }
}

TEST_F(MenuFlowTest, LaterInstallationRunsSkipTheFirstRunSetup) {
    platform::Settings::shared().setInt("FirstRun", 0);
    // Marks progress that a reset would wipe, and also makes LevelButton3 open for the press
    // further down.
    game.data().levelSettings[2]->state = LS::Open;
    game.press("OpenLevelsMenu");
    EXPECT_FALSE(game.data().showControlsSetup);
    EXPECT_FALSE(game.data().showMainTutorial);
    EXPECT_EQ(game.data().levelSettings[2]->state, LS::Open);
    game.press("OpenCareer");
    game.press("LevelButton3");
    EXPECT_FALSE(game.active("ChooseSteeringScreen"));
    EXPECT_EQ(state(), GameState::LevelTutorial);
    EXPECT_EQ(game.text("TutorialText"), "Level 3: a long haul");
    game.press("CloseTutorial");
    EXPECT_EQ(state(), GameState::Play);
}

// Two games run one after the other, like two launches of one installation. The inner blocks
// matter: the first game is destroyed before the second is built.
TEST(MenuFlowRestart, TheFirstRunSetupHappensOncePerInstallation) {
    std::filesystem::path folder;
    {
        ShippedGame first(catalogue());
        first.frames(2);
        first.press("OpenLevelsMenu");
        EXPECT_TRUE(first.data().showMainTutorial);
        // Set in memory only, as a mark that the second game can find only if it was saved with
        // the data folder.
        first.data().levelSettings[1]->state = LS::Open;
        folder = first.dataFolder();
        // Keep the folder for the second run: copy it aside before the first run removes it.
        first.engine.shutdown();
        // Copied after the shutdown, so that what the game has saved by then is included. The
        // recursive option is needed for subfolders, which a plain copy leaves out.
        std::filesystem::copy(folder, folder.string() + "-kept", std::filesystem::copy_options::recursive);
    }
    const std::filesystem::path kept = folder.string() + "-kept";
    {
        ShippedGameOptions again = catalogue();
        again.dataFolder = kept;
        ShippedGame second(again);
        second.frames(2);
        EXPECT_EQ(second.data().levelSettings[1]->state, LS::Open) << "the saved progress is back";
        second.press("OpenLevelsMenu");
        EXPECT_FALSE(second.data().showMainTutorial);
        EXPECT_FALSE(second.data().showControlsSetup);
        EXPECT_EQ(second.data().levelSettings[1]->state, LS::Open) << "no second reset";
    }
    // The second game is gone by now and no longer uses the folder. With an error code the removal
    // does not throw, so a failed clean-up does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(kept, ec);
}

// The freeride level starts twice on a first run: once from the menu and again when its tutorial
// ends. Each start adds a cycle, which is why two interstitials fall due later.
TEST_F(MenuFlowTest, FreerideStartsAtOnceAndEachStartAddsAnInterstitialCycle) {
    game.press("OpenLevelsMenu");
    game.press("StartFreeride");
    EXPECT_EQ(state(), GameState::Play);
    EXPECT_EQ(game.data().gameMode, GameModes::FREERIDE);
    EXPECT_TRUE(game.active("ChooseSteeringScreen")) << "first run: the choice over the running level";
    EXPECT_EQ(game.screens->menu->timeAdsCycles(), 1);
    game.press("ControlsDriveWheel");
    EXPECT_EQ(state(), GameState::GameTutorial);
    // The main tutorial's pages are checked in the career test, so here they are only turned.
    pageThrough();
    EXPECT_EQ(state(), GameState::LevelTutorial);
    EXPECT_EQ(pageThrough(), forTouch(shippedTutorials().freerideTutorialMessages));
    EXPECT_EQ(state(), GameState::Play) << "the tutorial ends in another start of the freeride level";
    EXPECT_EQ(game.screens->menu->timeAdsCycles(), 2);

    const int before = game.screens->menu->interstitialRequests();
    // One second short of 240, so nothing is asked yet; the next 2 seconds bring the total to 241
    // and pass the mark.
    game.run(239);
    EXPECT_EQ(game.screens->menu->interstitialRequests(), before);
    game.run(2);
    EXPECT_EQ(game.screens->menu->interstitialRequests(), before + 1) << "the first cycle asks after 240 s";
    // The ad on screen holds the game's clock, so the second cycle's 240 s end only once it is closed.
    game.run(5);
    EXPECT_EQ(game.screens->menu->interstitialRequests(), before + 1);
    ASSERT_TRUE(game.closeAd());
    game.run(1);
    EXPECT_EQ(game.screens->menu->interstitialRequests(), before + 2) << "both cycles ask every 240 s";
    game.closeAd();  // the network may have no second ad loaded yet
    game.press("PauseOn");
    // Longer than a whole cycle of 240 seconds, so if paused time counted, another request would
    // show up here.
    game.run(300);
    EXPECT_EQ(game.screens->menu->interstitialRequests(), before + 2) << "the wait stands still while paused";
}

TEST_F(MenuFlowTest, LoadingScreenStatesRunTimeAndTheAdStartGoesOnToTheTutorial) {
    // Stopped first, so that the 1 found below must come from the change of state.
    game.engine.time().timeScale = 0;
    game.gm->ChangeGameState(GameState::ShowAd);
    EXPECT_EQ(game.shownScreens(), Screens{"LoadingScreen"});
    EXPECT_EQ(game.engine.time().timeScale, 1);
    game.gm->ChangeGameState(GameState::ShowAdStart);
    // The two runs bracket the wait: after 0.9 seconds the state still holds, and after 1.1 it has
    // moved on.
    game.run(0.9f);
    EXPECT_EQ(state(), GameState::ShowAdStart);
    game.run(0.2f);
    EXPECT_EQ(state(), GameState::LevelTutorial);
    EXPECT_TRUE(game.active("TutorialPanel"));
}

TEST_F(MenuFlowTest, CashLabelRedrawsWhenTheBalanceChanges) {
    game.data().userCash = 0;
    // The label is read only after a frame. Starting from a known 0 makes the second text proof of
    // a redraw.
    game.frames(1);
    EXPECT_EQ(game.text("UIStartMenu/Cash/MoneyText"), "0");
    game.data().userCash = 1234;
    game.frames(1);
    EXPECT_EQ(game.text("UIStartMenu/Cash/MoneyText"), "1234");
}

}  // namespace
