/*
 * Works the drivetrain switches of a shipped game by HUD button, key, pad and directly through the
 * truck's controls, and checks what each tap changes. A snapshot of rules, truck and HUD is taken
 * around every tap in the first test; the HUD's snapshot is the reference for the key and the pad,
 * and each tap is undone before the next so that all start alike. A step spends the taps it takes,
 * so the tests look for them in the last step's controls.
 */
#include <gtest/gtest.h>

#include <string>

#include "gameplay/GameMaster.h"
#include "platform/input/Input.h"
#include "platform/ui/Scrollbar.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/ShippedGame.h"
#include "ui/UIMaster.h"

using namespace platform;

namespace {

// What a drivetrain switch changes: the rules' flags, the truck, and the HUD's look.
struct Drivetrain {
    bool lowGear, diffLock, reverse, automatic, truckDiffLock;
    float torque, maxspeed, selector;
    bool lowOnShown, diffOnShown;
    // Compares every field, the floats exactly, so torque, top speed and selector must return to
    // the very same values.
    bool operator==(const Drivetrain&) const = default;
};

// Lets a failed comparison print the fields by name.
std::ostream& operator<<(std::ostream& o, const Drivetrain& d) {
    return o << "low " << d.lowGear << " diff " << d.diffLock << " reverse " << d.reverse << " automatic "
             << d.automatic << " truck diff " << d.truckDiffLock << " torque " << d.torque << " maxspeed "
             << d.maxspeed << " selector " << d.selector << " LOW shown " << d.lowOnShown << " DIFF shown "
             << d.diffOnShown;
}

struct TapWorld : loghaul::test::ShippedGame {
    TapWorld() {
        run(0.2f);
        startCareer(0, 1.0f);
    }
    Input& input() { return ui->input(); }
    Drivetrain now() {
        // Filled by position, so this order must follow the order of the struct's fields.
        return {gm->lowGear,         gm->diffLock,
                truck->reverseGear,  truck->automaticGear,
                truck->diffLock,     truck->engineTorque,
                truck->maxspeed,     loghaul::UIMaster::instance->gearBoxScrollbar->value(),
                active("LowGearOn"), active("DiffLockOn")};
    }
    // Runs a few frames; whether a step drove with that tap in its controls.
    bool stepsTook(bool DrivetrainTaps::*field) {
        // The step done before this call counts too, and hits are gathered frame by frame because
        // lastStep may since describe a newer step without the tap.
        bool took = truck->lastStep.taps.*field;
        for (int i = 0; i < 4; ++i) {
            frames(1);
            took = took || truck->lastStep.taps.*field;
        }
        return took;
    }
};

}  // namespace

