// Fuel use, the empty-tank and broken-car handlers, the service buttons, gold, the freeride save
// and the reset to a checkpoint.
#include <gtest/gtest.h>

#include "tests/support/ShippedGame.h"
#include "data/PlayerData.h"
#include "data/Wallet.h"
#include "outreach/QVAdsManager.h"
#include "services/RescueLogic.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/VehicleController.h"
#include "ui/PopupInfo.h"

using namespace loghaul;
using namespace loghaul::test;

namespace {

// Reads the label directly, whether or not the popup is on screen, so a test that cares about
// visibility must ask popupShown as well.
std::string popupText(ShippedGame& g) {
    return g.gm->popupInfo->label->text;
}
bool popupShown(ShippedGame& g) {
    return g.gm->popupInfo->gameObject().activeSelf();
}

}  // namespace

// The engine is asserted to run first, because a stopped engine would use no fuel either and the
// test would then prove nothing. The tank must still read 100 after ten seconds at rest.
TEST(Fuel, StandingStillWithTheEngineRunningUsesNone) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startCareer(0, 2);
    ASSERT_TRUE(g.truck->engineRunning);
    g.run(10);
    EXPECT_FLOAT_EQ(PlayerData::Fuel(), 100);
}

// Ten seconds at 0.2 per second should cost 2.0. The tolerance of 0.21 is a little more than one
// second of use, so 1.79 to 2.21 passes wherever the measured window falls between two consumption
// steps.
TEST(Fuel, DrivingUsesTwoTenthsPerSecond) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startCareer(0, 2);
    g.truckBody().setVelocity({0, 0, 3});
    g.drive(0.3f);
    // Taken once the truck is already moving, so that what was used while getting under way stays
    // out of the difference.
    const float before = PlayerData::Fuel();
    g.run(10);
    // The truck must still be moving at the end, since a standing one uses no fuel and the
    // measured amount would be too small for another reason.
    ASSERT_GT(g.truck->speed, 0.1f);
    EXPECT_NEAR(before - PlayerData::Fuel(), 2.0f, 0.21f);
    // The slider shows a fraction of MaxFuel, not the fuel value itself.
    EXPECT_NEAR(g.gm->fuelSlider->value(), PlayerData::Fuel() / PlayerData::MaxFuel, 1e-6f);
}

// The truck is moving when time stops, so standing still cannot be the reason for the unchanged
// tank. The comparison is exact because not even a part of a step may be used.
TEST(Fuel, PausedTimeUsesNone) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startCareer(0, 2);
    g.truckBody().setVelocity({0, 0, 5});
    g.drive(1);
    g.run(1.5f);
    g.engine.time().timeScale = 0;
    const float before = PlayerData::Fuel();
    g.run(10);
    EXPECT_EQ(PlayerData::Fuel(), before);
}

// Follows one cycle: consumption takes the tank under 2, the engine stops and the popup appears,
// then a refill to the limit starts the engine again. The limit is strict on the low side: below 2
// stops the engine, 2 itself lets it run.
TEST(Fuel, EmptyTankStopsTheEngineWithAPopupAndARefillStartsIt) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startCareer(0, 2);
    ASSERT_TRUE(g.truck->engineRunning);
    g.drive(0.3f);
    g.truckBody().setVelocity({0, 0, 3});
    PlayerData::setFuel(2.1f);  // the next consumption step takes it below 2 %
    EXPECT_TRUE(g.truck->engineRunning);
    // Long enough for one consumption step, which takes 2.1 below 2. The handler reacts to the use
    // of fuel while driving here, not to a direct call of the setter with a low value.
    g.run(1.1f);
    EXPECT_LT(PlayerData::Fuel(), 2);
    EXPECT_FALSE(g.truck->engineRunning);
    EXPECT_TRUE(popupShown(g));
    EXPECT_EQ(popupText(g), "YOU OUT OF FUEL\n CALL RESCUE");

    // The truck is brought to rest before the refill. With exactly 2 in the tank, a single step of
    // use would put it below the limit again.
    g.drive(0, 1);
    g.truckBody().setVelocity({0, 0, 0});
    g.run(1);
    PlayerData::setFuel(2);  // 2 % exactly is enough
    // The engine does not start at once after a refill but after engineStartDelay, so the check
    // waits slightly longer than that.
    g.run(g.truck->engineStartDelay + 0.1f);
    EXPECT_TRUE(g.truck->engineRunning);
}

