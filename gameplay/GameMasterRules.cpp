// Level rules while a level runs, and the two ends of a level.
#include "gameplay/GameMaster.h"

#include <algorithm>

#include "data/DataContainer.h"
#include "data/SettingsKeys.h"
#include "gameplay/CargoCollider.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "platform/storage/Settings.h"
#include "platform/vehicle/VehicleCameraRig.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul {

void GameMaster::onFrame() {
    mirrorGold();
    if (gameState != GameState::Play) return;
    const float dt = engine().time().deltaTime;
    platform::VehicleController& vc = car();

    GearBoxButton->setActive(vc.speed < 0.4f);

    _spawnLogsTimer -= dt;
    if (_spawnLogsTimer < 0 && GameMaster::data().gameMode == GameModes::FREERIDE) SpawnLogs();

    _crashTimeout -= dt;
    timer -= dt;
    _fallTimer -= dt;

    if (countTime && timer < 0) {
        loseBecause(LoseCause::TimeLimit);
        engine().time().timeScale = 0;
    }

    platform::Transform& carT = playerCarGO->transform();
    if (_fallTimer < 0) {
        oldPosY = carT.position().y;
        _fallTimer = fallTime;
    }
    _heightClock += dt;
    if (vc.groundedWheels() == 0) _airborneHeights.emplace_back(_heightClock, carT.position().y);
    while (!_airborneHeights.empty() && _airborneHeights.front().first < _heightClock - fallTime)
        _airborneHeights.pop_front();

    const float roll = carT.eulerAngles().z;
    if (roll > 60 && roll < 300 && !carIsRolling && GameMaster::data().gameMode == GameModes::CAREER) {
        carIsRolling = true;
        startRoutine(ExplodeCar(LoseCause::Rollover));
    }
}

void GameMaster::AddCrash() {
    if (_crashTimeout > 0 || !enableCrashes) return;
    _crashTimeout = crashTimeout;
    crashCounter += 1;
    above().showCrashes(crashCounter, crashLimit);
    float highest = oldPosY;
    for (const auto& sample : _airborneHeights) highest = std::max(highest, sample.second);
    const float drop = highest - playerCarGO->transform().position().y;
    const bool fell = drop >= fallDelta, fast = car().speed > crashSpeedLimit;
    const bool fatal = crashCounter >= crashLimit || fell || fast;
    if (!fatal || gameState != GameState::Play) return;
    platform::Log::info("GameMaster: a fatal crash: " + std::to_string(crashCounter) + " of " +
                        std::to_string(crashLimit) + ", a drop of " + std::to_string(drop) + " m, at " +
                        std::to_string(car().speed) + " km/h");
    // A fall or a fast crash would have ended the run below the limit too: that is what the
    // player is told.
    startRoutine(ExplodeCar(fell ? LoseCause::Fall : fast ? LoseCause::CrashAtSpeed : LoseCause::CrashLimit));
}

platform::Routine GameMaster::ExplodeCar(LoseCause cause) {
    gameState = GameState::Pause;
    explosionGO->setActive(true);
    co_await platform::wait::seconds(0.7);
    loseBecause(cause);
}

void GameMaster::loseBecause(LoseCause cause) {
    if (gameState != GameState::Lose) {
        loseCause = cause;
        platform::Log::info(std::string("GameMaster: the run is lost: ") + loseCauseName(cause));
    }
    ChangeGameState(GameState::Lose);
}

void GameMaster::CargoLost() {
    if (gameState == GameState::Play) startRoutine(LostCargo());
}

platform::Routine GameMaster::LostCargo() {
    co_await platform::wait::seconds(0.7);
    loseBecause(LoseCause::CargoLost);
}

platform::Routine GameMaster::LogsWin() {
    if (CargoCollider* cc = cargoSpawnPoint->getComponent<CargoCollider>()) scene().destroy(*cc);
    co_await platform::wait::seconds(1);
    ChangeGameState(GameState::Win);
}

void GameMaster::resetCameraView() {
    platform::Camera* cam = platform::Camera::main(scene());
    auto* rig = cam ? cam->gameObject().getComponent<platform::VehicleCameraRig>() : nullptr;
    if (!rig) {
        platform::Log::warning("GameMaster: no camera rig on the main camera to reset to its default view");
        return;
    }
    rig->ResetToDefaultView();
}

void GameMaster::Lose() {
    resetCameraView();
    playerCarGO->setActive(false);
    above().playLevelFailed();
    above().showLoseScreen();
    above().clearRescueRecord();
    engine().time().timeScale = 0;
}

void GameMaster::WinCareer() {
    playerCarGO->setActive(false);
    DataContainer& dc = GameMaster::data();
    const int c = dc.currentLevel;
    dc.levelSettings.at(static_cast<size_t>(c))->state = LevelSettings::LevelState::Clear;
    if (c < static_cast<int>(dc.levelSettings.size()) - 1) {
        LevelSettings& next = *dc.levelSettings[static_cast<size_t>(c) + 1];
        if (next.state == LevelSettings::LevelState::Close) next.state = LevelSettings::LevelState::Open;
    }
    dc.userCash += ls->bonus;
    // The gold and a note of the won level go in one write, before the level progress: a kill
    // after it leaves a paid win that the next start marks won (DataContainer), one before it
    // leaves an unpaid, unwon level. Either way the level pays once.
    platform::Settings& settings = platform::Settings::shared();
    settings.batch([&] {
        SavePlayerMoney();
        settings.setInt(SettingsKeys::WinNotSaved, c);
    });
    above().showWinScreen(ls->bonus);
    try {
        dc.saveContainer();
    } catch (const std::exception& e) {
        // The player is told (SaveProblems); the progress stays in memory for the next save.
        platform::Log::error(std::string("The won level is not saved yet: ") + e.what());
    }
    above().playLevelComplete();
    above().clearRescueRecord();
}

}  // namespace loghaul
