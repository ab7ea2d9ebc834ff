// Car spawning and the garage upgrades' values.
#include "gameplay/CarSpawn.h"

#include <cmath>
#include <limits>

#include "data/DataContainer.h"
#include "data/PlayerData.h"
#include "data/SettingsKeys.h"
#include "gameplay/CargoCollider.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/FinishContainer.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/math/Angles.h"
#include "platform/storage/Settings.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul {

namespace {

// The index counts from 0. A bad one throws instead of reading past the end; a negative one
// becomes a huge size_t and throws as well.
platform::GameObject& spawnPointAt(const std::vector<platform::Ref<platform::GameObject>>& points,
                                   int index) {
    return *points.at(static_cast<size_t>(index));
}

// Spawn point 6, the map's freeride start.
constexpr int kFreerideStart = 5;
// A stored pose (the car's origin plus 0.5 m) this far below the ground is under the map; one
// this far above it is no place a truck was driven to.
constexpr float kBelowGroundTolerance = 1.0f;
constexpr float kAboveGroundLimit = 100.0f;

// Sets the pose relative to the trailer's parent, so it follows wherever the car is placed. The
// quaternion takes w first, which makes this one no rotation.
void placeTrailer(platform::GameObject& trailer) {
    trailer.transform().setLocalPosition({0, 0, -6.09f});
    trailer.transform().setLocalRotation(glm::quat(1, 0, 0, 0));
}

}  // namespace

