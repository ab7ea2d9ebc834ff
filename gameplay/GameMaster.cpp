/*
 * Keeps the game state, tells listeners of its changes and sets up each run, leaving the rules
 * themselves to the parts it owns. onAwake registers the controller and its callbacks, and
 * onDestroy takes them back. StartGame clears what the last run left, places the car with time
 * stopped, then lets time and physics go on.
 */
#include "gameplay/GameMaster.h"

#include "data/DataContainer.h"
#include "data/Wallet.h"
#include "data/PlayerData.h"
#include "gameplay/FinishContainer.h"
#include "gameplay/Log.h"
#include "gameplay/LogDestroy.h"
#include "outreach/QVAdsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "data/FogMap.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul {

GameMaster* GameMaster::instance = nullptr;

const char* toString(GameState state) {
    // Without a default case the compiler can warn about a state that has no name here; a value
    // outside the enum ends at the "?" below.
    switch (state) {
        case GameState::StartMenu:
            return "StartMenu";
        case GameState::GameTutorial:
            return "GameTutorial";
        case GameState::LevelsMenu:
            return "LevelsMenu";
        case GameState::Play:
            return "Play";
        case GameState::Pause:
            return "Pause";
        case GameState::Win:
            return "Win";
        case GameState::Lose:
            return "Lose";
        case GameState::LevelTutorial:
            return "LevelTutorial";
        case GameState::ShowAd:
            return "ShowAd";
        case GameState::StartLevel:
            return "StartLevel";
        case GameState::ShowAdStart:
            return "ShowAdStart";
    }
    return "?";
}

onGameMaster& GameMaster::onGameStateChange() {
    // Built on first use and shared by all controllers. Subscriptions therefore outlive a scene,
    // and listeners must remove themselves by id or owner before they die.
    static onGameMaster event;
    return event;
}

platform::Subscription GameMaster::addOnGameStateChange(std::function<void(GameState)> listener,
                                                        const void* owner) {
    return onGameStateChange().add(std::move(listener), owner);
}

void GameMaster::removeOnGameStateChange(platform::Subscription id) {
    onGameStateChange().remove(id);
}

void GameMaster::removeOnGameStateChangeOwner(const void* owner) {
    onGameStateChange().removeOwner(owner);
}

void GameMaster::onAwake() {
    // Subscribed with this as owner, the key by which onDestroy removes it again.
    QVAdsManager::IncentivizedComplited.add([this] { AdsShown(); }, this);
    instance = this;
    // The lambda holds this, so it must not outlive the controller; onDestroy clears it.
    PlayerData::drivenCar = [this] { return playerCarGO.get(); };
    // A controller made without its scene wiring still takes the balance and broadcasts states.
    if (fogMap)
        fogMap->Init();
    else
        platform::Log::error("GameMaster on '" + gameObject().name + "': no fog map configured");
    if (DataContainer::instance)
        Wallet(*DataContainer::instance).takeStored();
    else
        platform::Log::error("GameMaster: no DataContainer registered; the gold balance is not loaded");
}

void GameMaster::onDestroy() {
    // The ad event outlives the scene; a destroyed controller must not be paid into.
    QVAdsManager::IncentivizedComplited.removeOwner(this);
    PlayerData::FuelChanged.removeOwner(this);
    PlayerData::DurabilityChanged.removeOwner(this);
    // The controller is null until a car has been spawned.
    if (platform::VehicleController* vc = spawn.controller()) vc->onImpact.removeOwner(this);
    // A newer controller may have registered since; its instance and drivenCar must survive the
    // end of this one.
    if (instance == this) {
        instance = nullptr;
        PlayerData::drivenCar = nullptr;
    }
}

void GameMaster::onQuit() {
    if (isFreeRide) SavePlayer();
}

void GameMaster::singleton() {
    // Destroyed at the end of the frame: the caller may still be running on it.
    if (instance && instance != this)
        scene().destroy(gameObject());
    else
        instance = this;
}

