// Car spawning and drivetrain settings.
#include "gameplay/GameMaster.h"

#include <cmath>
#include <limits>

#include "data/DataContainer.h"
#include "data/PlayerData.h"
#include "data/SettingsKeys.h"
#include "gameplay/CargoCollider.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/FinishContainer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/math/Angles.h"
#include "platform/storage/Settings.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul {

namespace {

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

void placeTrailer(platform::GameObject& trailer) {
    trailer.transform().setLocalPosition({0, 0, -6.09f});
    trailer.transform().setLocalRotation(glm::quat(1, 0, 0, 0));
}

}  // namespace

void GameMaster::clearCargo() {
    if (cargo) scene().destroy(*cargo);
    for (platform::Transform* child : cargoSpawnPoint->transform().children())
        scene().destroy(child->gameObject());
}

void GameMaster::SpawnCar(bool freeRide) {
    stopAllRoutines();
    engine().time().timeScale = 1;

    DataContainer& dc = GameMaster::data();
    ls = dc.levelSettings.at(static_cast<size_t>(dc.currentLevel));
    if (dc.gameMode == GameModes::CAREER) {
        enableCargo = ls->enableCargo;
        enableCrashes = ls->enableCrashes;
        loadLogs = ls->loadLogs;
    } else {
        enableCargo = enableCrashes = loadLogs = false;
    }

    placeTrailer(*trailer);
    clearCargo();
    platform::GameObject& start = spawnPointAt(spawnPoints, ls->startPointNum - 1);
    explosionGO->setActive(false);
    if (!freeRide) {
        isFreeRide = false;
        playerCarGO->transform().setPositionAndRotation(start.transform().position(),
                                                        start.transform().rotation());
    }
    playerCarGO->setActive(true);

    if (loadLogs) {
        SpawnLogs();
        cargoSpawnPoint->addComponent<CargoCollider>();
        for (auto& cp : checkPoints) cp->gameObject().setActive(false);
    } else {
        setupRoute();
    }

    crashLimit = ls->crashCount;
    countTime = dc.gameMode == GameModes::CAREER && ls->timeLimit > 0;
    crashCounter = 0;
    _crashTimeout = 0;
    loseCause = LoseCause::None;
    timer = static_cast<float>(ls->timeLimit);
    above().showCrashes(0, crashLimit);

    car().canControl = true;
    carIsRolling = false;

    if (enableCargo) {
        topCollider->setActive(true);
        startRoutine(SpawnCargo());
    } else {
        topCollider->setActive(false);
    }

    currentPlayerCarInfo = required(PlayerData::instance, "PlayerData").GetCurrentCar();
    currentPlayerCarInfo->tankVolume = 100;
    PlayerData::setFuel(currentPlayerCarInfo->tankVolume);
    PlayerData::MaxFuel =
        currentPlayerCarInfo->MAXTANKVOLUME != 0 ? currentPlayerCarInfo->MAXTANKVOLUME : 100.0f;
    startRoutine(ConsumeFuel());
    // Each handler once: a second subscription would only repeat an idempotent call.
    PlayerData::FuelChanged.removeOwner(this);
    PlayerData::FuelChanged.add([this] { FuelGUIChange(); }, this);
    PlayerData::FuelChanged.add([this] { CheckForEmptyPetrolTank(); }, this);
    FuelGUIChange();
    CheckForEmptyPetrolTank();

    currentPlayerCarInfo->durability = 100;
    PlayerData::setDurability(100);
    PlayerData::MaxDurability =
        currentPlayerCarInfo->MAXDURABILITY != 0 ? currentPlayerCarInfo->MAXDURABILITY : 100.0f;
    PlayerData::DurabilityChanged.removeOwner(this);
    PlayerData::DurabilityChanged.add([this] { DurabilityGUIChange(); }, this);
    PlayerData::DurabilityChanged.add([this] { CheckIfCarBroken(); }, this);
    DurabilityGUIChange();

    playerController = playerCarGO->getComponent<platform::VehicleController>();
    playerController->onImpact.removeOwner(this);
    playerController->onImpact.add([this](const platform::VehicleImpact& i) { onCarImpact(i); }, this);

    platform::GameObject* dirt = playerCarGO->findChild("DirtParticles");
    if (!dirt) throw platform::MissingObjectError("the player's car has no child 'DirtParticles'");
    for (int i = 0; i < dirt->transform().childCount() - 1; ++i)
        dirt->transform().child(i).gameObject().setActive(true);

    inDirt = false;

    if (freeRide) {
        target.reset();
        platform::Settings& settings = platform::Settings::shared();
        if (settings.has("fuel")) {
            PlayerData::setFuel(settings.getFloat("fuel"));
            PlayerData::setDurability(settings.getFloat("durability"));
        }
    }

    platform::VehicleController& vc = *playerController;
    if (!vc.engineRunning && PlayerData::Durability() >= 0.08f && PlayerData::Fuel() >= 0.02f)
        vc.KillOrStartEngine();
}

