#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "gameplay/GameState.h"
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

    // The registered game controller and data container. Reaching a missing one throws
    // MissingObjectError, which the frame loop and the widget system log.
    static GameMaster& current();
    static DataContainer& data();
    template <class T>
    static T& required(T* p, const char* what) {
        if (!p) throw platform::MissingObjectError(std::string("no ") + what + " in the scene");
        return *p;
    }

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
    bool cargoEnabled() const { return enableCargo; }
    int loggedCount() const { return logsCount; }
    float spawnLogsTimer() const { return _spawnLogsTimer; }
    float crashTimeoutLeft() const { return _crashTimeout; }
    bool rolling() const { return carIsRolling; }
    platform::GameObject* cargoObject() const { return cargo.get(); }
    platform::GameObject* finishPoint() const { return finishTransform.get(); }
    platform::VehicleController* controller() const { return playerController.get(); }
    PlayerCar* currentCarInfo() const { return currentPlayerCarInfo.get(); }

    void onAwake() override;
    void onFrame() override;
    void onQuit() override;
    void onDestroy() override;

  private:
    static onGameMaster& onGameStateChange();

    // Level start and car spawn.
    void SpawnCar(bool isFreeRide);
    void SpawnCarFreeride();
    bool placeAtStoredFreeridePose();
    void UpdateCarUpgrades();
    void setupRoute();

    // Level ends.
    void WinCareer();
    void Lose();
    // Records the cause unless the run is already lost (the first request wins), then asks for Lose.
    void loseBecause(LoseCause cause);
    void resetCameraView();
    platform::Routine ExplodeCar(LoseCause cause);
    platform::Routine LostCargo();
    platform::Routine LogsWin();

    // Fuel and durability.
    platform::Routine ConsumeFuel();
    void FuelGUIChange();
    void CheckForEmptyPetrolTank();
    void DurabilityGUIChange();
    void CheckIfCarBroken();
    static bool canDriveOn();
    void loseWhenStranded();
    static LoseCause strandedCause();
    platform::Routine LoseAfterPopup();
    void onCarImpact(const platform::VehicleImpact& impact);
    void setInteractionButton(platform::GameObject& buttonGO, platform::GameObject* subTextGO,
                              platform::Button& button, platform::Text& label, bool setActive,
                              const std::string& text, Action action, bool interactible,
                              bool setActiveSubtext);
    platform::GameObject* GetClosestResetPoint() const;

    // Cargo.
    void SpawnLogs();
    platform::Routine SpawnCargo();
    platform::Routine DisableTopCollider();

    platform::VehicleController& car() const;
    void clearCargo();

    platform::Ref<platform::Button> interactionButton;
    platform::Ref<platform::Text> interactionButtonText;
    platform::Ref<platform::Button> interactionRepairButton;
    platform::Ref<platform::Text> interactionRepairButtonText;
    float _crashTimeout = 0;
    float fallTime = 0.2f;
    float _fallTimer = 0;
    float oldPosY = 0;
    // The car's heights in the last fallTime of play while no wheel was on the ground (play clock,
    // height). After a fall the suspension takes a few frames to bottom out before the body
    // touches, and a height sample taken in those frames alone would hide the fall.
    std::deque<std::pair<float, float>> _airborneHeights;
    float _heightClock = 0;
    bool carIsRolling = false;
    float defMaxSpeed = 0, defTorque = 0;
    bool enableCargo = false;
    platform::Ref<platform::GameObject> cargo;
    float _spawnLogsTimer = 0;
    int logsCount = 0;
    platform::Ref<platform::GameObject> finishTransform;
    platform::Ref<platform::VehicleController> playerController;
    std::shared_ptr<PlayerCar> currentPlayerCarInfo;
    platform::RoutineId strandedRoutine = 0;
    // The balance last written to "gold"; any other value is written at the next frame.
    int storedGold = 0;
    void mirrorGold();
};

}  // namespace loghaul
