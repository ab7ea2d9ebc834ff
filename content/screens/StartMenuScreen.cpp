#include "content/screens/MenuScreens.h"
#include "content/screens/Screens.h"
#include "platform/ui/Text.h"
#include "ui/MoneyCounter.h"
#include "ui/LoadNotice.h"
#include "ui/UIMaster.h"

namespace loghaul::content {

void addCashBox(ScreenKit& k, platform::GameObject& root) {
    platform::GameObject& cash = k.panel(root, "Cash", {1, 1}, {-24, -24}, {240, 60}).gameObject();
    k.label(cash, "CashTitle", "GOLD", {0, 0.5f}, {14, 0}, {76, 50}, look::kSmall, look::kAccent).horizontal =
        platform::TextHAlign::Left;
    platform::Text& amount = k.label(cash, "MoneyText", "0", {1, 0.5f}, {-14, 0}, {130, 50}, look::kBody);
    amount.horizontal = platform::TextHAlign::Right;
    cash.addComponent<MoneyCounter>().moneyText = &amount;
}

// The first screen: the title, play, and the gold balance.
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
        look::kAccent, look::kInk);

    addCashBox(k, root);

    // Unreadable saves: where they were kept, shown over the menu until closed.
    auto& notice = root.addComponent<LoadNotice>();
    platform::GameObject& box =
        k.panel(root, "LoadNotice", {0.5f, 0.5f}, {0, 0}, {900, 420}, look::kDialog).gameObject();
    platform::Text& text =
        k.label(box, "LoadNoticeText", "", {0.5f, 1}, {0, -30}, {860, 280}, look::kSmall, look::kPaper);
    platform::Ref<LoadNotice> n = notice;
    k.button(
        box, "LoadNoticeOk", "OK", {0.5f, 0}, {0, 24}, {260, 80}, [n] { n->Close(); }, look::kAccent,
        look::kInk);
    box.setActive(false);
    notice.box = box;
    notice.label = &text;

    root.setActive(false);
    s.startMenu = &root;
}

}  // namespace loghaul::content