void GameMaster::ChangeGameState(GameState state) {
    // Asking for the current state does nothing, so a second Win in a row neither repeats the win
    // rules nor reaches the listeners.
    if (state == gameState) return;
    // Set before the rules run, so they already see the new state. They run even when nobody
    // listens.
    gameState = state;
    if (state == GameState::Lose) {
        rules.Lose();
    } else if (state == GameState::Win) {
        rules.resetCameraView();
        rules.WinCareer();
    }
    if (onGameStateChange().empty()) {
        platform::Log::warning("No listeners found for event 'onGameStateChange'");
        return;
    }
    onGameStateChange().raise(state);
}

void GameMaster::StartGame() {
    levelStarting.raise();
    platform::Scene& s = scene();
    // Leftovers are found by component and by tag, since a load need not carry all three marks.
    for (Log* log : s.findComponents<Log>()) s.destroy(log->gameObject());
    for (LogDestroy* log : s.findComponents<LogDestroy>()) s.destroy(log->gameObject());
    for (platform::GameObject* o : s.findAllWithTag("Cargo")) s.destroy(*o);
    cargoRun.resetLogs();
    above().clearRescueRecord();
    // Game time stands still while the run is rebuilt and starts again once the car is placed.
    engine().time().timeScale = 0;
    // Listeners hear Play before the car is placed. A restart from Play itself is no change and
    // tells them nothing.
    ChangeGameState(GameState::Play);

    // Every one of them: freeride leaves two on the point that is also the level's finish.
    for (auto& sp : spawnPoints) {
        for (FinishContainer* fc : sp->getComponents<FinishContainer>()) {
            if (fc->arrow) {
                // The next FinishContainer takes the marker's position at its start as the resting
                // point. Left in mid-bob, say 0.2 too high, the marker would climb from run to
                // run.
                fc->arrow->transform().setPosition(fc->defPos);
                fc->arrow->setActive(false);
            }
            s.destroy(*fc);
        }
    }

    playerCarGO->setActive(false);
    auto* vc = playerCarGO->getComponent<platform::VehicleController>();
    if (!vc) throw platform::MissingObjectError("the player's car has no VehicleController");
    // Gear and steering of the last run would otherwise carry over into the new one.
    vc->currentGear = 0;
    vc->changingGear = false;
    vc->steerInput = 0;

    // Any mode other than CAREER starts as freeride.
    if (DataContainer::current().gameMode != GameModes::CAREER)
        spawn.SpawnCarFreeride();
    else
        spawn.SpawnCar(false);
    spawn.UpdateCarUpgrades();

    above().restCrane(*playerCarGO, cargoRun.cargoEnabled());
    above().resetGearSelector();
    engine().time().timeScale = 1;

    auto body = [](platform::GameObject& o) -> platform::Rigidbody& {
        auto* rb = o.getComponent<platform::Rigidbody>();
        if (!rb) throw platform::MissingObjectError("'" + o.name + "' has no Rigidbody");
        return *rb;
    };
    // Forces do not move a kinematic body, so car and trailer are released last, from their final
    // poses.
    body(*playerCarGO).setKinematic(false);
    body(*trailer).setKinematic(false);
    above().enableWinch(*winch);

    auto resolve = [](platform::GameObject& go, platform::Ref<platform::Button>& button,
                      platform::Ref<platform::Text>& text) {
        button = go.getComponent<platform::Button>();
        // The label must sit on the button's first child; reordering the children breaks this
        // lookup.
        text = go.transform().child(0).gameObject().getComponent<platform::Text>();
        if (!button || !text)
            throw platform::MissingObjectError("service button '" + go.name + "' lacks its button or label");
    };
    resolve(*interactionButtonGO, interactionButton, interactionButtonText);
    resolve(*interactionRepairButtonGO, interactionRepairButton, interactionRepairButtonText);
}

void GameMaster::DeleteSave() {
    // Wipes the whole shared settings store, not just the progress of a run.
    platform::Settings::shared().deleteAll();
}

GameSeam& GameMaster::above() const {
    return platform::requiredInstance(seam.get(), "game seam in the scene");
}

platform::VehicleController& GameMaster::car() const {
    // Looked up on the car object at each call and throws when missing, whereas controller()
    // returns the reference kept by spawn, which may be null.
    auto* vc = playerCarGO->getComponent<platform::VehicleController>();
    if (!vc) throw platform::MissingObjectError("the player's car has no VehicleController");
    return *vc;
}

}  // namespace loghaul
