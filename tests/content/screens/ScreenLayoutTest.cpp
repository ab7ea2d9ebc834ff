// Every screen of the shipped game, at every interface size the settings offer and at common window
// sizes, laid out headless: no two drawn widgets may overlap by accident and none may leave the
// window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content/screens/SettingsScreen.h"
#include "platform/input/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Widget.h"
#include "tests/support/ShippedGame.h"
#include "ui/PopupInfo.h"
#include "ui/SettingsPanel.h"

using namespace loghaul;
using namespace loghaul::test;

namespace {

// Widget pairs that overlap on purpose (object names, either order; "*": any widget).
const std::set<std::pair<std::string, std::string>>& intendedOverlays() {
    static const std::set<std::pair<std::string, std::string>> pairs = {
        // A message of a few seconds over the driving view.
        {"PopupBox", "*"},
        // A scrollbar's handle slides over its marks.
        {"Handle", "*"},
        // Pictures drawn from several shapes.
        {"Shackle", "Keyhole"},
        {"Inner", "Spoke"},
        {"Hub", "Spoke"},
        {"Hub", "Marker"},
    };
    return pairs;
}

bool intended(const platform::GameObject& a, const platform::GameObject& b) {
    auto listed = [](const platform::GameObject& o, const std::string& other) {
        for (const platform::Transform* t = &o.transform(); t; t = t->parent())
            if (intendedOverlays().count({t->gameObject().name, other}) ||
                intendedOverlays().count({t->gameObject().name, "*"}))
                return true;
        return false;
    };
    return listed(a, b.name) || listed(b, a.name);
}

std::string pathOf(const platform::GameObject& o) {
    std::string path = o.name;
    for (const platform::Transform* t = o.transform().parent(); t; t = t->parent())
        path = t->gameObject().name + "/" + path;
    return path;
}

bool isAncestor(const platform::GameObject& a, const platform::GameObject& b) {
    for (const platform::Transform* t = b.transform().parent(); t; t = t->parent())
        if (&t->gameObject() == &a) return true;
    return false;
}

struct Item {
    platform::Widget* widget;
    platform::UiRect rect;
};

// What a player sees and uses: texts with something to say, controls that take a press, and the
// opaque boxes they sit on.
bool counts(platform::Widget& w) {
    if (auto* t = dynamic_cast<platform::Text*>(&w)) return !t->text.empty() && t->drawColour().a > 0.05f;
    if (auto* s = w.getComponent<platform::Selectable>(); s && s->targetGraphic.get() == &w)
        return s->isInteractable();
    return dynamic_cast<platform::Image*>(&w) && w.drawColour().a > 0.05f;
}

std::string show(const platform::UiRect& r) {
    char s[96];
    std::snprintf(s, sizeof s, "[%.0f,%.0f %.0fx%.0f]", r.x, r.y, r.width, r.height);
    return s;
}

// Faults of the widgets drawn now, back to front. A full-window box that catches pointers (a
// menu's shade) hides and blocks everything drawn before it.
struct Fault {
    std::string what;     // the widgets and the fault, the same at every size
    std::string details;  // where
};

std::vector<Fault> layoutFaults(platform::UiSystem& ui, glm::ivec2 screen) {
    std::vector<Item> items;
    for (platform::Widget* w : ui.drawOrder()) {
        const platform::UiRect r = w->rectTransform().screenRect();
        const bool fullWindow = r.x <= 0.5f && r.y <= 0.5f && r.x + r.width >= screen.x - 0.5f &&
                                r.y + r.height >= screen.y - 0.5f;
        if (fullWindow && w->raycastTarget && dynamic_cast<platform::Image*>(w)) {
            items.clear();
            continue;
        }
        if (counts(*w) && r.width > 0.5f && r.height > 0.5f) items.push_back({w, r});
    }
    std::vector<Fault> faults;
    for (const Item& it : items) {
        const platform::UiRect& r = it.rect;
        if (r.x < -0.5f || r.y < -0.5f || r.x + r.width > screen.x + 0.5f || r.y + r.height > screen.y + 0.5f)
            faults.push_back({pathOf(it.widget->gameObject()) + " leaves the window", show(r)});
    }
    for (size_t i = 0; i < items.size(); ++i) {
        for (size_t j = i + 1; j < items.size(); ++j) {
            platform::GameObject& a = items[i].widget->gameObject();
            platform::GameObject& b = items[j].widget->gameObject();
            if (&a == &b || isAncestor(a, b) || isAncestor(b, a) || intended(a, b)) continue;
            const platform::UiRect& ra = items[i].rect;
            const platform::UiRect& rb = items[j].rect;
            const float w = std::min(ra.x + ra.width, rb.x + rb.width) - std::max(ra.x, rb.x);
            const float h = std::min(ra.y + ra.height, rb.y + rb.height) - std::max(ra.y, rb.y);
            if (w > 1 && h > 1)
                faults.push_back({pathOf(a) + " overlaps " + pathOf(b), show(ra) + " " + show(rb)});
        }
    }
    return faults;
}

class ScreenLayoutTest : public testing::Test {
  protected:
    ScreenLayoutTest() { game.frames(2); }

