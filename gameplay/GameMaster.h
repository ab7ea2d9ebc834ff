#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "gameplay/CarSpawn.h"
#include "gameplay/CargoRun.h"
#include "gameplay/FuelRules.h"
#include "gameplay/GameSeam.h"
#include "gameplay/GameState.h"
#include "gameplay/LevelRules.h"
#include "gameplay/LoseCause.h"

namespace platform {
struct VehicleImpact;
class AudioSource;
class Button;
class Slider;
class Text;
class VehicleController;
class FogMap;
}  // namespace platform

namespace loghaul {

class CheckPoint;
class DataContainer;
class LevelSettings;
class PlayerCar;
class PopupInfo;
class WinchLogic;

// The game controller: owns the game state and its broadcast, starts a level run, places the car,
// and applies the level, fuel, cargo and route rules while a level runs.
class GameMaster : public platform::Component {
  public:
    using GameState = loghaul::GameState;
    using Action = std::function<void()>;

    static GameMaster* instance;

    // The registered game controller. Reaching a missing one throws MissingObjectError, which the
    // frame loop and the widget system log.
    static GameMaster& current() { return platform::requiredInstance(instance, "GameMaster in the scene"); }

    // Configuration (defaults are those of a fresh component).
    float defaultEngineTorque = 3000;
    float defaultBrakeTorque = 5000;
    float fallDelta = 0.15f;
    float crashSpeedLimit = 50;
    float crashTimeout = 1;
    std::vector<platform::Ref<platform::GameObject>> spawnPoints;
    std::vector<platform::Ref<CheckPoint>> checkPoints;
    platform::Ref<platform::GameObject> playerCarGO;
    platform::Ref<platform::GameObject> explosionGO;
    platform::Ref<platform::GameObject> cargoSpawnPoint;
    std::vector<platform::Ref<platform::GameObject>> freerideCargoSpawnPoints;
    float freerideSpawnLogsTimeout = 300;
    platform::Ref<platform::GameObject> topCollider;
    platform::Prefab logsTemplate, logFreerideTemplate, barrelsTemplate;
    platform::Ref<platform::GameObject> trailer;
    platform::Ref<platform::GameObject> GearBoxButton;
    platform::Ref<platform::FogMap> fogMap;
    platform::Ref<platform::AudioSource> treeBreak;
    platform::Ref<PopupInfo> popupInfo;
    platform::Ref<platform::GameObject> interactionButtonGO, interactionSubTextGO;
    platform::Ref<platform::GameObject> interactionRepairButtonGO, interactionRepairSubTextGO;
    // The map's ground height at (x, z), none off the map: a stored freeride pose must lie on it.
    std::function<std::optional<float>(float x, float z)> groundAt;
    // The HUD, rescue, sound, crane and winch this controller tells of its level start, rules and
    // ends; given by the game's scene build.
    std::shared_ptr<GameSeam> seam;

    // Raised as StartGame begins, before it touches the run (a replay takes its start state here).
    platform::Event<> levelStarting;

    // Run state.
    GameState gameState = GameState::Pause;
    bool countTime = false;
    float timer = 0;
    int crashCounter = 0;
    int crashLimit = 0;
    platform::Ref<platform::GameObject> target;
    platform::Ref<platform::Slider> fuelSlider, breakingSlider;
    bool diffLock = false, lowGear = false;
    float lgMaxSpeed = 15;
    float lgTorque = 5000;
    float grip = 1;
    bool inDirt = false;
    bool rain = false;
    platform::Ref<platform::AudioSource> MudAudioSource;
    platform::Ref<WinchLogic> winch;
    bool enableCrashes = false, loadLogs = false;
    std::shared_ptr<LevelSettings> ls;
    bool isFreeRide = false;
    // Why the run was lost; set where the rules ask for Lose, cleared by every car spawn.
    LoseCause loseCause = LoseCause::None;

    // The state and its broadcast (listeners run in subscription order).
    void ChangeGameState(GameState state);
    static platform::Subscription addOnGameStateChange(std::function<void(GameState)> listener,
                                                       const void* owner = nullptr);
    static void removeOnGameStateChange(platform::Subscription id);
    static void removeOnGameStateChangeOwner(const void* owner);

    void StartGame();
    void DeleteSave();
    // Keeps the first controller as instance; a later one destroys its own object at once.
    void singleton();

    // Drivetrain toggles of the HUD.
    void LowGear();
    void DiffLock();

    // Level rules.
    void AddCrash();
    void CargoLost();

    // Fuel, durability, services and gold.
    void GetDamage();
    void SetFuelInteractionButton(bool setActive, const std::string& text, Action action, bool interactible,
                                  bool setActiveSubtext);
    void SetRepairInteractionButton(bool setActive, const std::string& text, Action action, bool interactible,
                                    bool setActiveSubtext);
    void AddGold();
    void AdsShown();
    void SavePlayer();
    void SavePlayerMoney();
    void RescueButton();

    // Cargo and route.
    void AddLog();
    void RemoveLog();
    void NextCheckPoint(CheckPoint& oldCP);

    // Read access to the run's private state (HUD, services, tests).
    bool cargoEnabled() const { return cargoRun.cargoEnabled(); }
    int loggedCount() const { return cargoRun.loggedCount(); }
    float spawnLogsTimer() const { return cargoRun.spawnLogsTimer(); }
    float crashTimeoutLeft() const { return rules.crashTimeoutLeft(); }
    bool rolling() const { return rules.rolling(); }
    platform::GameObject* cargoObject() const { return cargoRun.cargoObject(); }
    platform::GameObject* finishPoint() const { return cargoRun.finishPoint(); }
    platform::VehicleController* controller() const { return spawn.controller(); }
    PlayerCar* currentCarInfo() const { return spawn.currentCarInfo(); }

    void onAwake() override;
    void onFrame() override;
    void onQuit() override;
    void onDestroy() override;

  private:
    // The parts of a run, each with its own state; they work on this controller's configuration.
    friend class CarSpawn;
    friend class CargoRun;
    friend class FuelRules;
    friend class LevelRules;

    static onGameMaster& onGameStateChange();

    void setInteractionButton(platform::GameObject& buttonGO, platform::GameObject* subTextGO,
                              platform::Button& button, platform::Text& label, bool setActive,
                              const std::string& text, Action action, bool interactible,
                              bool setActiveSubtext);
    platform::GameObject* GetClosestResetPoint() const;

    platform::VehicleController& car() const;
    GameSeam& above() const;

    CarSpawn spawn{*this};
    CargoRun cargoRun{*this};
    FuelRules fuel{*this};
    LevelRules rules{*this};

    platform::Ref<platform::Button> interactionButton;
    platform::Ref<platform::Text> interactionButtonText;
    platform::Ref<platform::Button> interactionRepairButton;
    platform::Ref<platform::Text> interactionRepairButtonText;
    float defMaxSpeed = 0, defTorque = 0;
};

}  // namespace loghaul
