#pragma once

// The older level flow's two scenes, built in code: "menu" (a main panel and the level list) and
// "game" (the game screen with pause, win and lose screens). Buttons are named after what they do,
// so the runner and the tests press them by name. Only the stored settings are shared with the
// current game.

namespace platform {
class Engine;
class Settings;
}  // namespace platform

namespace loghaul {

class GameManager;
class MenuManager;

struct LegacyOptions {
    int levelMax = 10;      // levels there are
    int levelButtons = 10;  // buttons on the level list ("Level1", "Level2"...)
    // The store of the progress; the application's shared store when null.
    platform::Settings* settings = nullptr;
};

class LegacyScenes {
  public:
    // Registers "menu" and "game" on the engine (replacing any scenes of those names).
    static void registerScenes(platform::Engine& engine, LegacyOptions options = {});
    static void buildMenu(platform::Engine& engine, const LegacyOptions& options);
    static void buildGame(platform::Engine& engine, const LegacyOptions& options);
    // The controller of the scene now loaded, or null.
    static MenuManager* menu(platform::Engine& engine);
    static GameManager* game(platform::Engine& engine);
};

}  // namespace loghaul