    platform::Input& input() { return game.engine.get<platform::Input>(); }
    SettingsPanel& settings() { return *game.screens->settings; }

    // Shows that screen root alone, as the switcher would.
    void only(platform::GameObject* screen) {
        content::Screens& s = *game.screens;
        for (platform::GameObject* o :
             {s.startMenu, s.modeMenu, s.levelsMenu, s.steeringChoice, s.tutorialPanel, s.game, s.crane,
              s.pause, s.win, s.lose, s.garageScreen, s.rescuePopup, s.loading, s.settingsScreen})
            if (o && o != screen) o->setActive(false);
        ASSERT_NE(screen, nullptr);
        screen->setActive(true);
    }

    // Lays the screens up now out at every window size and interface scale; one line per fault.
    void check(const std::string& what) {
        const float chosen = settings().interfaceScale();
        const glm::ivec2 before = input().screenSize();
        for (glm::ivec2 size : {glm::ivec2{800, 600}, glm::ivec2{1280, 720}, glm::ivec2{1920, 1080},
                                glm::ivec2{2560, 1440}, glm::ivec2{3840, 2160}}) {
            input().setScreenSize(size.x, size.y);
            for (float scale : SettingsPanel::interfaceScales()) {
                settings().setInterfaceScale(scale);
                game.ui->refreshLayout();
                for (const Fault& f : layoutFaults(*game.ui, size)) {
                    char at[64];
                    std::snprintf(at, sizeof at, " at %dx%d, scale %.1f: ", size.x, size.y, scale);
                    if (reported_.insert(what + f.what).second)
                        ADD_FAILURE() << what << ": " << f.what << at << f.details;
                }
            }
        }
        settings().setInterfaceScale(chosen);
        input().setScreenSize(before.x, before.y);
        game.ui->refreshLayout();
    }

    ShippedGame game;

  private:
    // A fault is named once, at the first size and scale that shows it.
    std::set<std::string> reported_;
};

TEST_F(ScreenLayoutTest, MenusAndTheSettingsPanelInAllItsStates) {
    check("start menu");
    game.press("OpenSettings");
    check("settings");
    game.press("StartOver");
    check("settings, start over asked");
    game.press("CancelStartOver");
    game.press(content::bindButtonName("Steer", false, 0));
    ASSERT_TRUE(settings().capturing());
    check("settings, waiting for a key");
    input().keyEvent(platform::Key::W, true);
    game.frames(1);
    input().keyEvent(platform::Key::W, false);
    game.frames(1);
    ASSERT_TRUE(settings().swapQuestion().has_value());
    check("settings, asking to swap");
    game.press("DeclineSwap");
    game.press("CloseSettings");

    for (auto [name, screen] : std::vector<std::pair<const char*, platform::GameObject*>>{
             {"mode menu", game.screens->modeMenu},
             {"levels menu", game.screens->levelsMenu},
             {"steering choice", game.screens->steeringChoice},
             {"garage", game.screens->garageScreen}}) {
        only(screen);
        check(name);
    }
}

TEST_F(ScreenLayoutTest, LevelScreensHudsAndPopups) {
    game.startCareer(0, 1.0f);
    only(game.screens->tutorialPanel);
    check("tutorial");
    only(game.screens->game);
    game.frames(2);
    check("HUD");
    game.screens->popup->Show("A popup of two lines\nto read");
    check("HUD with a popup");
    only(game.screens->crane);
    check("crane HUD");
    only(game.screens->rescuePopup);
    check("rescue");
    only(game.screens->pause);
    check("pause");
    game.press("OpenSettings");
    check("settings over the pause screen");
    game.press("CloseSettings");
    only(game.screens->win);
    check("win");
    only(game.screens->lose);
    check("lose");
}

}  // namespace
