#pragma once

// The game's screens on a small scene: flat ground, the game's truck with its crane and trailer,
// seven spawn points and twenty checkpoints, both cameras, every controller the screens reach, and
// the screens themselves as the game builds them. The real engine, headless, at a 50 Hz step; the
// screens are driven by pressing their buttons by name.

#include <filesystem>
#include <string>
#include <vector>

#include "content/screens/Screens.h"
#include "data/DataContainer.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"

namespace platform {
class Camera;
class UiSystem;
class VehicleController;
}  // namespace platform

namespace loghaul::test {

constexpr float kUiStep = 0.02f;

struct UiLevel {
    int timeLimit = 0;
    bool enableCrashes = false;
    int crashCount = 0;
    int bonus = 100;
    LevelSettings::LevelState state = LevelSettings::LevelState::Open;
    std::string tutorial = "Drive to the finish";
};

class UiScene {
  public:
    // With `adNetwork`, the local ad network serves the ad manager (loads take 2 s).
    explicit UiScene(std::vector<UiLevel> levels, std::filesystem::path dataFolder = {},
                     bool adNetwork = false);
    ~UiScene();
    UiScene(const UiScene&) = delete;
    UiScene& operator=(const UiScene&) = delete;

    platform::Engine engine;
    platform::UiSystem* ui = nullptr;
    content::Screens* screens = nullptr;
    GameMaster* gm = nullptr;
    platform::VehicleController* car = nullptr;
    platform::Camera* menuCamera = nullptr;
    platform::Camera* gameCamera = nullptr;
    std::vector<GameState> broadcasts;
    std::vector<std::string> openedAddresses;

    DataContainer& data() { return *DataContainer::instance; }
    const std::filesystem::path& dataFolder() const { return folder_; }

    // An object by name, or by a path "Root/Child/..." from an object of that name.
    platform::GameObject* object(const std::string& path);
    void run(float seconds);
    void frames(int n);
    // Presses the first active object of that name; fails the test when it cannot.
    void press(const std::string& name);
    // Active, interactable and a button (names as object() takes them).
    bool canPress(const std::string& name);
    bool active(const std::string& name);
    // The object's own flag, whatever its parents.
    bool shownSelf(const std::string& name);
    // Which of the switched screens are shown, by name.
    std::vector<std::string> shownScreens();
    std::string text(const std::string& labelName);

  private:
    void build(std::vector<UiLevel> levels, bool adNetwork);
    std::filesystem::path folder_;
    bool ownFolder_ = false;
};

}  // namespace loghaul::test
