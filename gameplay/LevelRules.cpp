// Level rules while a level runs, and the two ends of a level.
#include "gameplay/LevelRules.h"

#include <algorithm>
#include <string>

#include "data/DataContainer.h"
#include "data/Wallet.h"
#include "gameplay/CargoCollider.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "platform/vehicle/VehicleCameraRig.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul {

void LevelRules::reset() {
    _crashTimeout = 0;
    carIsRolling = false;
}

void LevelRules::onPlayFrame(float dt, platform::VehicleController& vc) {
    _crashTimeout -= dt;
    gm.timer -= dt;
    _fallTimer -= dt;

    if (gm.countTime && gm.timer < 0) {
        loseBecause(LoseCause::TimeLimit);
        gm.engine().time().timeScale = 0;
    }

    platform::Transform& carT = gm.playerCarGO->transform();
    if (_fallTimer < 0) {
        oldPosY = carT.position().y;
        _fallTimer = fallTime;
    }
    _heightClock += dt;
    if (vc.groundedWheels() == 0) _airborneHeights.emplace_back(_heightClock, carT.position().y);
    while (!_airborneHeights.empty() && _airborneHeights.front().first < _heightClock - fallTime)
        _airborneHeights.pop_front();

    const float roll = carT.eulerAngles().z;
    if (roll > 60 && roll < 300 && !carIsRolling && DataContainer::current().gameMode == GameModes::CAREER) {
        carIsRolling = true;
        gm.startRoutine(ExplodeCar(LoseCause::Rollover));
    }
}

void LevelRules::AddCrash() {
    if (_crashTimeout > 0 || !gm.enableCrashes) return;
    _crashTimeout = gm.crashTimeout;
    gm.crashCounter += 1;
    gm.above().showCrashes(gm.crashCounter, gm.crashLimit);
    float highest = oldPosY;
    for (const auto& sample : _airborneHeights) highest = std::max(highest, sample.second);
    const float drop = highest - gm.playerCarGO->transform().position().y;
    const bool fell = drop >= gm.fallDelta, fast = gm.car().speed > gm.crashSpeedLimit;
    const bool fatal = gm.crashCounter >= gm.crashLimit || fell || fast;
    if (!fatal || gm.gameState != GameState::Play) return;
    platform::Log::info("GameMaster: a fatal crash: " + std::to_string(gm.crashCounter) + " of " +
                        std::to_string(gm.crashLimit) + ", a drop of " + std::to_string(drop) + " m, at " +
                        std::to_string(gm.car().speed) + " km/h");
    // A fall or a fast crash would have ended the run below the limit too: that is what the
    // player is told.
    gm.startRoutine(ExplodeCar(fell   ? LoseCause::Fall
                               : fast ? LoseCause::CrashAtSpeed
                                      : LoseCause::CrashLimit));
}

platform::Routine LevelRules::ExplodeCar(LoseCause cause) {
    gm.gameState = GameState::Pause;
    gm.explosionGO->setActive(true);
    co_await platform::wait::seconds(0.7);
    loseBecause(cause);
}

void LevelRules::loseBecause(LoseCause cause) {
    if (gm.gameState != GameState::Lose) {
        gm.loseCause = cause;
        platform::Log::info(std::string("GameMaster: the run is lost: ") + loseCauseName(cause));
    }
    gm.ChangeGameState(GameState::Lose);
}

void LevelRules::CargoLost() {
    if (gm.gameState == GameState::Play) gm.startRoutine(LostCargo());
}

platform::Routine LevelRules::LostCargo() {
    co_await platform::wait::seconds(0.7);
    loseBecause(LoseCause::CargoLost);
}

platform::Routine LevelRules::LogsWin() {
    if (CargoCollider* cc = gm.cargoSpawnPoint->getComponent<CargoCollider>()) gm.scene().destroy(*cc);
    co_await platform::wait::seconds(1);
    gm.ChangeGameState(GameState::Win);
}

void LevelRules::resetCameraView() {
    platform::Camera* cam = platform::Camera::main(gm.scene());
    auto* rig = cam ? cam->gameObject().getComponent<platform::VehicleCameraRig>() : nullptr;
    if (!rig) {
        platform::Log::warning("GameMaster: no camera rig on the main camera to reset to its default view");
        return;
    }
    rig->ResetToDefaultView();
}

void LevelRules::Lose() {
    resetCameraView();
    gm.playerCarGO->setActive(false);
    gm.above().playLevelFailed();
    gm.above().showLoseScreen();
    gm.above().clearRescueRecord();
    gm.engine().time().timeScale = 0;
}

void LevelRules::WinCareer() {
    gm.playerCarGO->setActive(false);
    DataContainer& dc = DataContainer::current();
    const int c = dc.currentLevel;
    dc.levelSettings.at(static_cast<size_t>(c))->state = LevelSettings::LevelState::Clear;
    if (c < static_cast<int>(dc.levelSettings.size()) - 1) {
        LevelSettings& next = *dc.levelSettings[static_cast<size_t>(c) + 1];
        if (next.state == LevelSettings::LevelState::Close) next.state = LevelSettings::LevelState::Open;
    }
    // The gold and a note of the won level go in one write, before the level progress: a kill
    // after it leaves a paid win that the next start marks won (DataContainer), one before it
    // leaves an unpaid, unwon level. Either way the level pays once.
    Wallet(dc).payWin(gm.ls->bonus, c);
    gm.above().showWinScreen(gm.ls->bonus);
    try {
        dc.saveContainer();
    } catch (const std::exception& e) {
        // The player is told (SaveProblems); the progress stays in memory for the next save.
        platform::Log::error(std::string("The won level is not saved yet: ") + e.what());
    }
    gm.above().playLevelComplete();
    gm.above().clearRescueRecord();
}

}  // namespace loghaul
