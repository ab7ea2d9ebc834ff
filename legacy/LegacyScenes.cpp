/*
 * Builds the older menu and game scenes entirely in code. registerScenes hands the engine one
 * builder per scene name; each builder makes a camera and a canvas, puts the scene's manager on
 * the canvas root, then creates the panels and connects their buttons to that manager. The click
 * handlers hold a Ref to the manager, and the manager in turn receives the panels it shows and
 * hides. Moving between the scenes goes through the managers, which load them by the same names.
 */
#include "legacy/LegacyScenes.h"

#include <functional>
#include <string>

#include "legacy/GameManager.h"
#include "legacy/LegacyKeys.h"
#include "legacy/LegacySprites.h"
#include "legacy/MenuManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace loghaul {

using platform::GameObject;
using platform::Scene;

namespace {

const glm::vec4 kBackdrop{0.10f, 0.16f, 0.12f, 1};
// Slightly transparent, so a trace of what lies behind the panel shows through.
const glm::vec4 kPanel{0.09f, 0.10f, 0.11f, 0.92f};
const glm::vec4 kButton{0.24f, 0.27f, 0.30f, 0.96f};
const glm::vec4 kAccent{0.95f, 0.56f, 0.12f, 1};
const glm::vec4 kPaper{0.97f, 0.96f, 0.93f, 1};

platform::Text& label(Scene& scene, GameObject& parent, const std::string& name, const std::string& text,
                      float size, glm::vec2 anchor, glm::vec2 pos, glm::vec2 box) {
    GameObject& o = scene.create(name, &parent.transform());
    auto& t = o.addComponent<platform::Text>();
    t.text = text;
    t.fontSize = size;
    t.colour = kPaper;
    t.horizontal = platform::TextHAlign::Centre;
    t.vertical = platform::TextVAlign::Middle;
    // Longer text is made smaller to fit the box instead of running over its edge.
    t.shrinkToFit = true;
    // Labels also serve as button captions; ignoring pointer hits lets a click on the text reach
    // the button underneath.
    t.raycastTarget = false;
    t.rectTransform().place(anchor, pos, box);
    return t;
}

// A coloured image stretched over its whole parent. It serves as a backdrop and also as the
// container for a screen's controls.
GameObject& panel(Scene& scene, GameObject& parent, const std::string& name, glm::vec4 colour) {
    GameObject& o = scene.create(name, &parent.transform());
    auto& image = o.addComponent<platform::Image>();
    image.colour = colour;
    image.rectTransform().stretch();
    return o;
}

platform::Button& button(Scene& scene, GameObject& parent, const std::string& name, const std::string& text,
                         glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, std::function<void()> onClick,
                         glm::vec4 colour = kButton) {
    GameObject& o = scene.create(name, &parent.transform());
    auto& image = o.addComponent<platform::Image>();
    image.colour = colour;
    image.cornerRadius = 12;
    image.rectTransform().place(anchor, pos, size);
    // The caption box is 12 narrower and 8 lower than the button, so a 320 by 90 button gives its
    // text 308 by 82.
    label(scene, o, "Caption", text, 28, {0.5f, 0.5f}, {0, 0}, size - glm::vec2(12, 8));
    auto& b = o.addComponent<platform::Button>();
    b.targetGraphic = &image;
    // An empty handler is not added, so such a button simply has no listener.
    if (onClick) b.onClick.add(std::move(onClick));
    return b;
}

GameObject& screenRoot(Scene& scene, const std::string& name) {
    // The screens cover the window; the camera only clears it.
    GameObject& eye = scene.create("MainCamera");
    eye.tag = platform::Camera::kMainCameraTag;
    auto& camera = eye.addComponent<platform::Camera>();
    camera.background = platform::CameraBackground::SolidColour;
    camera.backgroundColour = kBackdrop;
    GameObject& root = scene.create(name);
    auto& canvas = root.addComponent<platform::Canvas>();
    // The positions and sizes in both builders are laid out for this 1280 by 720 reference.
    canvas.referenceResolution = {1280, 720};
    return root;
}

}  // namespace

// The options are captured by value because the builders run later, when a scene is loaded, after
// this parameter is gone.
void LegacyScenes::registerScenes(platform::Engine& engine, LegacyOptions options) {
    engine.registerScene(legacy_keys::MenuScene, [options](platform::Engine& e) { buildMenu(e, options); });
    engine.registerScene(legacy_keys::GameScene, [options](platform::Engine& e) { buildGame(e, options); });
}

MenuManager* LegacyScenes::menu(platform::Engine& engine) {
    return engine.scene().findComponent<MenuManager>(true);
}

