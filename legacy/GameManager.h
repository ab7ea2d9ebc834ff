#pragma once

// The older play scene's controller: a game, pause, win and lose screen, a state set by name,
// and the level progress kept in the stored settings ("LevelCurrent", "LevelEnded", "Score", the
// stars of each level under "lvl" and its number). It reads the progress when the scene starts and
// writes it when it hands over to another scene.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "legacy/LegacySprites.h"
#include "platform/core/Object.h"

namespace platform {
class GameObject;
class Settings;
}  // namespace platform

namespace loghaul {

class GameManager : public platform::Component {
  public:
    enum class GameState : std::int32_t { Play = 0, Pause = 1, Win = 2, Lose = 3 };

    struct PlayerData {
        int LevelCurrent = 0;  // the level being played (1-based)
        int LevelEnded = 0;    // the highest level won
        int LevelMax = 0;      // how many levels there are (configured)
        int Score = 0;
        int Star = 0;  // the stars of this run
    };

    platform::Ref<platform::GameObject> screenGame, screenPause, screenWin, screenLose;
    GameState gameState = GameState::Play;
    PlayerData playerInfo;
    // Pictures by star count, 0 to 3.
    std::vector<Sprite> star;
    // The store the progress is kept in; the application's shared store when not set.
    platform::Settings* settings = nullptr;

    void ChangeState(const std::string& state);
    void LevelRestart();
    void LoadMenu();
    void LoadMenulLevel();
    void Win();
    void Lose();
    void LoadPlayerData();
    void SavePlayerData();
    void SetLevelStar(int stars);
    int GetLevelStar();

    void onStart() override;

  private:
    platform::Settings& store() const;
    std::string starKey() const;
    void leaveFor(const std::string& scene, int paramLevel);
};

}  // namespace loghaul
