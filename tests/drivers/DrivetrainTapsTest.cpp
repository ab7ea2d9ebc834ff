#include <gtest/gtest.h>

#include <string>

#include "gameplay/GameMaster.h"
#include "platform/input/Input.h"
#include "platform/ui/Scrollbar.h"
#include "platform/vehicle/VehicleController.h"
#include "drivers/scenario/GameProbe.h"
#include "tests/support/ShippedGame.h"
#include "ui/UIMaster.h"

using namespace platform;

namespace {

// What a drivetrain switch changes: the rules' flags, the truck, and the HUD's look.
struct Drivetrain {
    bool lowGear, diffLock, reverse, automatic, truckDiffLock;
    float torque, maxspeed, selector;
    bool lowOnShown, diffOnShown;
    bool operator==(const Drivetrain&) const = default;
};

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
        return {gm->lowGear,         gm->diffLock,
                truck->reverseGear,  truck->automaticGear,
                truck->diffLock,     truck->engineTorque,
                truck->maxspeed,     loghaul::UIMaster::current().gearBoxScrollbar->value(),
                active("LowGearOn"), active("DiffLockOn")};
    }
    // Runs a few frames; whether a step drove with that tap in its controls.
    bool stepsTook(bool DrivetrainTaps::*field) {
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
            if (way == Way::Key) w.input().keyEvent(s.key, false);
            if (way == Way::Pad) w.input().gamepadButton(0, s.pad, false);
            const Drivetrain after = w.now();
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
            EXPECT_EQ(w.now(), start) << what << ", tapped back";
        }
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
// tap once.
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
    EXPECT_TRUE(w.gm->diffLock) << "taken once";
}

// The keys tap a switch only where its button could be pressed, as they pressed it before: not in
// crane control; but a tap made before crane control opens in the same frame still counts.
TEST(DrivetrainTaps, KeysTapWhereTheButtonShowsThenTheStepTakesIt) {
    TapWorld w;
    auto tapKeys = [&w](std::initializer_list<Key> keys) {
        for (Key k : keys) w.input().keyEvent(k, true);
        w.frames(2);
        for (Key k : keys) w.input().keyEvent(k, false);
        w.frames(2);
    };
    tapKeys({Key::C});
    ASSERT_TRUE(w.active("CloseCraneControls"));
    tapKeys({Key::Z});
    EXPECT_FALSE(w.gm->lowGear) << "no low gear from crane control";
    tapKeys({Key::C});
    ASSERT_TRUE(w.active("LowGearOff"));
    // Low gear's key is read before the crane's, as when both pressed the HUD's buttons.
    tapKeys({Key::Z, Key::C});
    EXPECT_TRUE(w.active("CloseCraneControls"));
    EXPECT_TRUE(w.gm->lowGear);
    EXPECT_EQ(w.truck->engineTorque, w.gm->lgTorque);
}

// The autopilot decides on the gear it has asked for: a frame that runs no physics step (60 frames
// a second over 50 steps) leaves its tap on the way, and it must not tap again or wait for it.
TEST(DrivetrainTaps, AutopilotsTapCountsAsAskedUntilAStepTakesIt) {
    TapWorld w;
    w.drive(0, 1);
    loghaul::content::GameProbe probe(w.engine);
    ASSERT_FALSE(probe.reverseAsked());
    ASSERT_TRUE(probe.tap(&DrivetrainTaps::gearSelector));
    EXPECT_TRUE(probe.reverseAsked());
    w.engine.runFrame(0.0);  // no step
    EXPECT_FALSE(w.truck->reverseGear);
    EXPECT_TRUE(probe.reverseAsked());
    w.frames(1);
    EXPECT_TRUE(w.truck->reverseGear);
    EXPECT_TRUE(probe.reverseAsked());
    EXPECT_EQ(w.truck->controls.taps, DrivetrainTaps{});

    ASSERT_TRUE(probe.tap(&DrivetrainTaps::lowGear));
    EXPECT_TRUE(probe.lowGearAsked());
    ASSERT_TRUE(probe.tap(&DrivetrainTaps::lowGear));
    EXPECT_FALSE(probe.lowGearAsked()) << "a second tap takes the first back";
    w.frames(1);
    EXPECT_FALSE(w.gm->lowGear);
}
