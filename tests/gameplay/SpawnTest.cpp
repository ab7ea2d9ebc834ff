// Car spawning in career and freeride, the garage upgrades, low gear and the differential lock.
#include <gtest/gtest.h>

#include "tests/support/ShippedGame.h"
#include "data/PlayerData.h"
#include "gameplay/FinishContainer.h"
#include "platform/math/Angles.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/VehicleController.h"
#include "ui/PopupInfo.h"
#include "ui/UIMaster.h"

using namespace loghaul;
using namespace loghaul::test;

TEST(Spawn, CareerCarStandsAtItsStartPointWithAFullTankAndTheTrailerBehind) {
    ShippedLevel l;
    // Start points are 1-based: 4 is spawnPoints[3].
    l.startPointNum = 4;
    ShippedGame g(withLevels({l}));
    // The low values are set before the start, so that reading 100 afterwards shows the start
    // filled them up.
    PlayerData::current().GetCurrentCar()->tankVolume = 12;
    PlayerData::current().GetCurrentCar()->durability = 3;
    g.startCareer(0, 0);
    const glm::vec3 sp = g.parts->spawnPoints[3]->transform().position();
    // The position can be compared exactly because the truck has not yet had time to settle on its
    // wheels.
    EXPECT_EQ(g.truckGO->transform().position(), sp);
    EXPECT_EQ(g.trailerGO->transform().localPosition(), glm::vec3(0, 0, -6.09f));
    EXPECT_FLOAT_EQ(PlayerData::Fuel(), 100);
    EXPECT_FLOAT_EQ(PlayerData::Durability(), 100);
    EXPECT_FLOAT_EQ(PlayerData::MaxFuel, 100);
    EXPECT_FLOAT_EQ(PlayerData::MaxDurability, 100);
    // The slider shows the share of the tank, here 100 / 100 = 1.
    EXPECT_FLOAT_EQ(g.gm->fuelSlider->value(), 1);
    EXPECT_FALSE(g.gm->isFreeRide);
    EXPECT_FALSE(g.gm->inDirt);
    // Every dirt emitter but the last is switched on.
    platform::GameObject* dirt = g.truckGO->findChild("DirtParticles");
    const int emitters = dirt->transform().childCount();
    // With fewer than two emitters the loop could not check both an emitter that is on and the
    // last one, which is off.
    ASSERT_GE(emitters, 2);
    for (int k = 0; k < emitters; ++k)
        EXPECT_EQ(dirt->transform().child(k).gameObject().activeSelf(), k < emitters - 1) << k;

    // The engine is asked to start and runs after its start-up delay; the truck settles.
    EXPECT_FALSE(g.truck->engineRunning);
    g.run(g.truck->engineStartDelay + 0.5f);
    EXPECT_TRUE(g.truck->engineRunning);
    EXPECT_NEAR(g.truckGO->transform().position().x, sp.x, 0.05f);
    EXPECT_NEAR(g.truckGO->transform().position().z, sp.z, 0.2f);
}

TEST(Spawn, FreerideStartsFromTheStoredPoseFuelAndDurability) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    platform::Settings& s = platform::Settings::shared();
    // A pose on the map, a little above its ground.
    const float y = g.groundAt(20, -30) + 0.5f;
    // The flag, the pose and both amounts must be stored before startFreeride, which reads them
    // when it places the truck.
    s.setInt("HasFreeRidePos", 1);
    s.setFloat("playerPosX", 20);
    s.setFloat("playerPosY", y);
    s.setFloat("playerPosZ", -30);
    s.setFloat("playerRotX", 0);
    s.setFloat("playerRotY", 90);
    s.setFloat("playerRotZ", 0);
    s.setFloat("fuel", 40);
    s.setFloat("durability", 60);
    g.startFreeride(0);
    EXPECT_TRUE(g.gm->isFreeRide);
    const glm::vec3 p = g.truckGO->transform().position();
    EXPECT_NEAR(p.x, 20, 1e-4f);
    EXPECT_NEAR(p.y, y, 1e-4f);
    EXPECT_NEAR(p.z, -30, 1e-4f);
    EXPECT_NEAR(g.truckGO->transform().eulerAngles().y, 90, 1e-3f);
    EXPECT_FLOAT_EQ(PlayerData::Fuel(), 40);
    EXPECT_FLOAT_EQ(PlayerData::Durability(), 60);
    // 40 of a tank of 100 puts the slider at 0.4. Freeride has no route, hence no target below.
    EXPECT_FLOAT_EQ(g.gm->fuelSlider->value(), 0.4f);
    EXPECT_EQ(g.gm->target.get(), nullptr);
    g.run(2);
    EXPECT_TRUE(g.truck->engineRunning);
}