// Durability has its own stop, popup text and restart, parallel to those for fuel. No frame runs
// between the setter and the first checks, so the engine must be off by the time setDurability
// returns.
TEST(Fuel, BrokenCarStopsTheEngineWithAPopupAndARepairStartsIt) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startCareer(0, 2);
    PlayerData::setDurability(7.9f);
    EXPECT_FALSE(g.truck->engineRunning);
    EXPECT_EQ(popupText(g), "YOU BROKE\n CALL RESCUE");
    // The slider is durability divided by 100, so 7.9 reads as 0.079.
    EXPECT_NEAR(g.gm->breakingSlider->value(), 0.079f, 1e-6f);
    g.gm->GetDamage();  // already off: no second popup text change, no start
    EXPECT_FALSE(g.truck->engineRunning);

    PlayerData::setDurability(PlayerData::MaxDurability);
    g.run(g.truck->engineStartDelay + 0.1f);
    EXPECT_TRUE(g.truck->engineRunning);
}

// Both conditions must hold for a start. Fuel 1 and durability 5 each stop the engine; refuelling
// alone leaves durability at 5, so it has to stay off until the repair.
TEST(Fuel, DryAndBrokenNeedsBothToRestart) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startCareer(0, 2);
    PlayerData::setFuel(1);
    PlayerData::setDurability(5);
    EXPECT_FALSE(g.truck->engineRunning);
    PlayerData::setFuel(100);
    // The same two seconds that are enough for the start after the repair below, so an engine
    // still off here was refused and is not merely waiting for its delay.
    g.run(2);
    EXPECT_FALSE(g.truck->engineRunning);
    PlayerData::setDurability(50);
    g.run(2);
    EXPECT_TRUE(g.truck->engineRunning);
}

// The cost grows with the impact speed: 7 m/s costs 15 and 5 m/s costs 5. The third case repeats
// the faster impact against an object tagged "Cargo", which costs nothing.
TEST(Fuel, ImpactsCostDurabilityByTheirSpeedButNotWithCargo) {
    struct Case {
        float speed;
        bool cargo;
        float cost;
    };
    for (Case c : {Case{7, false, 15}, Case{5, false, 5}, Case{7, true, 0}}) {
        ShippedGame g(withLevels({ShippedLevel{}}));
        g.startCareer(0, 1);
        // A low wall: only the chassis meets it (each collider of the truck that touches reports a
        // collision of its own).
        platform::Ref<platform::GameObject> wall = &g.yardWall(1.2f);
        // The tag is the one difference between the first and the third case, so it alone must
        // turn a cost of 15 into 0.
        wall->tag = c.cargo ? "Cargo" : "Untagged";
        g.launchFromYard(c.speed);
        g.run(0.6f);
        ASSERT_TRUE(wall) << "the wall is still there";
        // truck->speed is in km/h while c.speed is in m/s, hence the 3.6. At 7 m/s the launch is
        // 25.2 km/h and the truck must now be below 12.6. Without this check a missed wall would
        // pass as the free cargo impact.
        EXPECT_LT(g.truck->speed, c.speed * 3.6f / 2) << "the truck met the wall";
        EXPECT_FLOAT_EQ(100 - PlayerData::Durability(), c.cost)
            << "speed " << c.speed << " cargo " << c.cargo;
        EXPECT_NEAR(g.gm->breakingSlider->value(), PlayerData::Durability() / 100, 1e-6f);
    }
}

// The destination depends on what is wrong with the car. Low fuel leads to checkpoint 18 and low
// durability to 19; when both are low, fuel wins and the car goes to 18. With 50 of each it goes
// to the nearest checkpoint.
TEST(Fuel, RescueButtonTakesTheCarToTheNearestOrTheServiceCheckpoint) {
    struct Case {
        float fuel, durability;
        int expected;  // index into checkPoints; -1: the nearest
    };
    for (Case c : {Case{50, 50, -1}, Case{5, 50, 18}, Case{5, 5, 18}, Case{50, 7, 19}}) {
        ShippedGame g(withLevels({ShippedLevel{}}));
        g.startCareer(0, 1);
        // About three metres from checkpoint 2, which makes that one the nearest and gives the -1
        // case a known answer.
        g.teleport(g.parts->checkPoints[2]->transform().position() + glm::vec3(3, 0, 1));
        PlayerData::setFuel(c.fuel);
        PlayerData::setDurability(c.durability);
        g.gm->RescueButton();
        const int idx = c.expected < 0 ? 2 : c.expected;
        EXPECT_EQ(g.truckGO->transform().position(),
                  g.parts->checkPoints[static_cast<size_t>(idx)]->transform().position())
            << "fuel " << c.fuel << " durability " << c.durability;
        // The button moves the car but leaves the tank as it was; refuelling is a separate, paid
        // step.
        EXPECT_EQ(PlayerData::Fuel(), c.fuel);
    }
}