// Resets the run for the current level: cargo, crash and time rules, fuel, durability and event
// handlers. With freeRide set, the car's pose and gm.isFreeRide are left alone, since
// SpawnCarFreeride has already set both, and stored fuel and durability may replace the full
// values.
void CarSpawn::SpawnCar(bool freeRide) {
    // Must come before the routines started below; otherwise the fuel routine of an earlier spawn
    // would keep running beside the new one.
    gm.stopAllRoutines();
    gm.engine().time().timeScale = 1;

    DataContainer& dc = DataContainer::current();
    gm.ls = dc.levelSettings.at(static_cast<size_t>(dc.currentLevel));
    const LevelSettings& ls = *gm.ls;
    if (dc.gameMode == GameModes::CAREER) {
        gm.cargoRun.setCargoEnabled(ls.enableCargo);
        gm.enableCrashes = ls.enableCrashes;
        gm.loadLogs = ls.loadLogs;
    } else {
        // Outside the career the level's own switches for cargo, crashes and logs are ignored.
        gm.cargoRun.setCargoEnabled(false);
        gm.enableCrashes = gm.loadLogs = false;
    }

    placeTrailer(*gm.trailer);
    gm.cargoRun.clearCargo();
    // startPointNum counts from 1, so 1 picks index 0. It is looked up in freeride too, so it must
    // be valid even when the pose is not used.
    platform::GameObject& start = spawnPointAt(gm.spawnPoints, ls.startPointNum - 1);
    gm.explosionGO->setActive(false);
    if (!freeRide) {
        gm.isFreeRide = false;
        gm.playerCarGO->transform().setPositionAndRotation(start.transform().position(),
                                                           start.transform().rotation());
    }
    // Switched on only after the move, so the car becomes active at its new pose and not at the
    // old one.
    gm.playerCarGO->setActive(true);

    if (gm.loadLogs) {
        gm.cargoRun.SpawnLogs();
        gm.cargoSpawnPoint->addComponent<CargoCollider>();
        for (auto& cp : gm.checkPoints) cp->gameObject().setActive(false);
    } else {
        gm.cargoRun.setupRoute();
    }

    gm.crashLimit = ls.crashCount;
    // A limit of 0 or less means an untimed run, as does any mode but the career.
    gm.countTime = dc.gameMode == GameModes::CAREER && ls.timeLimit > 0;
    gm.crashCounter = 0;
    gm.rules.reset();
    gm.loseCause = LoseCause::None;
    gm.timer = static_cast<float>(ls.timeLimit);
    gm.above().showCrashes(0, gm.crashLimit);

    gm.car().canControl = true;

    if (gm.cargoRun.cargoEnabled()) {
        gm.topCollider->setActive(true);
        gm.startRoutine(gm.cargoRun.SpawnCargo());
    } else {
        gm.topCollider->setActive(false);
    }

    FuelRules& fuel = gm.fuel;
    currentPlayerCarInfo = PlayerData::current().GetCurrentCar();
    currentPlayerCarInfo->tankVolume = 100;
    PlayerData::setFuel(currentPlayerCarInfo->tankVolume);
    // A maximum of 0 in the car's data counts as not given, and 100 is used instead.
    PlayerData::MaxFuel =
        currentPlayerCarInfo->MAXTANKVOLUME != 0 ? currentPlayerCarInfo->MAXTANKVOLUME : 100.0f;
    gm.startRoutine(fuel.ConsumeFuel());
    // Each handler once: a second subscription would only repeat an idempotent call.
    PlayerData::FuelChanged.removeOwner(&gm);
    PlayerData::FuelChanged.add([&fuel] { fuel.FuelGUIChange(); }, &gm);
    PlayerData::FuelChanged.add([&fuel] { fuel.CheckForEmptyPetrolTank(); }, &gm);
    // The fuel was set before these handlers were added, so the gauge and the empty-tank check are
    // run once by hand.
    fuel.FuelGUIChange();
    fuel.CheckForEmptyPetrolTank();

    currentPlayerCarInfo->durability = 100;
    PlayerData::setDurability(100);
    PlayerData::MaxDurability =
        currentPlayerCarInfo->MAXDURABILITY != 0 ? currentPlayerCarInfo->MAXDURABILITY : 100.0f;
    PlayerData::DurabilityChanged.removeOwner(&gm);
    PlayerData::DurabilityChanged.add([&fuel] { fuel.DurabilityGUIChange(); }, &gm);
    PlayerData::DurabilityChanged.add([&fuel] { fuel.CheckIfCarBroken(); }, &gm);
    fuel.DurabilityGUIChange();

    playerController = gm.playerCarGO->getComponent<platform::VehicleController>();
    playerController->onImpact.removeOwner(&gm);
    playerController->onImpact.add([&fuel](const platform::VehicleImpact& i) { fuel.onCarImpact(i); }, &gm);

    platform::GameObject* dirt = gm.playerCarGO->findChild("DirtParticles");
    if (!dirt) throw platform::MissingObjectError("the player's car has no child 'DirtParticles'");
    for (int i = 0; i < dirt->transform().childCount() - 1; ++i)
        dirt->transform().child(i).gameObject().setActive(true);

    gm.inDirt = false;

    if (freeRide) {
        gm.target.reset();
        platform::Settings& settings = platform::Settings::shared();
        // The "fuel" key alone decides whether both values are restored. This has to follow the
        // full tank and durability set above, which would otherwise overwrite them.
        if (settings.has("fuel")) {
            PlayerData::setFuel(settings.getFloat("fuel"));
            PlayerData::setDurability(settings.getFloat("durability"));
        }
    }

    platform::VehicleController& vc = *playerController;
    // Checked last, so that restored values count: a truck stored with fuel below 0.02 or
    // durability below 0.08 does not get its engine started here.
    if (!vc.engineRunning && PlayerData::Durability() >= 0.08f && PlayerData::Fuel() >= 0.02f)
        vc.KillOrStartEngine();
}