GameManager* LegacyScenes::game(platform::Engine& engine) {
    return engine.scene().findComponent<GameManager>(true);
}

// The manager is created and configured before the panels, since the click handlers capture a Ref
// to it; its panel and button fields are filled in as those objects are made.
void LegacyScenes::buildMenu(platform::Engine& engine, const LegacyOptions& options) {
    Scene& scene = engine.scene();
    GameObject& root = screenRoot(scene, "LegacyMenu");
    panel(scene, root, "Backdrop", kBackdrop);
    auto& m = root.addComponent<MenuManager>();
    m.settings = options.settings;
    m.playerInfo.LevelMax = options.levelMax;
    m.star = legacy_sprites::starRow();
    // The locked mark goes in after the star pictures, so it is the last entry and the star
    // indices do not shift.
    m.star.push_back(legacy_sprites::lockedMark());
    m.blocked = legacy_sprites::lockedButton();
    platform::Ref<MenuManager> ref = m;

    // Fully transparent: it groups the main menu's controls so they can be shown or hidden
    // together, while the backdrop stays visible.
    GameObject& main = panel(scene, root, "MainMenu", {0, 0, 0, 0});
    m.MainMenu = main.getComponent<platform::RectTransform>();
    label(scene, main, "Title", "Loghaul Classic", 72, {0.5f, 1}, {0, -80}, {900, 110});
    GameObject& levels = panel(scene, root, "LevelMenu", kPanel);
    m.LevelMenu = levels.getComponent<platform::RectTransform>();
    button(
        scene, main, "PlayButton", "Play", {0.5f, 0.5f}, {0, 0}, {320, 90},
        [ref] {
            ref->ShowPanel(*ref->LevelMenu);
            ref->HidePanel(*ref->MainMenu);
        },
        kAccent);
    button(scene, main, "QuitButton", "Quit", {0.5f, 0.5f}, {0, -120}, {320, 80},
           [&engine] { engine.requestQuit(); });

    label(scene, levels, "Title", "Levels", 56, {0.5f, 1}, {0, -50}, {600, 80});
    constexpr int kColumns = 5;
    // The number of buttons comes from levelButtons, which is separate from the levelMax given to
    // the manager.
    for (int i = 0; i < options.levelButtons; ++i) {
        const int level = i + 1;
        // Five to a row, 220 apart across and 190 apart down, centred on the panel. For i = 7 the
        // column is 2 and the row 1, giving x = -440 + 440 = 0 and y = 150 - 190 = -40. With
        // buttons of 180 by 160 this leaves gaps of 40 and 30.
        const glm::vec2 at{-440.0f + 220.0f * static_cast<float>(i % kColumns),
                           150.0f - 190.0f * static_cast<float>(i / kColumns)};
        // The caption is left empty because the number gets its own label at the top, which leaves
        // the lower part for the stars. The handler copies the level, so each button keeps its own
        // number.
        platform::Button& b = button(scene, levels, "Level" + std::to_string(level), "", {0.5f, 0.5f}, at,
                                     {180, 160}, [ref, level] { ref->LoadLevel(level); });
        GameObject& o = b.gameObject();
        GameObject& stars = scene.create("Image", &o.transform());
        stars.addComponent<platform::Image>().rectTransform().place({0.5f, 0}, {0, 12}, {150, 50});
        // Lets a click on the stars through to the level button.
        stars.getComponent<platform::Image>()->raycastTarget = false;
        stars.getComponent<platform::Image>()->preserveAspect = true;
        label(scene, o, "Text", std::to_string(level), 56, {0.5f, 1}, {0, -10}, {160, 90});
        // Added in level order, so index i holds the button of level i + 1.
        m.lvlButton.emplace_back(o);
    }
    button(scene, levels, "BackButton", "Back", {0, 0}, {30, 30}, {200, 70}, [ref] {
        ref->ShowPanel(*ref->MainMenu);
        ref->HidePanel(*ref->LevelMenu);
    });
    platform::Text& loading =
        label(scene, root, "TextLoading", "Loading...", 48, {0.5f, 0}, {0, 40}, {600, 80});
    // Only the text component is switched off; its object, which the manager receives below, stays
    // active.
    loading.setEnabled(false);
    m.textLoading = &loading.gameObject();
}