// One press runs the action, hides the button and writes the profile, in the handler itself and
// without a frame in between. The repair button is then taken through the same path with the
// opposite flags.
TEST(Fuel, ServiceButtonRunsTheActionThenHidesAndSavesTheProfile) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startCareer(0);
    int actions = 0;
    g.gm->SetFuelInteractionButton(
        true, "REFUEL 50", [&] { ++actions; }, true, true);
    platform::GameObject& b = *g.gm->interactionButtonGO;
    auto* button = b.getComponent<platform::Button>();
    EXPECT_TRUE(b.activeSelf());
    EXPECT_TRUE(g.gm->interactionSubTextGO->activeSelf());
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(b.transform().child(0).gameObject().getComponent<platform::Text>()->text, "REFUEL 50");
    // Raising the event calls the listeners directly, without asking whether the button is
    // interactable. That is why the repair action below still runs although its button is
    // disabled.
    button->onClick.raise();
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(b.activeSelf());
    EXPECT_TRUE(platform::Settings::shared().has("GoldCurrent"));

    // Hiding drops the old listeners.
    g.gm->SetFuelInteractionButton(false, "", nullptr, false, false);
    EXPECT_TRUE(button->onClick.empty());
    EXPECT_FALSE(g.gm->interactionSubTextGO->activeSelf());

    g.gm->SetRepairInteractionButton(
        true, "REPAIR", [&] { actions += 10; }, false, false);
    auto* repair = g.gm->interactionRepairButtonGO->getComponent<platform::Button>();
    EXPECT_FALSE(repair->interactable);
    repair->onClick.raise();
    // 11 is one fuel action plus one repair action worth 10. A fuel listener that ran again would
    // give 12, a repair action run twice 21.
    EXPECT_EQ(actions, 11);
    EXPECT_FALSE(g.gm->interactionRepairButtonGO->activeSelf());
}

// The balance starts at 0, so two completed ads give 2 x 500 = 1000. Both the live balance and the
// stored "gold" must agree, and the durability of 42 must be in the settings too.
TEST(Fuel, EachRewardedAdPaysFiveHundredAndStoresTheBalance) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startCareer(0);
    PlayerData::setDurability(42);
    QVAdsManager::IncentivizedComplited.raise();
    QVAdsManager::IncentivizedComplited.raise();
    EXPECT_EQ(g.data().userCash, 1000);
    EXPECT_EQ(platform::Settings::shared().getInt("gold"), 1000);
    EXPECT_EQ(platform::Settings::shared().getFloat("durability"), 42);
}

