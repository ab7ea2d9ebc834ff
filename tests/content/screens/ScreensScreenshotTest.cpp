/*
 * Leads one running game through its screens in a fixed order and draws, saves and judges a
 * picture of each. The shots form a chain: each step's action starts from the screen the step
 * before it left open, so moving, adding or dropping a step means adjusting the presses of the
 * next. A picture has to pass three checks: it is not blank, the named buttons show their own
 * colour where the layout puts them, and it differs from the picture before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "content/GameScene.h"
#include "data/DataContainer.h"
#include "data/PlayerData.h"
#include "gameplay/GameMaster.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "render/Bitmap.h"
#include "render/Renderer.h"
#include "render/Window.h"
#include "tests/support/DrawnGame.h"

using namespace loghaul::content;
using namespace platform;

namespace {

// One step of the walk. show leads from the previous step's screen to this one and is empty for
// the screen the game starts on. name serves as the PNG's file name and as the label in failure
// messages.
struct Shot {
    std::string name;
    std::function<void()> show;
    // Buttons whose rectangles must show their colour.
    std::vector<std::string> buttons;
};

class ScreensScreenshotTest : public loghaul::test::DrawnGame {
  protected:
    // Presses by object name, then lets the game run for 0.2 s so that the screen has changed by
    // the time it is drawn. The assertion ends this helper alone, not the test, so the caller has
    // to look at HasFatalFailure().
    void press(const std::string& name) {
        ASSERT_TRUE(engine->get<UiSystem>().press(name)) << name;
        run(0.2);
    }
    // Draws the scene as it stands, without advancing the game, and saves it before the frame is
    // presented. The returned bitmap is read back from the PNG, so the checks judge the very file
    // a person would open.
    render::Bitmap shoot(const std::string& name) {
        window->beginFrame();
        renderer->drawFrame(engine->scene());
        render::Bitmap b = renderer->capture();
        const std::string png = (folder / (name + ".png")).string();
        EXPECT_TRUE(renderer->screenshot(png)) << png;
        renderer->present();
        return render::Bitmap::load(png);
    }
    // The button's colour shows inside its rectangle, off-centre (where the caption is not).
    void expectButtonShows(const render::Bitmap& b, const std::string& shot, const std::string& name) {
        GameObject* o = engine->scene().find(name);
        ASSERT_NE(o, nullptr) << shot << ": no active " << name;
        auto* image = o->getComponent<Image>();
        auto* rect = o->getComponent<RectTransform>();
        ASSERT_TRUE(image && rect) << name;
        const UiRect r = rect->screenRect();
        const glm::vec4 c = image->drawColour();
        // Near the left edge: a button at x 100 that is 200 wide is sampled at 100 + 16 + 2 = 118,
        // while a centred caption lies around 200.
        const int x = static_cast<int>(r.x + r.width * 0.08f + 2);
        // The rectangle's y and the bitmap's rows run in opposite directions. In a window 720
        // high, a button at y 100 that is 60 high has its middle at 130, which is row 719 - 130 =
        // 589.
        const int y = kHeight - 1 - static_cast<int>(r.y + r.height * 0.5f);
        ASSERT_TRUE(x >= 0 && x < b.width && y >= 0 && y < b.height) << shot << ": " << name << " off screen";
        const render::Rgba px = b.at(x, y);
        // A translucent button mixes with what lies behind it, so the allowance grows as alpha
        // falls: 40 for an opaque one, 40 + 51 = 91 at alpha 0.8.
        const float tolerance = 40 + (1 - c.a) * 255;
        EXPECT_NEAR(px.r, c.r * 255, tolerance) << shot << ": " << name;
        EXPECT_NEAR(px.g, c.g * 255, tolerance) << shot << ": " << name;
        EXPECT_NEAR(px.b, c.b * 255, tolerance) << shot << ": " << name;
    }
    static void expectNotBlank(const render::Bitmap& b, const std::string& shot) {
        // An empty bitmap has no pixel to compare with and would give zero samples to divide by,
        // so the check ends here.
        ASSERT_FALSE(b.empty()) << shot;
        double sum = 0;
        int bright = 0;
        const render::Rgba first = b.at(0, 0);
        int differing = 0;
        for (int y = 0; y < b.height; y += 4)
            for (int x = 0; x < b.width; x += 4) {
                const render::Rgba p = b.at(x, y);
                const int l = p.r + p.g + p.b;
                sum += l;
                // The three channels are added up, so 90 means an average of 30 out of 255 per
                // channel.
                bright += l > 90;
                differing += !(p == first);
            }
        // Rounds up, because a step of 4 still visits a last, incomplete group: 10 rows are
        // sampled at 0, 4 and 8, and (10 + 3) / 4 is 3.
        const int samples = ((b.height + 3) / 4) * ((b.width + 3) / 4);
        EXPECT_GT(sum / samples, 30.0) << shot << ": nearly black";
        EXPECT_GT(bright, samples / 20) << shot << ": nearly black";
        EXPECT_GT(differing, samples / 20) << shot << ": one flat colour";
    }
    // Share of sampled pixels, from 0 to 1, whose channel differences add up to more than 30.
    // Smaller differences count as equal, and pictures of different sizes count as wholly
    // different.
    static double fractionDiffering(const render::Bitmap& a, const render::Bitmap& b) {
        if (a.width != b.width || a.height != b.height) return 1;
        int diff = 0, n = 0;
        for (int y = 0; y < a.height; y += 3)
            for (int x = 0; x < a.width; x += 3, ++n) {
                const render::Rgba p = a.at(x, y), q = b.at(x, y);
                diff += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30;
            }
        return static_cast<double>(diff) / n;
    }
};

TEST_F(ScreensScreenshotTest, EveryScreenShowsItsKeyWidgets) {
    using loghaul::GameState;
    const std::vector<Shot> shots = {
        {"start-menu", [] {}, {"OpenLevelsMenu", "OpenSettings"}},
        {"settings-over-start", [&] { press("OpenSettings"); }, {"CloseSettings", "ResetSettings"}},
        {"mode-menu",
         [&] {
             press("CloseSettings");
             press("OpenLevelsMenu");
         },
         {"StartFreeride", "OpenGarage"}},
        {"levels-menu", [&] { press("OpenCareer"); }, {"LevelButton1", "BackToModeMenu"}},
        {"garage",
         [&] {
             press("BackToModeMenu");
             press("OpenGarage");
         },
         {"CloseGarage", "UpgradeEngine"}},
        {"hud",
         [&] {
             press("CloseGarage");
             auto& data = *loghaul::DataContainer::instance;
             data.gameMode = loghaul::GameModes::CAREER;
             data.currentLevel = 0;
             // Mode and level are set before StartGame(), so that the game starts as the first
             // career level.
             gm().StartGame();
             run(3.0);
             gm().ChangeGameState(GameState::Play);
             run(1.0);
         },
         {"PauseOn", "CraneButton"}},
        {"pause",
         [&] {
             gm().ChangeGameState(GameState::Pause);
             run(0.3);
         },
         {"PauseOff", "Restart", "OpenSettings"}},
        {"settings-over-pause", [&] { press("OpenSettings"); }, {"CloseSettings"}},
        // Ending a level shows the interstitial ad first, then the result screen.
        {"ad-over-win",
         [&] {
             press("CloseSettings");
             // A level after which the rate prompt does not come up over the result.
             loghaul::DataContainer::current().currentLevel = 1;
             gm().ChangeGameState(GameState::Win);
             run(0.5);
         },
         {LocalAdNetwork::kCloseButtonName}},
        {"win",
         [&] {
             press(LocalAdNetwork::kCloseButtonName);
             run(0.5);
         },
         {"NextLevel"}},
        {"lose",
         [&] {
             press("Restart");
             run(3.0);
             gm().ChangeGameState(GameState::Lose);
             run(0.5);
             // The close button is looked up first because press() fails the test when the button
             // it names is not there, and this step also accepts a loss without an ad.
             if (engine->scene().find(LocalAdNetwork::kCloseButtonName))
                 press(LocalAdNetwork::kCloseButtonName);
         },
         {"Restart", "ToMainMenu"}},
    };
    std::vector<render::Bitmap> taken;
    for (const Shot& s : shots) {
        s.show();
        // A failed press inside show() returns only from the helper. Without this stop the later
        // steps would run from the wrong screen and bury the first failure under others.
        if (HasFatalFailure()) return;
        const render::Bitmap b = shoot(s.name);
        expectNotBlank(b, s.name);
        for (const std::string& button : s.buttons) expectButtonShows(b, s.name, button);
        if (!taken.empty()) {
            // Catches a press that was accepted but changed nothing: at least a fiftieth of the
            // sampled pixels must differ from the previous step.
            EXPECT_GT(fractionDiffering(taken.back(), b), 0.02)
                << s.name << " looks like the screen before it";
        }
        taken.push_back(b);
        // When the variable names a folder, each picture is copied there under its step name,
        // replacing the copy from an earlier run.
        if (const char* keep = std::getenv("LOGHAUL_KEEP_SHOTS"))
            std::filesystem::copy_file(folder / (s.name + ".png"),
                                       std::filesystem::path(keep) / (s.name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace
