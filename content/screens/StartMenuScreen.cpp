/*
 * Builds the start menu from panels, labels and buttons through the screen kit, then leaves it
 * hidden with its root stored in the screen set. The quit dialog and the replay list sit on
 * canvases of their own and start inactive; buttons on the menu switch them on, and their own
 * buttons switch them off again. The cash counter and the load notice are handed pointers to the
 * texts they work on. The HUD must already be in the screen set, because its replay texts are read
 * while the menu is being built.
 */
#include "content/replay/ReplayList.h"
#include "content/screens/MenuScreens.h"
#include "content/screens/Screens.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"
#include "ui/MoneyCounter.h"
#include "ui/LoadNotice.h"
#include "ui/Masters.h"
#include "ui/UIMaster.h"

namespace loghaul::content {

void addCashBox(ScreenKit& k, platform::GameObject& root) {
    platform::GameObject& cash = k.panel(root, "Cash", {1, 1}, {-24, -24}, {240, 60}).gameObject();
    k.label(cash, "CashTitle", "GOLD", {0, 0.5f}, {14, 0}, {76, 50}, look::kSmall, look::kAccent).horizontal =
        platform::TextHAlign::Left;
    platform::Text& amount = k.label(cash, "MoneyText", "0", {1, 0.5f}, {-14, 0}, {130, 50}, look::kBody);
    amount.horizontal = platform::TextHAlign::Right;
    // The counter keeps a raw pointer to a label inside the same cash panel, so that label must
    // live as long as the counter; the "0" above is just a starting text.
    cash.addComponent<MoneyCounter>().moneyText = &amount;
}

namespace {

// QUIT, and Escape here, ask first; quitting saves through the quit hooks like closing the window.
void addQuit(ScreenKit& k, platform::GameObject& root) {
    // Its own canvas over the menu, so that the menu's later buttons stay below its shade.
    platform::GameObject& dialog = k.screen("QuitDialog", layer::Menu + 1);
    k.shade(dialog, {0.02f, 0.02f, 0.03f, 0.8f});
    platform::GameObject& box =
        k.panel(dialog, "QuitBox", {0.5f, 0.5f}, {0, 0}, {640, 260}, look::kDialog).gameObject();
    k.label(box, "QuitQuestion", "Quit Loghaul?", {0.5f, 1}, {0, -40}, {600, 70}, look::kHeading).bold = true;
    // The handlers run long after this function has returned, so they copy a Ref to the dialog
    // instead of capturing the local reference.
    platform::Ref<platform::GameObject> ask = dialog;
    platform::Scene* scene = &k.scene();
    k.button(
         box, "ConfirmQuit", "QUIT", {0.5f, 0}, {-150, 30}, {260, 80},
         [scene] {
             playButtonClick();
             scene->engine().requestQuit();
         },
         look::kBad)
        .defaultFocus = true;
    k.button(box, "CancelQuit", "CANCEL", {0.5f, 0}, {150, 30}, {260, 80}, [ask] {
         ask->setActive(false);
         playButtonClick();
     }).backButton = true;
    dialog.setActive(false);
    k.button(root, "Quit", "QUIT", {0, 1}, {24, -24}, {180, 70}, [ask] {
         ask->setActive(true);
         playButtonClick();
     }).backButton = true;
}

}  // namespace

// The first screen: the title, play, and the gold balance.
// The recorded runs, newest first, each played back when pressed.
static void addReplayList(ScreenKit& k, platform::GameObject& root, const HudTexts::Replay& texts) {
    // Over the menu, on a canvas of its own.
    platform::GameObject& screen = k.screen("ReplayListScreen", layer::Menu + 5);
    k.shade(screen);
    platform::GameObject& box =
        k.panel(screen, "ReplayList", {0.5f, 0.5f}, {0, 0}, {640, 660}, look::kDialog).gameObject();
    k.label(box, "ReplayListTitle", texts.title, {0.5f, 1}, {0, -20}, {600, 60}, look::kHeading).bold = true;
    auto& list = box.addComponent<ReplayList>();
    list.texts = texts;
    // Rows are 50 high and 56 apart, which leaves a gap of 6: n = 0 sits at -110 and n = 3 at
    // -278. Names count from 1, so n = 0 is "ReplayEntry1". Caption and handler are empty at this
    // point; the list reaches the rows through entries.
    for (int n = 0; n < ReplayList::kShown; ++n)
        list.entries.emplace_back(k.button(box, "ReplayEntry" + std::to_string(n + 1), "", {0.5f, 1},
                                           {0, -110.0f - 56.0f * n}, {560, 50}, {}));
    list.emptyNote =
        &k.label(box, "ReplayListEmpty", texts.empty, {0.5f, 0.5f}, {0, 0}, {560, 60}, look::kBody);
    platform::Ref<platform::GameObject> panel = screen;
    k.button(box, "CloseReplays", texts.back, {0.5f, 0}, {0, 20}, {260, 70}, [panel] {
         if (panel) panel->setActive(false);
     }).backButton = true;
    screen.setActive(false);
    k.button(root, "OpenReplays", texts.open, {0, 0}, {24, 24}, {180, 70}, [panel] {
        if (panel) panel->setActive(true);
    });
}

void buildStartMenu(Screens& s) {
    ScreenKit& k = s.kit;
    platform::GameObject& root = k.screen(screen_names::StartMenu, layer::Menu);
    k.shade(root, {0.02f, 0.05f, 0.03f, 0.35f});
    platform::Text& title = k.label(root, "Title", "LOGHAUL", {0.5f, 1}, {0, -110}, {900, 110}, 96);
    title.bold = true;
    k.label(root, "Subtitle", "Off-road timber trucking", {0.5f, 1}, {0, -224}, {900, 50}, look::kHeading);
    platform::Ref<UIMaster> hud = s.hud;
    k.button(
         root, "OpenLevelsMenu", "PLAY", {0.5f, 0.5f}, {0, -70}, {360, 100}, [hud] { hud->OpenLevelsMenu(); },
         look::kAccent, look::kInk)
        .defaultFocus = true;
    addQuit(k, root);
    addReplayList(k, root, s.hud->texts.replay);

    addCashBox(k, root);

    // Unreadable saves: where they were kept, shown over the menu until closed.
    auto& notice = root.addComponent<LoadNotice>();
    platform::GameObject& box =
        k.panel(root, "LoadNotice", {0.5f, 0.5f}, {0, 0}, {900, 420}, look::kDialog).gameObject();
    platform::Text& text =
        k.label(box, "LoadNoticeText", "", {0.5f, 1}, {0, -30}, {860, 280}, look::kSmall, look::kPaper);
    // The handler is made before box and label are set below. It copies a Ref to the component, so
    // a press works with the fields as they are by then.
    platform::Ref<LoadNotice> n = notice;
    k.button(
         box, "LoadNoticeOk", "OK", {0.5f, 0}, {0, 24}, {260, 80}, [n] { n->Close(); }, look::kAccent,
         look::kInk)
        .defaultFocus = true;
    // The component sits on the menu root and not on this box, so hiding the box leaves the
    // component itself active.
    box.setActive(false);
    notice.box = box;
    notice.label = &text;

    root.setActive(false);
    s.startMenu = &root;
}

}  // namespace loghaul::content
