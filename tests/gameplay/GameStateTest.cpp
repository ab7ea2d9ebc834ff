// The game state, its broadcast, the controller's creation and the level start.
#include <gtest/gtest.h>

#include "tests/support/ShippedGame.h"
#include "gameplay/FinishContainer.h"
#include "gameplay/Log.h"
#include "platform/core/Log.h"
#include "equipment/Manipulator.h"
#include "equipment/WinchLogic.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Scrollbar.h"
#include "services/RescueMaster.h"
#include "ui/UIMaster.h"

using namespace loghaul;
using namespace loghaul::test;

// A request for the current state is dropped before the broadcast. Pause on a paused controller
// therefore reaches no listener, and two requests for StartMenu reach them once.
TEST(GameStateFlow, ControllerStartsPausedAndIgnoresRequestsForTheCurrentState) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    EXPECT_EQ(g.gm->gameState, GameState::Pause);
    g.gm->ChangeGameState(GameState::Pause);
    EXPECT_TRUE(g.broadcasts.empty());
    g.gm->ChangeGameState(GameState::StartMenu);
    g.gm->ChangeGameState(GameState::StartMenu);
    EXPECT_EQ(g.broadcasts, std::vector<GameState>({GameState::StartMenu}));
}

// A request made inside a listener is broadcast to everyone before the outer broadcast goes on.
// The second listener thus hears LevelTutorial first and the older ShowAdStart last, so a
// listener's argument may be out of date; gameState holds the latest state.
TEST(GameStateFlow, ListenersRunInOrderAndANestedRequestIsHandledAtOnce) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    std::vector<std::string> calls;
    // Its address serves as the key under which both listeners are registered and later removed
    // together.
    int owner = 0;
    GameMaster::addOnGameStateChange(
        [&](GameState s) {
            calls.push_back(std::string("first:") + toString(s));
            if (s == GameState::ShowAdStart) g.gm->ChangeGameState(GameState::LevelTutorial);
        },
        &owner);
    GameMaster::addOnGameStateChange(
        [&](GameState s) { calls.push_back(std::string("second:") + toString(s)); }, &owner);
    g.gm->ChangeGameState(GameState::ShowAdStart);
    // The listeners hold references to local variables and are registered on the class, not on
    // this game, so they have to go before the test returns.
    GameMaster::removeOnGameStateChangeOwner(&owner);
    EXPECT_EQ(calls, std::vector<std::string>({"first:ShowAdStart", "first:LevelTutorial",
                                               "second:LevelTutorial", "second:ShowAdStart"}));
    EXPECT_EQ(g.gm->gameState, GameState::LevelTutorial);
}

// The warning about missing listeners must not stop the change itself.
TEST(GameStateFlow, BroadcastWithoutListenersWarnsAndStillChangesTheState) {
    // The game always listens; a bare controller has no listeners.
    platform::Engine engine;
    auto& gm = engine.scene().create("GameMaster").addComponent<GameMaster>();
    // Creating a bare controller already logs errors, so the log is emptied to leave just what the
    // state change writes.
    platform::Log::clear();
    gm.ChangeGameState(GameState::LevelsMenu);
    EXPECT_EQ(gm.gameState, GameState::LevelsMenu);
    EXPECT_TRUE(platform::Log::contains("No listeners found for event 'onGameStateChange'",
                                        platform::LogLevel::Warning));
}

// Three games share one data folder. The first stores 999 in the container, the second ignores it
// and stores "gold" as 321, and the third must start with 321. The setting outranks the balance in
// the container.
TEST(GameStateFlow, GoldBalanceIsTakenFromTheStoredSetting) {
    ShippedGameOptions again = withLevels({ShippedLevel{}});
    ShippedGame first(withLevels({ShippedLevel{}}));
    first.data().userCash = 999;
    first.data().saveContainer();
    again.dataFolder = first.dataFolder();
    {
        // "GameData.dat" says 999, no "gold" is stored: the balance starts at 0.
        ShippedGame second(again);
        EXPECT_EQ(second.data().userCash, 0);
        platform::Settings::shared().setInt("gold", 321);
    }
    ShippedGame third(again);
    EXPECT_EQ(third.data().userCash, 321);
}

TEST(GameStateFlow, StartGameBroadcastsPlayWithTimeStoppedThenRunsIt) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    // A value that time scale does not take, so the test also fails if the Play broadcast never
    // reaches the listener.
    float scaleSeen = -1;
    bool carActiveSeen = true;
    int owner = 0;
    GameMaster::addOnGameStateChange(
        [&](GameState s) {
            if (s != GameState::Play) return;
            scaleSeen = g.engine.time().timeScale;
            carActiveSeen = g.truckGO->activeSelf();
        },
        &owner);
    g.startCareer(0, 0);
    GameMaster::removeOnGameStateChangeOwner(&owner);
    // Listeners to Play do their set-up while time stands still; it runs again by the time the
    // level start has finished.
    EXPECT_EQ(scaleSeen, 0);
    EXPECT_EQ(g.engine.time().timeScale, 1);
    EXPECT_TRUE(g.truckGO->activeSelf());
    EXPECT_EQ(g.gm->gameState, GameState::Play);
}