// Builds all four screens at once and leaves only the game screen active. The buttons then switch
// between them within the same scene, except those that restart or return to the menu, which load
// a scene.
void LegacyScenes::buildGame(platform::Engine& engine, const LegacyOptions& options) {
    Scene& scene = engine.scene();
    GameObject& root = screenRoot(scene, "LegacyGame");
    panel(scene, root, "Backdrop", kBackdrop);
    auto& g = root.addComponent<GameManager>();
    g.settings = options.settings;
    g.playerInfo.LevelMax = options.levelMax;
    g.star = legacy_sprites::starRow();
    platform::Ref<GameManager> ref = g;

    GameObject& game = panel(scene, root, "ScreenGame", {0, 0, 0, 0});
    // Empty for now; the LevelCaption added at the end fills it in.
    platform::Text& level = label(scene, game, "LevelLabel", "", 48, {0.5f, 1}, {0, -60}, {800, 80});
    button(scene, game, "PauseButton", "Pause", {1, 1}, {-30, -30}, {180, 70}, [ref] {
        // ChangeState stops the time but does not touch the screens, so the handler shows the
        // pause panel itself. Resume does the reverse.
        ref->ChangeState("Pause");
        ref->screenPause->setActive(true);
    });
    button(
        scene, game, "FinishButton", "Finish the level", {0.5f, 0.5f}, {0, 40}, {420, 90},
        [ref] {
            // Both calls are needed: the first sets the state, the second records the result and
            // swaps the screens.
            ref->ChangeState("Win");
            ref->Win();
        },
        kAccent);
    button(scene, game, "GiveUpButton", "Give up", {0.5f, 0.5f}, {0, -80}, {420, 80}, [ref] {
        ref->ChangeState("Lose");
        ref->Lose();
    });

    GameObject& pause = panel(scene, root, "ScreenPause", kPanel);
    label(scene, pause, "Title", "Paused", 64, {0.5f, 1}, {0, -90}, {600, 100});
    button(
        scene, pause, "ResumeButton", "Resume", {0.5f, 0.5f}, {0, 60}, {360, 80},
        [ref] {
            ref->ChangeState("Play");
            ref->screenPause->setActive(false);
        },
        kAccent);
    button(scene, pause, "RestartButton", "Restart", {0.5f, 0.5f}, {0, -40}, {360, 80},
           [ref] { ref->LevelRestart(); });
    // Goes through LoadMenu, which stores 0 for the menu's parameter; the "Levels" buttons below
    // use LoadMenulLevel, which stores 1 to open the level list.
    button(scene, pause, "MenuButton", "Main menu", {0.5f, 0.5f}, {0, -140}, {360, 80},
           [ref] { ref->LoadMenu(); });

    GameObject& win = panel(scene, root, "ScreenWin", kPanel);
    label(scene, win, "Title", "Level complete", 64, {0.5f, 1}, {0, -90}, {800, 100});
    // The name matters: GameManager::Win looks for a child called "Image" to put the stars on, and
    // under another name it would only log a warning.
    GameObject& stars = scene.create("Image", &win.transform());
    auto& starImage = stars.addComponent<platform::Image>();
    starImage.preserveAspect = true;
    starImage.raycastTarget = false;
    starImage.rectTransform().place({0.5f, 0.5f}, {0, 80}, {360, 120});
    button(
        scene, win, "LevelsButton", "Levels", {0.5f, 0.5f}, {0, -60}, {360, 80},
        [ref] { ref->LoadMenulLevel(); }, kAccent);
    button(scene, win, "WinRestartButton", "Play again", {0.5f, 0.5f}, {0, -160}, {360, 80},
           [ref] { ref->LevelRestart(); });

    GameObject& lose = panel(scene, root, "ScreenLose", kPanel);
    label(scene, lose, "Title", "Level failed", 64, {0.5f, 1}, {0, -90}, {800, 100});
    button(
        scene, lose, "LoseRestartButton", "Try again", {0.5f, 0.5f}, {0, 20}, {360, 80},
        [ref] { ref->LevelRestart(); }, kAccent);
    button(scene, lose, "LoseLevelsButton", "Levels", {0.5f, 0.5f}, {0, -80}, {360, 80},
           [ref] { ref->LoadMenulLevel(); });

    g.screenGame = game;
    g.screenPause = pause;
    g.screenWin = win;
    g.screenLose = lose;
    // Hidden only after being built and handed to the manager, which activates them later through
    // these fields.
    pause.setActive(false);
    win.setActive(false);
    lose.setActive(false);

    // The level number once the manager has read the progress on its first frame.
    struct LevelCaption : platform::Component {
        platform::Ref<GameManager> manager;
        platform::Ref<platform::Text> text;
        void onFrame() override {
            // Rewritten every frame, so the text follows LevelCurrent as soon as it is loaded.
            // Both Refs are tested first, so the caption does nothing once either object is gone.
            if (manager && text) text->text = "Level " + std::to_string(manager->playerInfo.LevelCurrent);
        }
    };
    auto& caption = level.gameObject().addComponent<LevelCaption>();
    caption.manager = ref;
    caption.text = &level;
}

}  // namespace loghaul
