/*
 * Builds the hidden tutorial panel and stores both its root and its Tutorial component in the
 * screen set. The OK button only forwards to the HUD, so the paging is decided there and not here.
 */
#include "content/screens/MenuScreens.h"
#include "content/screens/Screens.h"
#include "platform/ui/Text.h"
#include "ui/Tutorial.h"
#include "ui/UIMaster.h"

namespace loghaul::content {

// The tutorial panel over the HUD: one message at a time, and a button that pages on.
void buildTutorialPanel(Screens& s) {
    ScreenKit& k = s.kit;
    platform::GameObject& root = k.screen(screen_names::TutorialPanel, layer::Tutorial);
    k.shade(root, {0.02f, 0.02f, 0.03f, 0.55f});
    platform::GameObject& box = k.panel(root, "TutorialBox", {0.5f, 0.5f}, {0, 20}, {900, 420}).gameObject();
    k.label(box, "TutorialTitle", "HOW TO PLAY", {0.5f, 1}, {0, -20}, {800, 50}, look::kHeading,
            look::kAccent)
        .bold = true;
    platform::Text& text = k.label(box, "TutorialText", "", {0.5f, 0.5f}, {0, 10}, {820, 230}, look::kBody);
    text.wrap = true;
    text.minFontSize = 18;
    platform::Ref<UIMaster> hud = s.hud;
    k.button(
         box, "CloseTutorial", "OK", {0.5f, 0}, {0, 24}, {260, 80}, [hud] { hud->CloseTutorial(); },
         look::kAccent, look::kInk)
        .defaultFocus = true;

    // The message label starts empty and is handed over as a raw pointer, so it must not be
    // destroyed before the component on the panel's root.
    auto& tutorial = root.addComponent<Tutorial>();
    tutorial.textField = &text;
    root.setActive(false);
    s.tutorialPanel = &root;
    s.tutorial = &tutorial;
}

}  // namespace loghaul::content