// The Ref handles turn false once their object is destroyed, which lets the test watch the cargo,
// the loose log and the finish zone of the first run disappear.
TEST(GameStateFlow, RestartRemovesTheLogsCargoAndFinishZonesOfThePreviousRun) {
    ShippedLevel cargo;
    cargo.enableCargo = true;
    ShippedGame g(withLevels({cargo}));
    g.startCareer(0, 2.5f);
    ASSERT_NE(g.gm->cargoObject(), nullptr);
    platform::Ref<platform::GameObject> load = g.gm->cargoObject();
    platform::Ref<platform::GameObject> loose = &g.dropLog({0, 1, 30});
    platform::Ref<FinishContainer> finish = g.parts->spawnPoints[2]->getComponent<FinishContainer>();
    ASSERT_TRUE(finish);
    g.gm->ChangeGameState(GameState::Lose);
    g.startCareer(0, 0.1f);
    EXPECT_FALSE(load);
    EXPECT_FALSE(loose);
    EXPECT_FALSE(finish);
    // The restart places a new finish zone on the same spawn point. Exactly one means that the old
    // one was removed and not joined by the new one.
    EXPECT_EQ(g.parts->spawnPoints[2]->getComponents<FinishContainer>().size(), 1u);
    EXPECT_EQ(g.gm->loggedCount(), 0);
}

// Starts a level without cargo and then one with cargo in the same game, so the second start also
// has to undo what the first one set up.
TEST(GameStateFlow, LevelStartPreparesTheCraneTheHudAndTheServiceButtons) {
    ShippedLevel cargo;
    cargo.enableCargo = true;
    ShippedGame g(withLevels({ShippedLevel{}, cargo}));
    // Hidden beforehand, so that finding it active shows that the level start switched it on.
    UIMaster::current().craneButton->setActive(false);
    g.startCareer(0, 0);
    EXPECT_TRUE(UIMaster::current().craneButton->activeSelf());
    EXPECT_TRUE(g.gm->winch->isEnable);
    auto* crane = g.truckGO->getComponent<Manipulator>();
    // The working pose (lower jaw at -34), then the transport pose (lower jaw at -4).
    EXPECT_NEAR(crane->unit4_bottom->transform().localEulerAngles().x, 326, 1e-3f);
    g.startCareer(1, 0);
    EXPECT_FALSE(UIMaster::current().craneButton->activeSelf());
    // Euler angles read back in 0 to 360, so the transport pose of -4 appears as 356, just as the
    // working pose of -34 appeared as 326 above.
    EXPECT_NEAR(crane->unit4_bottom->transform().localEulerAngles().x, 356, 1e-3f);
    EXPECT_EQ(UIMaster::current().gearBoxScrollbar->value(), 0);
    EXPECT_FALSE(g.truckBody().isKinematic());
    EXPECT_TRUE(RescueMaster::current().respInfo.logsInfo.empty());
}

// Creation registers the instance and logs what is missing instead of throwing. Simple state
// changes still work; StartGame needs the scene's objects and throws.
TEST(GameStateFlow, AControllerWithoutItsWiringLogsAndStillChangesState) {
    platform::Engine engine;
    platform::Log::clear();
    auto& gm = engine.scene().create("GameMaster").addComponent<GameMaster>();
    EXPECT_EQ(GameMaster::instance, &gm);
    EXPECT_TRUE(platform::Log::contains("no fog map configured", platform::LogLevel::Error));
    EXPECT_TRUE(platform::Log::contains("no DataContainer registered", platform::LogLevel::Error));
    gm.ChangeGameState(GameState::StartMenu);
    EXPECT_EQ(gm.gameState, GameState::StartMenu);
    // A level start without its scene stops with a logged error, not a crash.
    EXPECT_THROW(gm.StartGame(), platform::MissingObjectError);
    // Frames must still run after the failed start, with the controller still registered as the
    // instance.
    engine.runFrames(2, kShippedStep);
    EXPECT_EQ(GameMaster::instance, &gm);
}

// Stores an integer and a float and expects no key at all afterwards, so the deletion is not
// limited to one kind of value or to known names.
TEST(GameStateFlow, DeleteSaveClearsEveryStoredSetting) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    platform::Settings::shared().setInt("gold", 5);
    platform::Settings::shared().setFloat("fuel", 5);
    g.gm->DeleteSave();
    EXPECT_TRUE(platform::Settings::shared().keys().empty());
}

// Both service buttons become usable with the first level start. A call before that throws
// MissingObjectError rather than being ignored.
TEST(GameStateFlow, ServiceButtonsBeforeTheFirstLevelStartStopWithAMissingObject) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    EXPECT_THROW(g.gm->SetFuelInteractionButton(true, "x", nullptr, true, true),
                 platform::MissingObjectError);
    EXPECT_THROW(g.gm->SetRepairInteractionButton(true, "x", nullptr, true, true),
                 platform::MissingObjectError);
}