// Without HasFreeRidePos the truck takes spawnPoints[5], and without a stored fuel value the tank
// is full.
TEST(Spawn, FreerideWithoutAStoredPoseStartsAtTheSixthSpawnPoint) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startFreeride(0);
    EXPECT_EQ(g.truckGO->transform().position(), g.parts->spawnPoints[5]->transform().position());
    EXPECT_FLOAT_EQ(PlayerData::Fuel(), 100);
}

// Once fuel is stored, a missing durability is not filled up to 100 but reads 0.
TEST(Spawn, StoredFuelWithoutDurabilityReadsZeroDurability) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    platform::Settings::shared().setFloat("fuel", 30);
    g.startFreeride(0);
    EXPECT_FLOAT_EQ(PlayerData::Fuel(), 30);
    EXPECT_FLOAT_EQ(PlayerData::Durability(), 0);
}

// A tank at 1 does not keep the engine from starting, because the level start does not act on it.
// The dry tank is acted on when the fuel next changes, which takes a moving truck.
TEST(Spawn, AlmostDryStoredTankStillStartsTheEngineUntilTheNextFuelChange) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    platform::Settings::shared().setFloat("fuel", 1);
    platform::Settings::shared().setFloat("durability", 50);
    g.startFreeride(0);
    g.run(g.truck->engineStartDelay + 0.2f);
    EXPECT_TRUE(g.truck->engineRunning);
    // Speed and throttle together make the truck use fuel; 1.1 s of that is enough to stop the
    // engine and show the popup.
    g.truckBody().setVelocity({0, 0, 3});
    g.drive(0.3f);
    g.run(1.1f);
    EXPECT_FALSE(g.truck->engineRunning);
    EXPECT_EQ(g.gm->popupInfo->label->text, "YOU OUT OF FUEL\n CALL RESCUE");
}

// The career level switches on cargo, a crash limit of 1 and a 5 s limit, so that each of them has
// something to leave behind if freeride fails to clear it.
TEST(Spawn, FreerideAfterACareerLevelPlacesNoCargoAndCountsNothing) {
    ShippedLevel hard;
    hard.enableCargo = true;
    hard.enableCrashes = true;
    hard.crashCount = 1;
    hard.timeLimit = 5;
    ShippedGame g(withLevels({hard}));
    g.startCareer(0, 2.5f);
    ASSERT_NE(g.gm->cargoObject(), nullptr);
    g.startFreeride(3);
    EXPECT_EQ(g.gm->cargoObject(), nullptr);
    EXPECT_FALSE(g.gm->cargoEnabled());
    EXPECT_FALSE(g.gm->enableCrashes);
    EXPECT_FALSE(g.gm->countTime);
    // One crash would reach the old limit of 1; with crashes off it is not even counted.
    g.gm->AddCrash();
    EXPECT_EQ(g.gm->crashCounter, 0);
    // These 5 s alone are as long as the career level's time limit, so a timer still counting
    // would have ended the run.
    g.run(5);
    EXPECT_EQ(g.gm->gameState, GameState::Play);
    EXPECT_FALSE(g.gm->topCollider->activeSelf());
}

