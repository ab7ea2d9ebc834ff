/*
 * Builds the screen that asks for a steering scheme: one card each for wheel, arrows and tilt,
 * made from a small table that pairs a name and caption with a HUD operation and a drawing
 * function. A pick hides the screen, runs the HUD operation, and then copies the scheme from the
 * data container into the player profile. The screen is left hidden, with its root stored in the
 * screen set.
 */
#include "content/screens/MenuScreens.h"
#include "content/screens/Screens.h"
#include "data/PlayerData.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/Masters.h"
#include "ui/UIMaster.h"

namespace loghaul::content {

namespace {

// A small picture of each scheme above its button.
void wheelPicture(ScreenKit& k, platform::GameObject& card) {
    platform::Image& ring = k.panel(card, "Picture", {0.5f, 1}, {0, -30}, {120, 120}, look::kPaper);
    ring.sprite = "Circle";
    ring.raycastTarget = false;
    // 84 inside 120 leaves a rim of 18 all round. The spoke's 110 is wider than the hole but
    // shorter than the ring, so its ends stay on the rim.
    platform::Image& inner =
        k.panel(ring.gameObject(), "Inner", {0.5f, 0.5f}, {0, 0}, {84, 84}, look::kPanel);
    inner.sprite = "Circle";
    inner.raycastTarget = false;
    k.panel(ring.gameObject(), "Spoke", {0.5f, 0.5f}, {0, 0}, {110, 14}, look::kPaper).raycastTarget = false;
}

void arrowsPicture(ScreenKit& k, platform::GameObject& card) {
    platform::GameObject& p =
        k.panel(card, "Picture", {0.5f, 1}, {0, -30}, {200, 120}, {0, 0, 0, 0}).gameObject();
    k.label(p, "Left", "<", {0, 0.5f}, {0, 0}, {90, 110}, 90).bold = true;
    k.label(p, "Right", ">", {1, 0.5f}, {0, 0}, {90, 110}, 90).bold = true;
}

void tiltPicture(ScreenKit& k, platform::GameObject& card) {
    platform::Image& phone = k.panel(card, "Picture", {0.5f, 1}, {0, -40}, {150, 80}, look::kPaper);
    phone.raycastTarget = false;
    // Only the outer shape is turned; the display added below is its child and tilts with it.
    phone.rectTransform().transform().setLocalEulerAngles({0, 0, 15});
    k.panel(phone.gameObject(), "Screen", {0.5f, 0.5f}, {0, 0}, {120, 60}, look::kPanel).raycastTarget =
        false;
}

}  // namespace

// Shown over the menus (or a running freeride level) on the first run; a pick also closes it.
void keepSteeringInProfile() {
    // Without a profile the pick still holds in the data container; only the copy into the profile
    // is skipped.
    if (!PlayerData::instance) {
        platform::Log::error("steering choice: no profile to keep it in");
        return;
    }
    PlayerData::current().SetSteeringType(static_cast<int>(DataContainer::current().controlType));
}

void buildSteeringChoice(Screens& s) {
    ScreenKit& k = s.kit;
    platform::GameObject& root = k.screen(screen_names::SteeringChoice, layer::Steering);
    k.shade(root, {0.02f, 0.02f, 0.03f, 0.86f});
    k.label(root, "Title", "HOW DO YOU WANT TO STEER?", {0.5f, 1}, {0, -80}, {1100, 80}, look::kHeading)
        .bold = true;
    k.label(root, "Hint", "You can change this later on the pause screen.", {0.5f, 0}, {0, 60}, {1000, 40},
            look::kSmall);

    platform::Ref<UIMaster> hud = s.hud;
    platform::Ref<platform::GameObject> screen = root;
    struct Choice {
        const char* name;
        const char* text;
        void (UIMaster::*op)();
        void (*picture)(ScreenKit&, platform::GameObject&);
    };
    const Choice choices[] = {{"ControlsDriveWheel", "WHEEL", &UIMaster::ControlsDriveWheel, wheelPicture},
                              {"ControlsArrows", "ARROWS", &UIMaster::ControlsArrows, arrowsPicture},
                              {"ControlsGyro", "TILT", &UIMaster::ControlsGyro, tiltPicture}};
    // Card centres fall at -360, 0 and 360; with a width of 300 that leaves 60 between neighbours.
    float x = -360;
    for (const Choice& c : choices) {
        platform::GameObject& card =
            k.panel(root, std::string(c.name) + "Card", {0.5f, 0.5f}, {x, 0}, {300, 300}).gameObject();
        c.picture(k, card);
        // Copied out of the table, which is local and gone by the time a button is pressed;
        // capturing c by reference would dangle.
        auto op = c.op;
        // The screen closes first: the scheme may go straight on to the level's tutorial.
        k.button(
            card, c.name, c.text, {0.5f, 0}, {0, 24}, {240, 80},
            [hud, screen, op] {
                screen->setActive(false);
                ((*hud).*op)();
                // Must come after the operation: it copies whatever scheme the container holds at
                // that moment, so an earlier call would miss a change the operation makes.
                keepSteeringInProfile();
            },
            look::kAccent, look::kInk);
        x += 360;
    }
    // A desktop has no tilt sensor; there tilt steering takes the keys' and the pad's steer axis.
    const auto* input = k.scene().engine().find<platform::Input>();
    // An engine without an Input counts as having no sensor. The note's x of 360 is where the loop
    // put the third card, so it belongs under TILT and has to move if the table is reordered.
    if (!input || !input->hasTiltSensor()) {
        platform::Text& note =
            k.label(root, "NoTiltNote", "No tilt sensor here: TILT steers with the keys and the pad's stick.",
                    {0.5f, 0.5f}, {360, -195}, {320, 70}, look::kSmall, look::kAccent);
        note.wrap = true;
        note.minFontSize = 14;
    }
    root.setActive(false);
    s.steeringChoice = &root;
}

}  // namespace loghaul::content
