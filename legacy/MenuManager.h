#pragma once

// The older menu scene's controller: a main panel and a level list of numbered buttons that show
// 0 to 3 stars, locked past the next level to play. Reads the progress from the stored settings
// when the scene starts and writes it when a level is started.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "legacy/LegacySprites.h"
#include "platform/core/Object.h"

namespace platform {
class GameObject;
class RectTransform;
class Settings;
}  // namespace platform

namespace loghaul {

class MenuManager : public platform::Component {
  public:
    struct PlayerData {
        int LevelCurrent = 0;
        int LevelEnded = 0;
        int LevelMax = 0;  // configured
        int Score = 0;
    };

    platform::Ref<platform::RectTransform> MainMenu;
    platform::Ref<platform::RectTransform> LevelMenu;
    Sprite blocked;  // the face of a locked button
    // 0 to 3 stars, then (index 4) the locked mark.
    std::vector<Sprite> star;
    // The level buttons in level order; each has the children "Image" (stars) and "Text" (number).
    std::vector<platform::Ref<platform::GameObject>> lvlButton;
    platform::Ref<platform::GameObject> textLoading;
    PlayerData playerInfo;
    // The store the progress is kept in; the application's shared store when not set.
    platform::Settings* settings = nullptr;

    void LoadLevel(int levelID);
    void ShowPanel(platform::RectTransform& panel);
    void HidePanel(platform::RectTransform& panel);
    void LoadPlayerData();
    void SavePlayerData();
    void UpdateStars(int n);

    void onStart() override;

  private:
    platform::Settings& store() const;
    void showSprite(platform::GameObject& button, const char* child, const Sprite& sprite);
};

}  // namespace loghaul
