// Every way a career run is lost, on the game as it ships: the rules record the cause where they
// ask for Lose, and the lose screen says it.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "gameplay/Log.h"
#include "platform/math/Angles.h"
#include "tests/support/ShippedGame.h"
#include "ui/UIMaster.h"

using namespace loghaul;
using loghaul::test::ShippedGame;
using loghaul::test::ShippedLevel;
using loghaul::test::withLevels;

namespace {

ShippedLevel crashLevel(int limit) {
    ShippedLevel l;
    l.enableCrashes = true;
    l.crashCount = limit;
    return l;
}

ShippedLevel timedLevel(int seconds) {
    ShippedLevel l;
    l.timeLimit = seconds;
    return l;
}

ShippedLevel cargoLevel() {
    ShippedLevel l;
    l.enableCargo = true;
    return l;
}

// Into the wall across the yard at `kmh`, from a truck settled on its wheels (so no drop is
// mistaken for a fall).
void ramWall(ShippedGame& g, float kmh) {
    g.yardWall();
    g.park(g.yard().x, g.yard().z, g.yardYaw());
    g.run(1);
    const glm::vec3 v = content::forwardFromYaw(g.yardYaw()) * (kmh / 3.6f);
    g.truckBody().setVelocity(v);
    g.trailerGO->getComponent<platform::Rigidbody>()->setVelocity(v);
}

void waitForTheEngine(ShippedGame& g) {
    for (int i = 0; i < 250 && !g.truck->engineRunning; ++i) g.frames(1);
    ASSERT_TRUE(g.truck->engineRunning);
}

struct Case {
    const char* name;
    ShippedLevel level;
    std::function<void(ShippedGame&)> lose;
    LoseCause cause;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class LoseCauses : public testing::TestWithParam<Case> {};

TEST_P(LoseCauses, TheRulesRecordTheCauseAndTheLoseScreenSaysIt) {
    const Case& c = GetParam();
    ShippedGame g(withLevels({c.level}));
    g.frames(2);
    g.startCareer(0, 3);
    ASSERT_EQ(g.gm->gameState, GameState::Play);
    ASSERT_EQ(g.gm->loseCause, LoseCause::None);
    c.lose(g);
    for (int i = 0; i < 600 && g.gm->gameState != GameState::Lose; ++i) g.frames(1);
    ASSERT_EQ(g.gm->gameState, GameState::Lose);
    EXPECT_EQ(loseCauseName(g.gm->loseCause), std::string(loseCauseName(c.cause)));
    EXPECT_TRUE(g.active("LoseScreen"));
    const std::string line = g.screens->hud->texts.loseCauses.at(c.cause);
    EXPECT_EQ(g.text("LoseCause"), HudTexts::fillIn(line, g.gm->crashCounter, g.gm->crashLimit));

    // The next run starts with no cause.
    g.press("Restart");
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    EXPECT_EQ(g.gm->loseCause, LoseCause::None);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LoseCauses,
    testing::Values(
        Case{"TimeLimit", timedLevel(5), [](ShippedGame& g) { g.drive(0, 1); }, LoseCause::TimeLimit},
        Case{"CrashLimit", crashLevel(1), [](ShippedGame& g) { ramWall(g, 20); }, LoseCause::CrashLimit},
        Case{"CrashAtSpeed", crashLevel(5), [](ShippedGame& g) { ramWall(g, 60); }, LoseCause::CrashAtSpeed},
        Case{"Fall", crashLevel(5),
             [](ShippedGame& g) {
                 const glm::vec3 y = g.yard();
                 g.teleport({y.x, g.groundAt(y.x, y.z) + 8, y.z});
             },
             LoseCause::Fall},
        Case{"Rollover", ShippedLevel{},
             [](ShippedGame& g) {
                 const glm::vec3 y = g.yard();
                 g.teleport({y.x, g.groundAt(y.x, y.z) + 2, y.z}, platform::angles::fromEuler({0, 0, 90}));
             },
             LoseCause::Rollover},
        Case{"CargoLost", cargoLevel(),
             [](ShippedGame& g) {
                 for (platform::Transform* t : g.loadBed->transform().children())
                     if (t->gameObject().getComponent<Log>()) {
                         t->setPosition(g.truckGO->transform().position() +
                                        g.truckGO->transform().right() * 8.0f);
                         return;
                     }
                 ADD_FAILURE() << "no log on the bed";
             },
             LoseCause::CargoLost},
        Case{"Broken", ShippedLevel{},
             [](ShippedGame& g) {
                 waitForTheEngine(g);
                 PlayerData::setDurability(5);
             },
             LoseCause::Broken},
        Case{"OutOfFuel", ShippedLevel{},
             [](ShippedGame& g) {
                 waitForTheEngine(g);
                 PlayerData::setFuel(1);
             },
             LoseCause::OutOfFuel},
        Case{"BrokenAndDry", ShippedLevel{},
             [](ShippedGame& g) {
                 waitForTheEngine(g);
                 PlayerData::setFuel(1);
                 PlayerData::setDurability(5);
             },
             LoseCause::Broken}),
    [](const auto& info) { return std::string(info.param.name); });

// A loss the rules did not ask for (here: requested from outside) keeps the plain line.
TEST(LoseCause, ALossWithoutARuleSaysThePlainLine) {
    ShippedGame g;
    g.frames(2);
    g.startCareer(0);
    g.gm->ChangeGameState(GameState::Lose);
    EXPECT_EQ(g.gm->loseCause, LoseCause::None);
    EXPECT_EQ(g.text("LoseCause"), g.screens->hud->texts.loseCauses.at(LoseCause::None));
}

// The first rule to end the run is the one named: cargo lost, then a fatal crash while its loss
// waits.
TEST(LoseCause, TheFirstLossRequestedIsTheOneNamed) {
    ShippedLevel l = cargoLevel();
    l.enableCrashes = true;
    l.crashCount = 1;
    ShippedGame g(withLevels({l}));
    g.frames(2);
    g.startCareer(0, 3);
    g.gm->CargoLost();
    g.run(0.2f);
    g.gm->AddCrash();
    ASSERT_EQ(g.gm->gameState, GameState::Pause) << "the crash blew the truck up";
    g.run(2);
    ASSERT_EQ(g.gm->gameState, GameState::Lose);
    EXPECT_EQ(g.gm->loseCause, LoseCause::CargoLost);
}

// Each cause has a line of its own in the shipped texts.
TEST(LoseCause, EveryCauseHasItsOwnLine) {
    ShippedGame g;
    std::set<std::string> lines;
    for (LoseCause c : kLoseCauses) {
        SCOPED_TRACE(loseCauseName(c));
        const auto& all = g.screens->hud->texts.loseCauses;
        ASSERT_TRUE(all.count(c));
        EXPECT_FALSE(all.at(c).empty());
        lines.insert(all.at(c));
    }
    EXPECT_EQ(lines.size(), std::size(kLoseCauses));
}

}  // namespace
