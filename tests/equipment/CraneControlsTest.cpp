// The crane worked as a player works it in the shipped game: the keys and pad through the
// bindings, as a window's events arrive, and a finger on the crane screen's sliders. Each reaches
// the same joints at the same speed and stops at the same limits.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "equipment/Manipulator.h"
#include "equipment/ManipulatorScrollbar.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/math/Angles.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"
#include "support/ShippedGame.h"

namespace {

using loghaul::Manipulator;
using loghaul::test::kShippedStep;
using loghaul::test::ShippedGame;
using platform::GameObject;
using platform::GamepadAxis;
using platform::GamepadButton;
using platform::Input;
using platform::Key;

// "Crane school", the first level that loads logs.
constexpr int kCraneSchool = 2;
constexpr int kPad = 0;

// A mirrored read-back stands for a pitch past 90, one above 180 for a negative pitch.
float truePitch(const glm::vec3& e) {
    const bool mirrored = std::abs(platform::angles::deltaAngle(0, e.y)) >= 90;
    return platform::angles::deltaAngle(0, mirrored ? 180 - e.x : e.x);
}
float pitch(GameObject& o) {
    return truePitch(o.transform().localEulerAngles());
}
float yaw(GameObject& o) {
    return o.transform().localEulerAngles().y;
}

struct CraneGame : ShippedGame {
    CraneGame() {
        frames(2);  // the start menu comes up first
        startCareer(kCraneSchool, 2);
        EXPECT_EQ(gm->gameState, loghaul::GameState::Play);
        input().gamepadConnected(kPad);
        press("CraneButton");
        EXPECT_TRUE(active("CloseCraneControls")) << "in crane control";
    }
    int finger = 0;
    Input& input() { return ui->input(); }
    Manipulator& crane() { return *parts->truck.manipulator; }
    // A finger on a slider of the crane screen, near the top (+) or the bottom (-) of its track.
    int fingerOn(const char* slider, bool top) {
        const platform::UiRect r = object(slider)->getComponent<platform::RectTransform>()->screenRect();
        const int finger = input().freeFingerId();
        input().touchBegin(finger, {r.centre().x, r.y + r.height * (top ? 0.8f : 0.2f)});
        return finger;
    }
};

// One way of holding "boom 1 up".
struct Way {
    const char* name;
    std::function<void(CraneGame&, bool)> hold;
};

const Way kBoom1Up[] = {
    {"key I", [](CraneGame& g, bool on) { g.input().keyEvent(Key::I, on); }},
    {"pad right stick",
     [](CraneGame& g, bool on) { g.input().gamepadAxis(kPad, GamepadAxis::RightY, on ? 1 : 0); }},
    {"finger on the slider",
     [](CraneGame& g, bool on) {
         if (on)
             g.finger = g.fingerOn("Boom1Slider", true);
         else
             g.input().touchEnd(g.finger, {0, 0});
     }},
};

TEST(CraneControls, EveryWayOfHoldingBoomOneMovesItAtTheSlidersRateToItsLimitAndReleaseStopsIt) {
    CraneGame g;
    GameObject& boom = *g.crane().unit1;
    const float limit = g.crane().unit1def;  // the working pose's upper limit
    ASSERT_NEAR(limit, 30, 1e-3f);
    // Each frame covers this share of the way left to the limit.
    const float share = kShippedStep * g.crane().sensitivity;
    for (const Way& way : kBoom1Up) {
        SCOPED_TRACE(way.name);
        g.crane().ReleaseAll();
        g.frames(2);
        ASSERT_NEAR(pitch(boom), 0, 1e-3f);
        way.hold(g, true);
        g.frames(2);  // what is fed takes effect at the start of a frame
        ASSERT_GT(pitch(boom), 0) << "it moves";
        EXPECT_TRUE(g.crane().hydSound->isPlaying());
        for (int i = 0; i < 40; ++i) {
            const float before = pitch(boom);
            g.frames(1);
            ASSERT_NEAR(pitch(boom), before + (limit - before) * share, 1e-3f) << "frame " << i;
        }
        way.hold(g, false);
        g.frames(2);
        const float stopped = pitch(boom);
        EXPECT_LT(stopped, limit - 1) << "stopped short of the limit";
        g.frames(25);
        EXPECT_EQ(pitch(boom), stopped) << "released, it stays";
        EXPECT_FALSE(g.crane().hydSound->isPlaying());

        way.hold(g, true);
        float highest = stopped;
        for (int i = 0; i < 750; ++i) {
            g.frames(1);
            highest = std::max(highest, pitch(boom));
        }
        EXPECT_NEAR(pitch(boom), limit, 0.05f) << "at its limit";
        EXPECT_LE(highest, limit + 1e-3f) << "and never past it";
        way.hold(g, false);
        g.frames(2);
    }
}

// A key or pad control held for a second (or until the joint has settled), what it moved.
struct JointCase {
    const char* name;
    std::function<void(Input&, bool)> hold;
    std::function<GameObject&(Manipulator&)> joint;
    bool turns;      // a yaw joint at 30 degrees a second; otherwise a pitch joint to its limit
    float expected;  // degrees turned in a second (signed), or the true pitch it settles at
};

auto key(Key k) {
    return [k](Input& in, bool on) { in.keyEvent(k, on); };
}
auto padButton(GamepadButton b) {
    return [b](Input& in, bool on) { in.gamepadButton(kPad, b, on); };
}
auto padAxis(GamepadAxis a, float v) {
    return [a, v](Input& in, bool on) { in.gamepadAxis(kPad, a, on ? v : 0); };
}

GameObject& base(Manipulator& m) {
    return *m.rotTransform;
}
GameObject& boom1(Manipulator& m) {
    return *m.unit1;
}
GameObject& boom2(Manipulator& m) {
    return *m.unit2;
}
GameObject& rotator(Manipulator& m) {
    return *m.unit3;
}
GameObject& jawTop(Manipulator& m) {
    return *m.unit4_top;
}
GameObject& jawBottom(Manipulator& m) {
    return *m.unit4_bottom;
}

TEST(CraneControls, EachCraneKeyAndPadControlWorksItsJoint) {
    const JointCase cases[] = {
        {"base right, L", key(Key::L), base, true, 30},
        {"base left, pad right stick", padAxis(GamepadAxis::RightX, -1), base, true, -30},
        {"boom 1 down, K", key(Key::K), boom1, false, -39.7f},
        // Past 90 the boom reads back mirrored and goes on the same way, over the top.
        {"boom 2 up and over, T", key(Key::T), boom2, false, 180},
        {"boom 2 down, pad left stick", padAxis(GamepadAxis::LeftY, -1), boom2, false, -60},
        {"grapple turn right, O", key(Key::O), rotator, true, 30},
        {"grapple turn left, D-pad", padButton(GamepadButton::DPadLeft), rotator, true, -30},
        {"grapple close, F: top jaw", key(Key::F), jawTop, false, 0},
        {"grapple close, pad A: bottom jaw", padButton(GamepadButton::A), jawBottom, false, -4},
    };
    CraneGame g;
    for (const JointCase& c : cases) {
        SCOPED_TRACE(c.name);
        g.crane().ReleaseAll();
        g.frames(2);
        GameObject& j = c.joint(g.crane());
        const float startYaw = yaw(j);
        c.hold(g.input(), true);
        g.frames(1);  // takes effect from the next frame on
        if (c.turns) {
            g.frames(50);
            EXPECT_NEAR(platform::angles::deltaAngle(startYaw, yaw(j)), c.expected, 0.7f);
        } else {
            g.run(25);
            EXPECT_NEAR(platform::angles::deltaAngle(c.expected, pitch(j)), 0, 0.1f);
        }
        c.hold(g.input(), false);
        g.frames(2);
    }
}

TEST(CraneControls, OutsideCraneControlTheCraneKeysMoveNothing) {
    CraneGame g;
    g.press("CloseCraneControls");
    ASSERT_FALSE(g.active("CloseCraneControls"));
    Manipulator& m = g.crane();
    const float b1 = pitch(*m.unit1), b2 = pitch(*m.unit2), turn = yaw(*m.rotTransform);
    for (Key k : {Key::I, Key::T, Key::L, Key::O, Key::F}) g.input().keyEvent(k, true);
    g.input().gamepadAxis(kPad, GamepadAxis::RightY, 1);
    g.run(1);
    EXPECT_EQ(pitch(*m.unit1), b1);
    EXPECT_EQ(pitch(*m.unit2), b2);
    EXPECT_EQ(yaw(*m.rotTransform), turn);
}

TEST(CraneControls, AReleasedSliderSpringsBackAndAHiddenOneIsRecentred) {
    CraneGame g;
    loghaul::ManipulatorScrollbar& slider = *g.crane().unit2Scroll;
    const int finger = g.fingerOn("Boom2Slider", false);
    g.frames(5);
    ASSERT_TRUE(slider.pressed);
    const float held = slider.value;
    EXPECT_LT(held, 0.5f);
    EXPECT_LT(pitch(*g.crane().unit2), -1) << "held below the centre, the second boom goes down";
    g.input().touchEnd(finger, {0, 0});
    g.frames(1);
    EXPECT_FALSE(slider.pressed);
    EXPECT_EQ(slider.scrollbar->value(), 0.5f) << "the widget springs back";
    EXPECT_EQ(slider.value, held) << "the last value is kept";
    const float stopped = pitch(*g.crane().unit2);
    g.frames(10);
    EXPECT_EQ(pitch(*g.crane().unit2), stopped);

    g.fingerOn("Boom2Slider", true);
    g.frames(3);
    ASSERT_TRUE(slider.pressed);
    g.press("CloseCraneControls");
    EXPECT_FALSE(slider.pressed) << "hiding the crane screen lets go";
    EXPECT_EQ(slider.value, 0.5f);
    const float hidden = pitch(*g.crane().unit2);
    g.frames(10);
    EXPECT_EQ(pitch(*g.crane().unit2), hidden);
}

}  // namespace