TEST(Spawn, UpgradesTakeEffectFromTheNextLevelStart) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startCareer(0, 0);
    EXPECT_FLOAT_EQ(g.truck->engineTorque, 3000);
    EXPECT_FLOAT_EQ(g.truck->brake, 5000);
    EXPECT_FLOAT_EQ(g.gm->grip, 0.9f);
    // The levels are only data until a start applies them, so the torque checked right after is
    // still 3000.
    g.data().upgradesData->engine = 5;
    g.data().upgradesData->brakes = 2;
    g.data().upgradesData->tires = 10;
    EXPECT_FLOAT_EQ(g.truck->engineTorque, 3000);
    g.startCareer(0, 0);
    // Each engine step adds 150: 3000 + 5 * 150 = 3750. Brakes at 2 raise 5000 to 5500, and tires
    // at 10 raise the grip from 0.9 to 1.0.
    EXPECT_FLOAT_EQ(g.truck->engineTorque, 3750);
    EXPECT_FLOAT_EQ(g.truck->brake, 5500);
    EXPECT_FLOAT_EQ(g.gm->grip, 1.0f);
}

// LowGear is a toggle: the first call puts its own torque and top speed in force, the second
// brings back those it replaced. Engine level 4 makes the torque 3000 + 4 * 150 = 3600.
TEST(Spawn, LowGearRestoresExactlyWhatWasInForce) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.data().upgradesData->engine = 4;
    g.startCareer(0);
    // 63 is set by hand on the truck, so getting it back shows that the value in force was kept
    // and not worked out again from the upgrades.
    g.truck->maxspeed = 63;
    g.truck->currentGear = 2;
    g.gm->LowGear();
    EXPECT_TRUE(g.gm->lowGear);
    EXPECT_FLOAT_EQ(g.truck->engineTorque, 5000);
    EXPECT_FLOAT_EQ(g.truck->maxspeed, 15);
    EXPECT_EQ(g.truck->currentGear, 0);
    g.gm->LowGear();
    EXPECT_FALSE(g.gm->lowGear);
    EXPECT_FLOAT_EQ(g.truck->engineTorque, 3600);
    EXPECT_FLOAT_EQ(g.truck->maxspeed, 63);

    // In reverse the gear is left as it is: it stays 1, where the forward case above dropped it
    // from 2 to 0.
    g.truck->reverseGear = true;
    g.truck->currentGear = 1;
    g.gm->LowGear();
    EXPECT_EQ(g.truck->currentGear, 1);
}

// Each call flips the state. The manager's and the truck's diffLock must agree, and automaticGear
// is their opposite.
TEST(Spawn, DiffLockSwitchesTheAutomaticGearboxOffAndOn) {
    ShippedGame g(withLevels({ShippedLevel{}}));
    g.startCareer(0);
    g.gm->DiffLock();
    EXPECT_TRUE(g.gm->diffLock);
    EXPECT_TRUE(g.truck->diffLock);
    EXPECT_FALSE(g.truck->automaticGear);
    g.gm->DiffLock();
    EXPECT_FALSE(g.gm->diffLock);
    EXPECT_FALSE(g.truck->diffLock);
    EXPECT_TRUE(g.truck->automaticGear);
}

TEST(Spawn, LevelStartResetsTheCrashCountAndTimer) {
    ShippedLevel l;
    l.enableCrashes = true;
    l.crashCount = 5;
    l.timeLimit = 100;
    ShippedGame g(withLevels({l}));
    g.startCareer(0);
    // A counted crash and 3 s of play give the second start something to reset.
    g.gm->AddCrash();
    g.run(3);
    // The 0 lets no play time pass after the start, so the timer still reads the full 100.
    g.startCareer(0, 0);
    EXPECT_EQ(g.gm->crashCounter, 0);
    EXPECT_FLOAT_EQ(g.gm->timer, 100);
    EXPECT_EQ(g.gm->crashTimeoutLeft(), 0);
    EXPECT_EQ(UIMaster::current().crashCounter->text, "0 / 5");
}
