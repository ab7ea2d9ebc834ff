#pragma once

// The player profile: the car roster, the driven car's live fuel and durability, the profile gold
// counter, tutorial flags, progress counters and the explored fog-of-war map. One component for
// the whole run (it survives scene loads); most of its state is static so any component reaches
// it. The roster, counters and fog live in the profile file "/playerDatav0_2.dat" under the
// persistent data folder; the gold counter in the stored setting "GoldCurrent".

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "data/CarType.h"
#include "data/PlayerCar.h"
#include "data/QuaternionSerializer.h"
#include "data/Vector3Serializer.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace platform {
class GameObject;
}

namespace loghaul {

class PlayerData : public platform::Component {
  public:
    using Bytes = std::vector<std::uint8_t>;

    static PlayerData* instance;
    static PlayerData& current() { return platform::requiredInstance(instance, "PlayerData in the scene"); }

    static int playerLevel;
    static int missionLevel;
    static int highestLevel;
    static int steeringType;
    static int tutorialCompleted;
    static int tutorialCompletedTimber;
    static int tutorialCompletedTow;
    static int menuSteeringChoose;
    static int currentCar;
    // The explored-map bytes, shared with the fog map (255 fully fogged).
    static std::shared_ptr<Bytes> fogOfWar;
    static float MaxFuel;
    static float MaxDurability;

    // Called after every change of Gold, and when a tutorial flag goes from 0 to 1.
    static std::function<void()> GoldChanged;
    static std::function<void()> TutorialComplitedEvent;
    // Raised after every change of Fuel and of Durability.
    static platform::Event<> FuelChanged;
    static platform::Event<> DurabilityChanged;

    // Upgrade prices by level (1..11).
    static const std::map<int, int> EngineUpgrade;
    static const std::map<int, int> BreaksUpgrade;
    static const std::map<int, int> SteerUpgrade;

    // The driven car's scene object, supplied by the game controller while it exists (its pose is
    // captured and restored in the "game" scene); null or unset when there is none.
    static std::function<platform::GameObject*()> drivenCar;

    // Unclamped: a negative value or one above the maximum is stored as it is.
    static float Fuel() { return fuel; }
    static void setFuel(float value);
    static float Durability() { return durability; }
    static void setDurability(float value);
    static int Gold() { return gold; }
    static void setGold(int value);

    // The roster; the driven car is its first entry.
    std::vector<std::shared_ptr<PlayerCar>> playerCars;
    // The last captured poses of the driven car, one entry per roster vehicle; none until a save
    // in the "game" scene captures them.
    std::optional<std::vector<Vector3Serializer>> carPositions;
    std::optional<std::vector<QuaternionSerializer>> carRotations;

    static constexpr const char* kSavePath = "/playerDatav0_2.dat";
    static constexpr const char* kGameScene = "game";
    static constexpr const char* kMenuScene = "menu";

    void LoadData();
    void LoadDefault();
    void Initialize();
    void TutorialCompleted();
    void TutorialCompletedTimber();
    void TutorialCompletedTow();
    void SetSteeringType(int type);
    void ClearData();
    std::shared_ptr<PlayerCar> GetCarOfType(CarType type) const;
    std::shared_ptr<PlayerCar> GetCurrentCar() const;
    // Writes "GoldCurrent" and the profile file; SerializationError when the file write fails
    // (the previous file stays whole).
    void SaveData();
    void LoadBinaryFile();
    void SaveToBinaryFile();

    // The persistent data folder followed by kSavePath.
    static std::string profilePath();
    // Every static member back at its value before the first profile is created.
    static void resetStatics();

    void onAwake() override;
    void onQuit() override;
    void onDestroy() override;

  private:
    static float fuel;
    static float durability;
    static int gold;

    std::string sceneName() const;
    void recoverFromUnreadableFile(const std::string& reason);

    // Why this run does not write the profile file (empty: it does): it could not be read.
    static std::string heldReason_;
};

}  // namespace loghaul