// A player's key, pad button and click on the HUD button each become the same tap in the truck's
// controls, and leave the truck and the HUD the same.
TEST(DrivetrainTaps, KeyPadAndHudButtonReachTheSameControlsFieldAndTheSameTruck) {
    enum class Way { Key, Pad, Hud };
    struct Switch {
        const char* name;
        bool DrivetrainTaps::*field;
        Key key;
        GamepadButton pad;
        const char* button;  // the one that shows before the tap
    };
    const Switch switches[] = {
        {"low gear", &DrivetrainTaps::lowGear, Key::Z, GamepadButton::DPadDown, "LowGearOff"},
        {"diff lock", &DrivetrainTaps::diffLock, Key::X, GamepadButton::LeftStick, "DiffLockOff"},
        {"reverse", &DrivetrainTaps::gearSelector, Key::Q, GamepadButton::LeftShoulder, "GearBoxButton"},
    };
    TapWorld w;
    ASSERT_EQ(w.gm->gameState, loghaul::GameState::Play);
    w.input().gamepadConnected(0);
    const Drivetrain start = w.now();
    for (const Switch& s : switches) {
        Drivetrain byHud{};
        // The HUD has to go first: its snapshot fills byHud, which the key and the pad are then
        // compared with.
        for (Way way : {Way::Hud, Way::Key, Way::Pad}) {
            const std::string what = std::string(s.name) + " by " +
                                     (way == Way::Hud   ? "the HUD"
                                      : way == Way::Key ? "the key"
                                                        : "the pad");
            ASSERT_TRUE(w.canPress(s.button)) << what;
            switch (way) {
                case Way::Hud:
                    ASSERT_TRUE(w.ui->press(s.button)) << what;
                    break;
                case Way::Key:
                    w.input().keyEvent(s.key, true);
                    break;
                case Way::Pad:
                    w.input().gamepadButton(0, s.pad, true);
                    break;
            }
            EXPECT_TRUE(w.stepsTook(s.field)) << what;
            // The key or pad button stays down through the frames above and must still count as
            // one tap; a second would switch back and the state would no longer match the HUD's.
            if (way == Way::Key) w.input().keyEvent(s.key, false);
            if (way == Way::Pad) w.input().gamepadButton(0, s.pad, false);
            const Drivetrain after = w.now();
            // Without this, a tap that changed nothing in any of the three ways would pass, since
            // all snapshots would be equal.
            EXPECT_NE(after, start) << what;
            if (way == Way::Hud) {
                byHud = after;
            } else {
                EXPECT_EQ(after, byHud) << what;
            }
            // Back as it was, with the button that shows now.
            w.press(s.field == &DrivetrainTaps::gearSelector ? "GearBoxButton"
                    : s.field == &DrivetrainTaps::lowGear    ? "LowGearOn"
                                                             : "DiffLockOn");
            w.frames(2);
            // The whole snapshot must return, so undoing the diff lock also has to put the
            // automatic gear flag back as it was.
            EXPECT_EQ(w.now(), start) << what << ", tapped back";
        }
        // That the three ways agree does not show what the tap did, so the HUD's snapshot is
        // checked here for each switch's own effect.
        if (s.field == &DrivetrainTaps::lowGear) {
            EXPECT_TRUE(byHud.lowGear && byHud.lowOnShown);
            EXPECT_EQ(byHud.torque, w.gm->lgTorque);
            EXPECT_EQ(byHud.maxspeed, w.gm->lgMaxSpeed);
        } else if (s.field == &DrivetrainTaps::diffLock) {
            EXPECT_TRUE(byHud.diffLock && byHud.truckDiffLock && byHud.diffOnShown);
            EXPECT_FALSE(byHud.automatic);
        } else {
            EXPECT_TRUE(byHud.reverse);
            EXPECT_EQ(byHud.selector, 1.0f);
        }
    }
}

// A driver that fills nothing but the truck's controls reaches low gear and the diff lock, each
// tap once; none where the HUD's switches are out of reach (crane control).
TEST(DrivetrainTaps, DrivingWithOnlyTheControlsReachesLowGearAndTheDiffLock) {
    TapWorld w;
    w.drive(0, 1);
    w.truck->controls.taps.lowGear = true;
    w.truck->controls.taps.diffLock = true;
    w.frames(1);
    EXPECT_TRUE(w.gm->lowGear);
    EXPECT_TRUE(w.gm->diffLock);
    EXPECT_TRUE(w.truck->diffLock);
    EXPECT_EQ(w.truck->engineTorque, w.gm->lgTorque);
    EXPECT_TRUE(w.active("LowGearOn"));
    EXPECT_TRUE(w.active("DiffLockOn"));
    EXPECT_EQ(w.truck->controls.taps, DrivetrainTaps{}) << "spent by the step";
    w.frames(5);
    EXPECT_TRUE(w.gm->lowGear) << "taken once";

    w.press("CraneButton");
    ASSERT_TRUE(w.active("CloseCraneControls"));
    w.truck->controls.taps.lowGear = true;
    w.frames(2);
    EXPECT_TRUE(w.gm->lowGear) << "out of reach in crane control";
    w.press("CloseCraneControls");
    // Low gear is still on from the first tap, so this one, back within reach, switches it off.
    w.truck->controls.taps.lowGear = true;
    w.frames(1);
    EXPECT_FALSE(w.gm->lowGear);
    EXPECT_TRUE(w.active("LowGearOff"));
}