// Picks the truck's pose, the stored one if it passes the checks and the freeride start if not,
// then hands over to SpawnCar for the setup both modes share.
void CarSpawn::SpawnCarFreeride() {
    gm.isFreeRide = true;
    gm.stopAllRoutines();
    gm.enableCrashes = false;
    gm.cargoRun.setCargoEnabled(false);
    gm.explosionGO->setActive(false);
    placeTrailer(*gm.trailer);
    gm.cargoRun.clearCargo();
    if (gm.topCollider->activeSelf()) gm.topCollider->setActive(false);

    // Indexes count from 0, so the points left out are the fifth and the seventh; the freeride
    // start at index 5 is included.
    for (size_t i = 0; i < gm.spawnPoints.size(); ++i)
        if (i != 4 && i != 6) gm.spawnPoints[i]->addComponent<FinishContainer>();

    if (!placeAtStoredFreeridePose()) {
        platform::Transform& sp = spawnPointAt(gm.spawnPoints, kFreerideStart).transform();
        gm.playerCarGO->transform().setPositionAndRotation(sp.position(), sp.rotation());
    }

    gm.playerCarGO->setActive(true);
    for (auto& cp : gm.checkPoints) cp->gameObject().setActive(false);

    gm.rules.reset();
    gm.car().canControl = true;
    gm.cargoRun.SpawnLogs();
    // Passing true keeps the pose chosen above; false would move the truck to the level's start
    // point and clear isFreeRide.
    SpawnCar(true);
}

// Returns true only once the truck has been moved. With no stored pose it returns false silently;
// a stored pose that fails a check is also logged. The truck is untouched in both cases.
bool CarSpawn::placeAtStoredFreeridePose() {
    const platform::Settings& settings = platform::Settings::shared();
    if (!settings.has(SettingsKeys::HasFreeRidePos)) return false;
    auto reject = [](const std::string& why) {
        platform::Log::warning("The stored freeride pose " + why +
                               "; the truck starts at the freeride start");
        return false;
    };
    const char* const keys[] = {SettingsKeys::PlayerPosX, SettingsKeys::PlayerPosY, SettingsKeys::PlayerPosZ,
                                SettingsKeys::PlayerRotX, SettingsKeys::PlayerRotY, SettingsKeys::PlayerRotZ};
    float v[6];
    for (int i = 0; i < 6; ++i) {
        if (!settings.has(keys[i])) return reject(std::string("lacks \"") + keys[i] + "\"");
        // The NaN default makes a value that cannot be read fail the next check, where a default
        // of 0 would pass as a real coordinate.
        v[i] = settings.getFloat(keys[i], std::numeric_limits<float>::quiet_NaN());
        if (!std::isfinite(v[i])) return reject(std::string("holds no number in \"") + keys[i] + "\"");
    }
    const glm::vec3 pos{v[0], v[1], v[2]};
    if (!gm.groundAt) {
        platform::Log::warning("GameMaster: no map configured to check the stored freeride pose against");
    } else if (const std::optional<float> ground = gm.groundAt(pos.x, pos.z); !ground) {
        return reject("is off the map");
    } else if (pos.y < *ground - kBelowGroundTolerance) {
        // With the ground at 10, a height below 9 is refused here and one above 110 by the next
        // test; 9 and 110 themselves pass.
        return reject("is under the ground");
    } else if (pos.y > *ground + kAboveGroundLimit) {
        return reject("is high above the map");
    }
    gm.playerCarGO->transform().setPositionAndRotation(pos, platform::angles::fromEuler({v[3], v[4], v[5]}));
    return true;
}

// Works from the stored defaults, not the controller's current values, so calling it again does
// not add the upgrades twice.
void CarSpawn::UpdateCarUpgrades() {
    const UpgradesData& up = *DataContainer::current().upgradesData;
    const float engineLevel = static_cast<float>(up.engine);
    const float brakesLevel = static_cast<float>(up.brakes);
    const float tiresLevel = static_cast<float>(up.tires);
    platform::VehicleController& vc = gm.car();
    // Each level adds a twentieth of the default: level 4 on a torque of 1000 gives 1200. The
    // brakes follow the same rule.
    vc.engineTorque = gm.defaultEngineTorque + gm.defaultEngineTorque * engineLevel / 20;
    vc.brake = gm.defaultBrakeTorque + gm.defaultBrakeTorque * brakesLevel / 20;
    // Grip runs from 0.9 at level 0, with 0.01 more per level, so level 10 gives 1.0.
    gm.grip = tiresLevel * 0.01f + 0.9f;
}

}  // namespace loghaul