void GameMaster::setupRoute() {
    DataContainer& dc = GameMaster::data();
    finishTransform = &spawnPointAt(spawnPoints, ls->finishPointNum - 1);
    finishTransform->addComponent<FinishContainer>();
    (void)dc;
    for (auto& cpRef : checkPoints) {
        CheckPoint& cp = *cpRef;
        cp.gameObject().setActive(false);
        if (ls->checkPoints.size() > 1 && cp.ind == ls->checkPoints[0]) {
            target = &cp.gameObject();
            cp.gameObject().setActive(true);
        }
    }
}

void GameMaster::SpawnCarFreeride() {
    isFreeRide = true;
    stopAllRoutines();
    enableCrashes = false;
    enableCargo = false;
    explosionGO->setActive(false);
    placeTrailer(*trailer);
    clearCargo();
    if (topCollider->activeSelf()) topCollider->setActive(false);

    for (size_t i = 0; i < spawnPoints.size(); ++i)
        if (i != 4 && i != 6) spawnPoints[i]->addComponent<FinishContainer>();

    if (!placeAtStoredFreeridePose()) {
        platform::Transform& sp = spawnPointAt(spawnPoints, kFreerideStart).transform();
        playerCarGO->transform().setPositionAndRotation(sp.position(), sp.rotation());
    }

    playerCarGO->setActive(true);
    for (auto& cp : checkPoints) cp->gameObject().setActive(false);

    _crashTimeout = 0;
    car().canControl = true;
    carIsRolling = false;
    SpawnLogs();
    SpawnCar(true);
}

bool GameMaster::placeAtStoredFreeridePose() {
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
        v[i] = settings.getFloat(keys[i], std::numeric_limits<float>::quiet_NaN());
        if (!std::isfinite(v[i])) return reject(std::string("holds no number in \"") + keys[i] + "\"");
    }
    const glm::vec3 pos{v[0], v[1], v[2]};
    if (!groundAt) {
        platform::Log::warning("GameMaster: no map configured to check the stored freeride pose against");
    } else if (const std::optional<float> ground = groundAt(pos.x, pos.z); !ground) {
        return reject("is off the map");
    } else if (pos.y < *ground - kBelowGroundTolerance) {
        return reject("is under the ground");
    } else if (pos.y > *ground + kAboveGroundLimit) {
        return reject("is high above the map");
    }
    playerCarGO->transform().setPositionAndRotation(pos, platform::angles::fromEuler({v[3], v[4], v[5]}));
    return true;
}

void GameMaster::UpdateCarUpgrades() {
    const UpgradesData& up = *GameMaster::data().upgradesData;
    const float engineLevel = static_cast<float>(up.engine);
    const float brakesLevel = static_cast<float>(up.brakes);
    const float tiresLevel = static_cast<float>(up.tires);
    platform::VehicleController& vc = car();
    vc.engineTorque = defaultEngineTorque + defaultEngineTorque * engineLevel / 20;
    vc.brake = defaultBrakeTorque + defaultBrakeTorque * brakesLevel / 20;
    grip = tiresLevel * 0.01f + 0.9f;
}

void GameMaster::LowGear() {
    platform::VehicleController& vc = car();
    if (lowGear) {
        vc.engineTorque = defTorque;
        vc.maxspeed = defMaxSpeed;
        lowGear = false;
    } else {
        defMaxSpeed = vc.maxspeed;
        defTorque = vc.engineTorque;
        if (!vc.reverseGear) vc.currentGear = 0;
        vc.engineTorque = lgTorque;
        vc.maxspeed = lgMaxSpeed;
        lowGear = true;
    }
}

void GameMaster::DiffLock() {
    platform::VehicleController& vc = car();
    if (diffLock) {
        vc.automaticGear = true;
        vc.diffLock = false;
        diffLock = false;
    } else {
        vc.automaticGear = false;
        vc.diffLock = true;
        diffLock = true;
    }
}

}  // namespace loghaul
