/*
 * Builds the menu that leads to the career list, freeride, the garage and the start menu. Career
 * and garage are swapped in directly, while freeride and the way back go through UIMaster. The
 * root is stored hidden in the Screens record, and the other screens are looked up there on a
 * press, so they may be built later.
 */
#include "content/screens/MenuScreens.h"
#include "content/screens/Screens.h"
#include "platform/ui/Text.h"
#include "ui/Masters.h"
#include "ui/UIMaster.h"

namespace loghaul::content {

namespace {

// The mode menu leads to the level list and the garage by showing them over itself; the screen
// switcher has no state for either.
void swapScreens(platform::GameObject* hide, platform::GameObject* show) {
    // Both screens must have been built before the press, as the pointers are used unchecked.
    hide->setActive(false);
    show->setActive(true);
    playButtonClick();
}

}  // namespace

void buildModeMenu(Screens& s) {
    ScreenKit& k = s.kit;
    platform::GameObject& root = k.screen(screen_names::ModeMenu, layer::Menu);
    k.shade(root);
    k.label(root, "Title", "CHOOSE A MODE", {0.5f, 1}, {0, -90}, {900, 80}, look::kTitle).bold = true;
    // Copied into the callbacks, so s.hud has to be set before this builder runs.
    platform::Ref<UIMaster> hud = s.hud;
    Screens* sp = &s;
    k.button(
         root, "OpenCareer", "CAREER", {0.5f, 0.5f}, {-200, 40}, {360, 110},
         [sp] { swapScreens(sp->modeMenu, sp->levelsMenu); }, look::kAccent, look::kInk)
        .defaultFocus = true;
    k.button(
        root, "StartFreeride", "FREERIDE", {0.5f, 0.5f}, {200, 40}, {360, 110},
        [hud] { hud->StartFreeride(); }, look::kAccent, look::kInk);
    k.label(root, "CareerHint", "Numbered levels: routes, cargo, logs", {0.5f, 0.5f}, {-200, -40}, {380, 40},
            look::kSmall);
    k.label(root, "FreerideHint", "The open map: haul, refuel, repair", {0.5f, 0.5f}, {200, -40}, {380, 40},
            look::kSmall);
    k.button(root, "OpenGarage", "GARAGE", {0.5f, 0.5f}, {0, -140}, {300, 80},
             [sp] { swapScreens(sp->modeMenu, sp->garageScreen); });
    k.button(root, "OpenStartMenu", "BACK", {0, 0}, {24, 24}, {180, 70}, [hud] {
         hud->OpenStartMenu();
     }).backButton = true;

    addCashBox(k, root);

    root.setActive(false);
    s.modeMenu = &root;
}

}  // namespace loghaul::content
