/*
 * Builds the windows that lie over the game and the menus: the tow confirmation, the loading
 * screen, the timed message, the save notice and the rating window. The first three hide their
 * whole root, while the last two leave the root on and hide only the strip or window inside it.
 * The buttons are made with empty actions, and pointers to them are kept so that their owners can
 * add the behaviour.
 */
#include "content/screens/MenuScreens.h"
#include "content/screens/Screens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RateUsPrompt.h"
#include "platform/ui/Text.h"
#include "ui/PopupInfo.h"
#include "ui/SaveNotice.h"

namespace loghaul::content {

using platform::GameObject;

// The rescue service's confirmation; its buttons belong to the rescue service.
void buildRescuePopup(Screens& s) {
    ScreenKit& k = s.kit;
    GameObject& root = k.screen(screen_names::RescuePopup, layer::Rescue);
    k.shade(root);
    GameObject& box = k.panel(root, "Box", {0.5f, 0.5f}, {0, 0}, {640, 360}, look::kDialog).gameObject();
    k.label(box, "Title", "CALL A TOW?", {0.5f, 1}, {0, -24}, {600, 70}, look::kHeading, look::kAccent).bold =
        true;
    k.label(box, "Hint", "Back to the last rescue point with your load.", {0.5f, 0.5f}, {0, 40}, {600, 40},
            look::kSmall);
    k.label(box, "PriceTitle", "PRICE", {0.5f, 0.5f}, {-80, -20}, {160, 50}, look::kBody);
    // The number is only a starting text; the pointer is kept so that the price can be set later.
    s.rescuePrice = &k.label(box, "RescuePriceText", "200", {0.5f, 0.5f}, {80, -20}, {160, 50},
                             look::kHeading, look::kAccent);
    s.rescueCall = &k.button(box, "CallBtnClick", "CALL", {0.5f, 0}, {-150, 24}, {260, 80}, {}, look::kAccent,
                             look::kInk);
    s.rescueCancel = &k.button(box, "CancelBtnClick", "CANCEL", {0.5f, 0}, {150, 24}, {260, 80}, {});
    // CANCEL is both the back button and the starting focus, so a confirm key pressed by reflex
    // closes the question instead of paying for a tow.
    s.rescueCancel->backButton = s.rescueCancel->defaultFocus = true;
    root.setActive(false);
    s.rescuePopup = &root;
}

void buildLoadingScreen(Screens& s) {
    ScreenKit& k = s.kit;
    GameObject& root = k.screen(screen_names::Loading, layer::Loading);
    // An alpha of 1 makes this shade opaque, so the screens on lower layers do not show through
    // while loading.
    k.shade(root, {0.02f, 0.03f, 0.02f, 1});
    k.label(root, "LoadingText", "LOADING...", {0.5f, 0.5f}, {0, 0}, {800, 100}, look::kTitle).bold = true;
    root.setActive(false);
    s.loading = &root;
}

// The timed message over the game (out of fuel, broken).
void buildPopup(Screens& s) {
    ScreenKit& k = s.kit;
    GameObject& root = k.screen(screen_names::Popup, layer::Popup);
    GameObject& box =
        k.panel(root, "PopupBox", {0.5f, 0.5f}, {0, 120}, {720, 150}, {0.05f, 0.05f, 0.06f, 0.8f})
            .gameObject();
    // The message lies over a running game, so its box must not take touches.
    box.getComponent<platform::Image>()->raycastTarget = false;
    platform::Text& text = k.label(box, "PopupText", "", {0.5f, 0.5f}, {0, 0}, {690, 140}, look::kHeading);
    text.bold = true;
    // The component sits on the root, which starts inactive, and it is the component, not the
    // root, that the Screens record keeps.
    auto& popup = root.addComponent<PopupInfo>();
    popup.label = &text;
    popup.show_time = 2;
    popup.flash_time = 1;
    root.setActive(false);
    s.popup = &popup;
}

// Why the game could not save: a strip at the top, over everything, that lets touches through.
void buildSaveNotice(Screens& s) {
    ScreenKit& k = s.kit;
    GameObject& root = k.screen(screen_names::SaveNotice, layer::SaveNotice);
    platform::Image& strip =
        k.panel(root, "SaveNoticeBox", {0.5f, 1}, {0, -12}, {1100, 64}, {0.30f, 0.07f, 0.05f, 0.92f});
    strip.raycastTarget = false;
    // The component goes on the root and is given the strip as its banner, so it can stay on while
    // the strip is hidden.
    auto& notice = root.addComponent<SaveNotice>();
    notice.banner = strip.gameObject();
    notice.label =
        &k.label(strip.gameObject(), "SaveNoticeText", "", {0.5f, 0.5f}, {0, 0}, {1080, 56}, look::kSmall);
    // Only the strip is hidden: with the root off, the component on it would be off as well.
    // Nothing is stored in the Screens record, so the notice is not reached from there.
    strip.gameObject().setActive(false);
}

// The rate-the-app window: its own canvas, always on, with the window hidden until asked for.
void buildRateUs(Screens& s, const ScreenRefs& refs) {
    ScreenKit& k = s.kit;
    GameObject& root = k.screen(screen_names::RateUs, layer::RateUs);
    GameObject& window =
        k.panel(root, "RateUsWindow", {0.5f, 0.5f}, {0, 0}, {1280, 720}, look::kShade).gameObject();
    // Stretching replaces the 1280 by 720 given above, so the shade covers the canvas at other
    // sizes too. The corners are squared next, as rounded ones would leave the screen's corners
    // uncovered.
    window.getComponent<platform::RectTransform>()->stretch();
    window.getComponent<platform::Image>()->cornerRadius = 0;
    GameObject& box = k.panel(window, "Box", {0.5f, 0.5f}, {0, 0}, {640, 340}, look::kDialog).gameObject();
    k.label(box, "Title", "ENJOYING LOGHAUL?", {0.5f, 1}, {0, -24}, {600, 70}, look::kHeading, look::kAccent)
        .bold = true;
    k.label(box, "Hint", "A rating helps other drivers find the game.", {0.5f, 0.5f}, {0, 20}, {600, 60},
            look::kBody);
    auto& dialog = root.addComponent<platform::RateUsDialog>();
    dialog.window = window;
    dialog.rateButton =
        &k.button(box, "RateUsRate", "RATE", {0.5f, 0}, {-150, 24}, {260, 80}, {}, look::kAccent, look::kInk);
    dialog.laterButton = &k.button(box, "RateUsLater", "LATER", {0.5f, 0}, {150, 24}, {260, 80}, {});
    // Focus starts on RATE, while the back key means LATER.
    dialog.rateButton->defaultFocus = true;
    dialog.laterButton->backButton = true;
    dialog.storeAddress = refs.storeAddress;
    // The dialog stays active on the root and shows this window when it is asked to.
    window.setActive(false);
    s.rateUs = &dialog;
}

}  // namespace loghaul::content