// Each kind of change of the balance has written "gold" to the disk by the time it returns, before
// any frame: a quit or a kill right after it keeps it.
TEST(Fuel, EveryChangeOfTheBalanceReachesTheStoredGold) {
    using Step = std::function<void(ShippedGame&)>;
    // Builds the set-up for a paid service: lower the value first, then place the truck just above
    // the ground at the first matching station and let a second pass, so that the station can
    // offer its button. The flag is captured by value because the returned lambda outlives this
    // call.
    auto atStation = [](bool repair) {
        return [repair](ShippedGame& g) {
            g.startFreeride();
            if (repair)
                PlayerData::setDurability(10);
            else
                PlayerData::setFuel(10);
            const auto& stations = repair ? g.parts->props.repairStations : g.parts->props.refuelStations;
            const glm::vec3 at = stations.front()->transform().position();
            g.teleport({at.x, g.groundAt(at.x, at.z) + 0.5f, at.z});
            g.run(1);
        };
    };
    auto is = [](int n) { return [n](ShippedGame&) { return n; }; };
    auto press = [](const char* name) {
        return [name](ShippedGame& g) { EXPECT_TRUE(g.ui->press(name)) << name; };
    };
    // Each row starts from a balance of 1000. Refuel and repair cost 100, a rescue 200, an ad adds
    // 500 and a career win 100, while starting over and the first run reset it to 0.
    const struct Case {
        const char* writer;
        Step setUp;                              // frames may pass here
        Step change;                             // no frame passes here
        std::function<int(ShippedGame&)> after;  // asked before the change
    } cases[] = {
        {"garage purchase",
         [](ShippedGame& g) {
             // Marks the first run as done. Otherwise entering the levels menu would reset the
             // balance, as the "first run" row shows, and there would be no 1000 to spend in the
             // garage.
             platform::Settings::shared().setInt("FirstRun", 0);
             g.frames(2);
             g.press("OpenLevelsMenu");
             g.press("OpenGarage");
         },
         press("UpgradeEngine"), [](ShippedGame& g) { return 1000 - std::stoi(g.text("EnginePriceText")); }},
        {"refuel", atStation(false), press("InteractionButton"), is(900)},
        {"repair", atStation(true), press("InteractionRepairButton"), is(900)},
        {"rescue call",
         [](ShippedGame& g) {
             g.startFreeride();
             g.press("ShowPopup");
         },
         press("CallBtnClick"), is(800)},
        {"rescue fee", [](ShippedGame& g) { g.startFreeride(); },
         [](ShippedGame& g) { g.object("CallBtnClick")->getComponent<RescueLogic>()->PayForRescue(); },
         is(800)},
        {"rewarded ad", [](ShippedGame& g) { g.startCareer(0); },
         [](ShippedGame&) { QVAdsManager::IncentivizedComplited.raise(); }, is(1500)},
        {"career win", [](ShippedGame& g) { g.startCareer(0); },
         [](ShippedGame& g) { g.gm->ChangeGameState(GameState::Win); }, is(1100)},
        {"start over",
         [](ShippedGame& g) {
             g.frames(2);
             g.press("OpenSettings");
             g.press("StartOver");
         },
         press("ConfirmStartOver"), is(0)},
        {"first run", [](ShippedGame& g) { g.frames(2); },
         [](ShippedGame& g) { g.gm->ChangeGameState(GameState::LevelsMenu); }, is(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        ShippedGame g(withLevels({ShippedLevel{}}));
        Wallet(g.data()).set(1000);
        c.setUp(g);
        // The garage row reads its price from the label, which may show another price once the
        // upgrade is bought, so the expected balance is worked out beforehand.
        const int after = c.after(g);
        // A change that left the balance at 1000 could not be told from one that did nothing.
        ASSERT_NE(after, 1000);
        const auto frame = g.engine.time().frameCount;
        c.change(g);
        ASSERT_EQ(g.engine.time().frameCount, frame);
        EXPECT_EQ(g.data().userCash, after);
        // A second Settings object reads the file afresh. The shared one could answer from memory
        // and hide a value that was not written yet.
        const platform::Settings onDisk(platform::DataFolder::path() + "/" + platform::Settings::kFileName);
        // The default of -1 separates a missing key from a stored 0, which two of the rows expect.
        EXPECT_EQ(onDisk.getInt("gold", -1), g.data().userCash);
    }
}

// The payment comes with the ad's completion event, so a call that finds no ad ready leaves the
// balance at 0.
TEST(Fuel, AddGoldWithoutAReadyAdDoesNothing) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.gm->AddGold();
    EXPECT_EQ(g.data().userCash, 0);
}

TEST(Fuel, FreerideSaveStoresPoseFuelDurabilityAndGold) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startFreeride(1);
    // Set on the data directly, so the 77 found below was carried to the settings by SavePlayer.
    g.data().userCash = 77;
    PlayerData::setFuel(55);
    PlayerData::setDurability(66);
    g.gm->SavePlayer();
    platform::Settings& s = platform::Settings::shared();
    const glm::vec3 p = g.truckGO->transform().position();
    const glm::vec3 r = g.truckGO->transform().eulerAngles();
    EXPECT_EQ(s.getInt("HasFreeRidePos"), 1);
    EXPECT_FLOAT_EQ(s.getFloat("playerPosX"), p.x);
    // The height is stored half a metre above the truck's position, while x and z are stored
    // unchanged.
    EXPECT_FLOAT_EQ(s.getFloat("playerPosY"), p.y + 0.5f);
    EXPECT_FLOAT_EQ(s.getFloat("playerPosZ"), p.z);
    EXPECT_FLOAT_EQ(s.getFloat("playerRotY"), r.y);
    EXPECT_FLOAT_EQ(s.getFloat("fuel"), 55);
    EXPECT_FLOAT_EQ(s.getFloat("durability"), 66);
    EXPECT_EQ(s.getInt("gold"), 77);
}

// Shutdown saves the car in freeride but leaves no freeride position after a career run. The
// second block relies on a new ShippedGame starting with empty storage, or the key from the first
// block would still be there.
TEST(Fuel, QuittingDuringFreerideSavesTheCar) {
    {
        ShippedGame g(withLevels({ShippedLevel{}}));
        g.startFreeride(1);
        PlayerData::setFuel(33);
        g.engine.shutdown();
        EXPECT_FLOAT_EQ(platform::Settings::shared().getFloat("fuel"), 33);
        EXPECT_TRUE(platform::Settings::shared().has("HasFreeRidePos"));
    }
    {
        ShippedGame g(withLevels({ShippedLevel{}}));
        g.startCareer(0, 0.2f);
        g.engine.shutdown();
        EXPECT_FALSE(platform::Settings::shared().has("HasFreeRidePos"));
    }
}
