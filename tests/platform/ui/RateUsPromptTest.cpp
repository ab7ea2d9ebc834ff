/*
 * Checks the dialog that asks the player for a rating, from button press to opened address and
 * stored flag. The fixture builds a small scene with a window and two buttons, wires them into a
 * RateUsDialog, and replaces the URL opener with a hook that records addresses. Later only hides
 * the window, while rating also stores a flag in Settings that keeps the window hidden from then
 * on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/UrlOpener.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RateUsPrompt.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

using namespace platform;

namespace {

class RateUsPromptTest : public testing::Test {
  protected:
    RateUsPromptTest() {
        // Records the address and reports success, so no browser is started. The hook is global
        // and holds this fixture's pointer, which is why the destructor must remove it.
        UrlOpener::setHook([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        build();
    }
    ~RateUsPromptTest() override { UrlOpener::setHook({}); }

    void build() {
        GameObject& root = engine.scene().create("RateUs");
        root.addComponent<Canvas>();
        GameObject& window = engine.scene().create("RateUsWindow", &root.transform());
        window.addComponent<Image>().rectTransform().place({0.5f, 0.5f}, {0, 0}, {500, 300});
        // The dialog's fields are filled before the first frame runs, so no frame sees it half
        // wired.
        dialog = &root.addComponent<RateUsDialog>();
        dialog->window = window;
        dialog->rateButton = &makeButton("RateUsRate", window);
        dialog->laterButton = &makeButton("RateUsLater", window);
        dialog->storeAddress = "https://example.org/store/loghaul";
        dialog->settings = &settings;
        // The window starts hidden; the tests bring it up with show().
        window.setActive(false);
        engine.runFrame(1.0 / 60);
    }
    Button& makeButton(const char* name, GameObject& parent) {
        GameObject& o = engine.scene().create(name, &parent.transform());
        // Both buttons get the same centre and overlap, so the tests press them by name and not by
        // position.
        o.addComponent<Image>().rectTransform().place({0.5f, 0.5f}, {0, 0}, {100, 50});
        return o.addComponent<Button>();
    }

    // Declaration order matters: the settings file needs the folder, and the dialog inside the
    // engine points at settings. Members are destroyed in reverse, so the engine goes first and
    // the folder last.
    TempFolder folder;
    Settings settings{folder / "settings.json"};
    Engine engine;
    UiSystem& ui = UiSystem::install(engine);
    RateUsDialog* dialog = nullptr;
    std::vector<std::string> opened;
};

TEST_F(RateUsPromptTest, LaterClosesAndTheWindowComesBackNextTime) {
    EXPECT_FALSE(dialog->isShowing());
    dialog->show();
    EXPECT_TRUE(dialog->isShowing());
    ASSERT_TRUE(ui.press("RateUsLater"));
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_FALSE(dialog->rated());
    // Later leaves no flag behind, which is why the second show() works.
    EXPECT_FALSE(settings.has(RateUsDialog::kRatedKey));
    dialog->show();
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_TRUE(opened.empty());
}

TEST_F(RateUsPromptTest, RatingOpensTheStoreAndStaysRememberedAcrossRestarts) {
    dialog->show();
    ASSERT_TRUE(ui.press("RateUsRate"));
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_TRUE(dialog->rated());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.org/store/loghaul");
    dialog->show();
    EXPECT_FALSE(dialog->isShowing()) << "hidden for good once rated";

    // A second store on the same file stands in for a restart of the game.
    Settings reopened(folder / "settings.json");
    EXPECT_EQ(reopened.getInt(RateUsDialog::kRatedKey), 1);
}

TEST_F(RateUsPromptTest, NoStoreAddressStillRemembersAndWarns) {
    Log::clear();
    // Without an address the rating still counts, so the player is not asked again, but nothing is
    // opened and a warning is logged.
    dialog->storeAddress.clear();
    dialog->show();
    dialog->rate();
    EXPECT_TRUE(dialog->rated());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(Log::contains("no store address", LogLevel::Warning));
}

}  // namespace
