/*
 * Puts input on a simulated crane, runs frames and compares the joints' Euler readings with angles
 * worked out by hand. The tests cover the rest poses, the turning sticks, the slider-driven booms
 * and jaws, the levelling of the rotator, the smooth return of the base and a missing joint. The
 * rest pose underlies the others, because it stores the reference angles from which the jaw limits
 * and the levelling are measured. Readings wrap at 360 and mirror past a pitch of 90, so
 * comparisons that may cross those points go through truePitch or deltaAngle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CraneRigFixture.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace crane_test;

namespace {

// In degrees. Tight enough for a joint that was set directly or left alone; angles built up over
// many frames get looser bounds of their own.
constexpr float kEps = 1e-3f;

// --- rest poses -----------------------------------------------------------------------------

TEST(CraneRestPose, ReleaseAllCapturesTheWorkingLimits) {
    CraneRig r;
    // Base and first boom are knocked out of place beforehand, so the zeros expected below can
    // only come from ReleaseAll.
    r.base->transform().setLocalEulerAngles({0, 77, 0});
    r.boom1->transform().setLocalEulerAngles({-20, 0, 0});
    r.crane->ReleaseAll();
    EXPECT_NEAR(CraneRig::yaw(r.base), 0, kEps);
    EXPECT_NEAR(CraneRig::pitch(r.boom1), 0, kEps);
    EXPECT_NEAR(CraneRig::pitch(r.jawTop), 30, kEps);
    EXPECT_NEAR(CraneRig::pitch(r.jawBottom), 326, kEps);
    // The stored 30 is not the boom's pose, which is 0; it equals the reading at which the first
    // boom stops when its slider is held at 1.
    EXPECT_NEAR(r.crane->unit1def, 30, kEps);
    EXPECT_NEAR(r.crane->unit2def, 0, kEps);
    EXPECT_NEAR(r.crane->unit4tdef, 30, kEps);
    EXPECT_NEAR(r.crane->unit4bdef, 326, kEps);
    EXPECT_NEAR(r.crane->unit3rotX, 0, kEps);
    EXPECT_NEAR(r.crane->unit3rotZ, 0, kEps);
}

// Folding shifts the lower jaw and its stored angle together, from 326 to 356. Jaw travel is
// counted from the stored angle, so the lower jaw's range moves from 326..356 to 356..386.
TEST(CraneRestPose, ReleaseUpFoldsTheGrapple) {
    CraneRig r;
    r.crane->ReleaseUp();
    EXPECT_NEAR(CraneRig::pitch(r.rotator), 20.9f, kEps);
    EXPECT_NEAR(CraneRig::pitch(r.jawBottom), 356, kEps);
    EXPECT_NEAR(r.crane->unit3rotX, 20.9f, kEps) << "the rotator's world pitch on a level car";
    EXPECT_NEAR(r.crane->unit4bdef, 356, kEps);
    EXPECT_NEAR(r.crane->unit1def, 30, kEps);
}

// With the crane at rest the rotator has no tilt of its own, so a local capture would store 0. The
// world capture picks up the car's roll of 8, and that is the value the levelling later holds.
TEST(CraneRestPose, CapturesTheRotatorInTheWorldOfATiltedCar) {
    CraneRig r;
    r.car.transform().setLocalEulerAngles({0, 40, 8});  // parked across a slope
    r.crane->ReleaseAll();
    const glm::vec3 w = r.rotator->transform().eulerAngles();
    EXPECT_NEAR(r.crane->unit3rotZ, w.z, kEps);
    EXPECT_NEAR(r.crane->unit3rotX, w.x, kEps);
    EXPECT_NEAR(r.crane->unit3rotZ, 8, 0.01f);
}

// --- the two sticks -------------------------------------------------------------------------

struct SlewCase {
    // Also decides which joint is read back: the base for kBaseAxis, otherwise the rotator.
    const char* axis;
    float deflection;
    double frameTime;
    int frames;
    float expectedYaw;  // read back
};

class CraneSlew : public testing::TestWithParam<SlewCase> {};

TEST_P(CraneSlew, TurnsAtThirtyDegreesPerSecondWhateverTheDeflection) {
    const SlewCase& c = GetParam();
    CraneRig r;
    r.engine.time().maximumDeltaTime = 2;  // let a long frame through unclipped
    r.stick(c.axis, c.deflection);
    r.frames(c.frames, c.frameTime);
    // Wrapping one side in std::string compares the characters; two bare char pointers would
    // compare addresses.
    const GameObject* joint = std::string(c.axis) == Manipulator::kBaseAxis ? r.base : r.rotator;
    EXPECT_NEAR(CraneRig::yaw(joint), c.expectedYaw, 0.01f);
    EXPECT_TRUE(r.sound->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Sticks, CraneSlew,
                         testing::Values(SlewCase{Manipulator::kBaseAxis, 1, 1.0 / 60, 60, 30},
                                         SlewCase{Manipulator::kBaseAxis, 0.15f, 1.0 / 60, 60, 30},
                                         SlewCase{Manipulator::kBaseAxis, -0.5f, 1.0 / 60, 30, 345},
                                         SlewCase{Manipulator::kBaseAxis, 1, 0.25, 8, 60},
                                         SlewCase{Manipulator::kBaseAxis, 1, 1.5, 1,
                                                  30},  // a frame over 1 s: 30 degrees
                                         SlewCase{Manipulator::kRotatorAxis, 1, 1.0 / 60, 60, 30},
                                         SlewCase{Manipulator::kRotatorAxis, -1, 0.1, 10, 330}));

// Both vertical axes are pushed fully while the horizontal ones stay centred, so any yaw or sound
// here would mean that an unused axis is being read.
TEST(CraneSticks, TheVerticalAxesAndACentredStickMoveNothing) {
    CraneRig r;
    r.stick("RotationStickVer", 1);
    r.stick("RotationHandVer", -1);
    r.frames(30);
    EXPECT_NEAR(CraneRig::yaw(r.base), 0, kEps);
    EXPECT_NEAR(CraneRig::yaw(r.rotator), 0, kEps);
    EXPECT_FALSE(r.crane->playSound);
    EXPECT_FALSE(r.sound->isPlaying());
}

// Thirty default frames make half a second, hence 15 degrees of yaw. The pitch is checked in world
// space, because levelling rewrites the rotator's rotation while the stick turns it and must not
// lose either part.
TEST(CraneSticks, TheRotatorKeepsItsPitchWhileItTurns) {
    CraneRig r;
    r.crane->ReleaseUp();  // rotator pitched 20.9 on a level car
    r.stick(Manipulator::kRotatorAxis, 1);
    r.frames(30);
    EXPECT_NEAR(CraneRig::yaw(r.rotator), 15, 0.05f);
    EXPECT_NEAR(r.rotator->transform().eulerAngles().x, 20.9f, 0.05f);
}

// --- rotator levelling ----------------------------------------------------------------------

TEST(CraneRotator, StaysLevelInTheWorldWhileTheBoomsMove) {
    // Both booms are lowered together, so their pitches add up and the rotator has to turn back
    // against the sum.
    CraneRig r;
    CraneRig::hold(*r.slider1, 0);
    CraneRig::hold(*r.slider2, 0);
    for (int i = 0; i < 120; ++i) {
        // Taken before the frame runs, so that the difference afterwards is exactly what this
        // frame added.
        const float p1 = truePitch(CraneRig::local(r.boom1)), p2 = truePitch(CraneRig::local(r.boom2));
        r.frame();
        // Levelled before the booms move in the same frame: off by at most that frame's travel.
        const float travel = std::abs(truePitch(CraneRig::local(r.boom1)) - p1) +
                             std::abs(truePitch(CraneRig::local(r.boom2)) - p2);
        const glm::vec3 w = r.rotator->transform().eulerAngles();
        // deltaAngle keeps a reading of 359.9 close to a target of 0; plain subtraction would
        // report nearly a full turn.
        ASSERT_LE(std::abs(angles::deltaAngle(w.x, r.crane->unit3rotX)), travel + 0.01f) << "frame " << i;
        ASSERT_NEAR(angles::deltaAngle(w.z, r.crane->unit3rotZ), 0, 0.01f) << "frame " << i;
    }
    // Guards against passing with a crane that stands still. After 120 frames of 1/60 s about 13
    // percent of the 39.7 degrees remains, which puts the boom near -34.
    EXPECT_LT(truePitch(CraneRig::local(r.boom1)), -20) << "the booms did move";
    // With the booms at rest, the next levelling has no later movement to lag behind, so the
    // one-frame allowance is dropped and the rotator must match its target closely.
    CraneRig::letGo(*r.slider1);
    CraneRig::letGo(*r.slider2);
    r.frame();
    const glm::vec3 w = r.rotator->transform().eulerAngles();
    EXPECT_NEAR(angles::deltaAngle(w.x, r.crane->unit3rotX), 0, 0.01f);
    EXPECT_NEAR(angles::angleBetween(r.rotator->transform().up(), glm::vec3(0, 1, 0)), 0, 0.05f);
}

// No stick or slider is touched: one frame must cancel a pitch of 6 and a roll of -4, which shows
// that levelling runs without any input.
TEST(CraneRotator, LevelsAgainWhenTheCarTilts) {
    CraneRig r;
    r.car.transform().setLocalEulerAngles({6, 0, -4});
    r.frame();
    const glm::vec3 w = r.rotator->transform().eulerAngles();
    EXPECT_NEAR(angles::deltaAngle(w.x, 0), 0, 0.01f);
    EXPECT_NEAR(angles::deltaAngle(w.z, 0), 0, 0.01f);
}

// --- sliders and joint limits ---------------------------------------------------------------

enum class Joint { Boom1, Boom2, JawTop, JawBottom };

// A limit is given as a reading, so it needs a yaw too. Past a pitch of 90 the same rotation reads
// with yaw and roll turned by 180, and limitYaw tells the two forms apart.
struct LimitCase {
    const char* name;
    Joint joint;
    float slider;  // held at this value
    float limit;   // the reading the joint settles at
    float limitYaw;
};

class CraneLimits : public testing::TestWithParam<LimitCase> {};

// The way to the limit is tested as well as the end point. Each frame's gap is compared with the
// one before, so a joint that overshoots or takes the long way round fails even if it settles
// correctly later.
TEST_P(CraneLimits, AJointHeldToOneSideSettlesAtItsLimitWithoutPassingIt) {
    const LimitCase& c = GetParam();
    CraneRig r;
    GameObject* joint = c.joint == Joint::Boom1    ? r.boom1
                        : c.joint == Joint::Boom2  ? r.boom2
                        : c.joint == Joint::JawTop ? r.jawTop
                                                   : r.jawBottom;
    // Both jaws share slider4; there is no separate slider for each.
    ManipulatorScrollbar* s = c.joint == Joint::Boom1   ? r.slider1
                              : c.joint == Joint::Boom2 ? r.slider2
                                                        : r.slider4;
    // Turns the reading into a continuous angle: 320.3 with yaw 0 becomes -39.7, and 0 with yaw
    // 180 becomes 180. Without this the second boom's upper limit would look like its starting
    // pose.
    const float limitPitch = truePitch({c.limit, c.limitYaw, c.limitYaw});
    const float startGap = std::abs(truePitch(CraneRig::local(joint)) - limitPitch);
    CraneRig::hold(*s, c.slider);
    float gap = startGap;
    // At 1/60 s per frame this is 20 seconds. Each frame covers a sixtieth of the remaining way,
    // so the gap shrinks to almost nothing, well inside the 0.05 allowed below.
    for (int i = 0; i < 1200; ++i) {
        r.frame();
        const float g = std::abs(truePitch(CraneRig::local(joint)) - limitPitch);
        // (Within a quarter degree of 90 the read-back cannot tell the two sides apart.)
        ASSERT_LE(g, gap + 0.6f) << "frame " << i << ": it only ever closes on its limit";
        gap = g;
    }
    const glm::vec3 e = CraneRig::local(joint);
    EXPECT_NEAR(angles::deltaAngle(e.x, c.limit), 0, 0.05f) << "reads " << e.x << ", " << e.y;
    EXPECT_NEAR(angles::deltaAngle(e.y, c.limitYaw), 0, 0.05f);
}

// Slider values such as 0.2 and 0.9 reach the full limit too, because the side of the centre picks
// the target. The two open-grapple cases begin at their limit and check that the jaw stays there.
INSTANTIATE_TEST_SUITE_P(FromTheWorkingRestPose, CraneLimits,
                         testing::Values(LimitCase{"boom1_down", Joint::Boom1, 0, 320.3f, 0},
                                         LimitCase{"boom1_up", Joint::Boom1, 1, 30, 0},
                                         LimitCase{"boom2_down", Joint::Boom2, 0.2f, 300, 0},
                                         // Past 90 it reads mirrored and goes on the same way, to a true 180.
                                         LimitCase{"boom2_up_over_the_top", Joint::Boom2, 0.9f, 0, 180},
                                         LimitCase{"grapple_closed_top", Joint::JawTop, 0, 0, 0},
                                         LimitCase{"grapple_closed_bottom", Joint::JawBottom, 0, 356, 0},
                                         LimitCase{"grapple_open_top", Joint::JawTop, 1, 30, 0},
                                         LimitCase{"grapple_open_bottom", Joint::JawBottom, 1, 326, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CraneSliders, EachFrameCoversTimesSensitivityOfTheRemainingWay) {
    struct Case {
        float sensitivity;
        double dt;
        float slider;
        float expected;  // boom1's reading after one frame from 0
    };
    for (const Case& c : {Case{1, 0.1, 0, 360 - 3.97f}, Case{2, 0.1, 0.01f, 360 - 7.94f}, Case{1, 0.1, 1, 3},
                          Case{0.5f, 0.2, 0.7f, 3}, Case{1, 0.25, 1, 7.5f}}) {
        CraneRig r;
        r.crane->sensitivity = c.sensitivity;
        CraneRig::hold(*r.slider1, c.slider);
        r.frame(c.dt);
        EXPECT_NEAR(CraneRig::pitch(r.boom1), c.expected, 0.01f) << c.sensitivity << " " << c.slider;
    }
}

// True pitch must keep rising although the raw reading climbs to 90 and then falls again. Code
// that steers by the raw pitch alone would turn back at the top, or get stuck there.
TEST(CraneSliders, TheSecondBoomCrossesNinetyAndComesBack) {
    CraneRig r;
    CraneRig::hold(*r.slider2, 1);
    float last = truePitch(CraneRig::local(r.boom2));
    bool sawMirrored = false;
    for (int i = 0; i < 600; ++i) {
        r.frame();
        const glm::vec3 e = CraneRig::local(r.boom2);
        const float p = truePitch(e);
        ASSERT_GE(p, last - 0.6f) << "frame " << i << " reads " << e.x << ", " << e.y;
        last = p;
        // A yaw more than 90 from 0 marks the mirrored form of the reading; a true pitch of 120,
        // for example, reads as pitch 60 with yaw 180.
        if (std::abs(angles::deltaAngle(0, e.y)) > 90) {
            sawMirrored = true;
            ASSERT_LE(e.x, 90.01f) << "a mirrored reading stays within 90 of 0";
        }
    }
    EXPECT_TRUE(sawMirrored);
    EXPECT_GT(last, 170);
    // Back down: through 90 again, to the lower limit.
    CraneRig::hold(*r.slider2, 0);
    // Fifteen seconds are enough for the 240 degrees from the top down to -60.
    for (int i = 0; i < 900; ++i) {
        r.frame();
        const float p = truePitch(CraneRig::local(r.boom2));
        ASSERT_LE(p, last + 0.6f) << "frame " << i;
        last = p;
    }
    EXPECT_NEAR(last, -60, 0.1f);
}

TEST(CraneSliders, TheLowerJawOfTheFoldedGrappleClosesTheShortWayAcrossZero) {
    // Folded, the lower jaw's range is 356..386: it crosses the reading's 0.
    CraneRig r;
    r.crane->ReleaseUp();
    CraneRig::hold(*r.slider4, 0);  // inverted for the lower jaw: toward 386
    // truePitch gives -4 for the starting 356 and 26 for the target 386, so the climb is
    // continuous where the raw reading jumps from 360 to 0.
    float last = truePitch(CraneRig::local(r.jawBottom));
    for (int i = 0; i < 900; ++i) {
        r.frame();
        const float p = truePitch(CraneRig::local(r.jawBottom));
        ASSERT_GE(p, last - 1e-3f) << "frame " << i;
        ASSERT_LE(p, 26.001f);
        last = p;
    }
    EXPECT_NEAR(last, 26, 0.05f);
}

// At 0.2 each jaw covers a tenth of its 30 degrees in 0.1 s: 30 falls to 27 and 326 rises to 329.
// At 0.8 the targets swap to the open ends, now 3 degrees away, so the jaws come back by only 0.3.
TEST(CraneSliders, OneSliderMovesBothJawsInOppositeSenses) {
    CraneRig r;
    CraneRig::hold(*r.slider4, 0.2f);
    r.frame(0.1);
    EXPECT_NEAR(CraneRig::pitch(r.jawTop), 27, 0.01f) << "toward unit4tdef - 30";
    EXPECT_NEAR(CraneRig::pitch(r.jawBottom), 329, 0.01f) << "toward unit4bdef + 30";
    CraneRig::hold(*r.slider4, 0.8f);
    r.frame(0.1);
    EXPECT_NEAR(CraneRig::pitch(r.jawTop), 27.3f, 0.01f);
    EXPECT_NEAR(CraneRig::pitch(r.jawBottom), 328.7f, 0.01f);
}

// The slider is still held, only centred. Moving it first proves that the sound was on, so the
// silence afterwards is a real change.
TEST(CraneSliders, ACentredSliderMovesNothingAndSilencesTheHydraulics) {
    CraneRig r;
    CraneRig::hold(*r.slider1, 0);
    r.frame();
    ASSERT_TRUE(r.sound->isPlaying());
    const float before = CraneRig::pitch(r.boom1);
    CraneRig::hold(*r.slider1, 0.5f);
    r.frame();
    EXPECT_EQ(CraneRig::pitch(r.boom1), before);
    EXPECT_FALSE(r.crane->playSound);
    EXPECT_FALSE(r.sound->isPlaying());
}

// After release the stored value is still 0.1, off centre, yet the boom must stand still. Movement
// therefore has to depend on pressed and not on the value alone.
TEST(CraneSliders, ReleaseSnapsTheWidgetBackButKeepsTheLastValue) {
    CraneRig r;
    CraneRig::hold(*r.slider1, 0.1f);
    r.frame();
    CraneRig::letGo(*r.slider1);
    EXPECT_FALSE(r.slider1->pressed);
    EXPECT_EQ(r.slider1->scrollbar->value(), 0.5f);
    EXPECT_FLOAT_EQ(r.slider1->value, 0.1f);
    const float before = CraneRig::pitch(r.boom1);
    r.frames(10);
    EXPECT_EQ(CraneRig::pitch(r.boom1), before);
    EXPECT_FALSE(r.sound->isPlaying());
}

TEST(CraneSliders, AFingerOnTheWidgetDrivesTheBoomUntilItLifts) {
    CraneRig r;
    // A real on-screen slider: a 60 x 300 track (x 70..130, y 210..510), value growing upward.
    GameObject& canvas = r.engine.scene().create("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& track = r.engine.scene().create("Boom1Track", &canvas.transform());
    track.addComponent<Image>().rectTransform().place({0, 0}, {70, 210}, {60, 300});
    auto& bar = track.addComponent<Scrollbar>();
    bar.direction = SlideDirection::BottomToTop;
    GameObject& handle = r.engine.scene().create("Handle", &track.transform());
    RectTransform& hr = handle.addComponent<Image>().rectTransform();
    hr.setAnchoredPosition({0, 0});
    bar.handleRect = &hr;
    auto& slider = track.addComponent<ManipulatorScrollbar>();
    // Replaces the rig's own slider for the first boom, so from here the touch is its only source
    // of movement.
    r.crane->unit1Scroll = &slider;
    r.frame();
    EXPECT_EQ(bar.value(), 0.5f) << "centred when it came up";
    // Height 505 lies 295 above the bottom of a 300 track, a value of about 0.98.
    r.input.touchBegin(1, {100, 505});  // near the top of the track
    r.frame();
    EXPECT_TRUE(slider.pressed);
    EXPECT_GT(slider.value, 0.9f);
    r.frames(30);
    // Half a second covers about 40 percent of the 30 degrees, so the boom stands near 12 and the
    // bound of 5 leaves a wide margin.
    EXPECT_GT(CraneRig::pitch(r.boom1), 5) << "the first boom rises toward its upper limit";
    EXPECT_TRUE(r.sound->isPlaying());
    r.input.touchEnd(1, {100, 505});
    r.frame();
    EXPECT_FALSE(slider.pressed);
    EXPECT_EQ(bar.value(), 0.5f);
    const float stopped = CraneRig::pitch(r.boom1);
    r.frames(10);
    EXPECT_EQ(CraneRig::pitch(r.boom1), stopped);
    EXPECT_FALSE(r.sound->isPlaying());
}

// Hiding the slider's parent has to end the hold as well. Unlike a release, which keeps the last
// value, it also puts the stored value back to 0.5.
TEST(CraneSliders, DisablingAndEnablingRecentres) {
    CraneRig r;
    CraneRig::hold(*r.slider2, 0.9f);
    r.frame();
    EXPECT_FLOAT_EQ(r.slider2->value, 0.9f);
    r.slider2->gameObject().transform().parent()->gameObject().setActive(false);
    EXPECT_FALSE(r.slider2->pressed);
    EXPECT_EQ(r.slider2->value, 0.5f);
    EXPECT_EQ(r.slider2->scrollbar->value(), 0.5f);
    const float before = CraneRig::pitch(r.boom2);
    r.frames(5);
    EXPECT_EQ(CraneRig::pitch(r.boom2), before) << "a hidden slider moves nothing";
}

TEST(CraneSliders, TheRotatorSliderIsNeverRead) {
    CraneRig r;
    CraneRig::hold(*r.slider3, 0);
    r.frames(30);
    EXPECT_NEAR(CraneRig::pitch(r.rotator), 0, kEps);
    EXPECT_NEAR(CraneRig::yaw(r.rotator), 0, kEps);
    EXPECT_FALSE(r.sound->isPlaying());
}

// --- smooth release --------------------------------------------------------------------------

TEST(CraneReleaseSmooth, TurnsTheBaseBackToZero) {
    // throughHalfTurn says whether the base is expected to pass 180 on its way back.
    struct Case {
        float startYaw;
        bool throughHalfTurn;
    };
    // The base turns back through falling angles even when the other way is shorter: 350 passes
    // 180 instead of closing the last 10 degrees. From 40 or 170 it never comes near 180, so a
    // sighting there would mean a turn the wrong way.
    for (const Case& c : {Case{40, false}, Case{170, false}, Case{350, true}}) {
        CraneRig r;
        r.base->transform().setLocalEulerAngles({0, c.startYaw, 0});
        CraneRig::hold(*r.slider4, 0);
        // Twenty frames leave the upper jaw near 21.4 and the lower near 334.6, away from both
        // ends, so a reset to the rest pose would show.
        r.frames(20);  // the grapple partly closed: the jaws must keep their pitch
        CraneRig::letGo(*r.slider4);
        const float jawTop = CraneRig::pitch(r.jawTop), jawBottom = CraneRig::pitch(r.jawBottom);
        const float boom1 = CraneRig::pitch(r.boom1);
        r.crane->ReleaseSmoothAll();
        bool passedHalf = false;
        // Stops within 1 degree above zero, or after 30 simulated seconds so that a base that
        // never arrives fails instead of hanging.
        for (int i = 0; i < 60 * 30 && CraneRig::yaw(r.base) > 1; ++i) {
            r.frame();
            const float y = CraneRig::yaw(r.base);
            if (std::abs(y - 180) < 5) passedHalf = true;
        }
        EXPECT_LE(CraneRig::yaw(r.base), 1) << c.startYaw;
        EXPECT_EQ(passedHalf, c.throughHalfTurn) << c.startYaw;
        EXPECT_NEAR(CraneRig::pitch(r.jawTop), jawTop, kEps);
        EXPECT_NEAR(CraneRig::pitch(r.jawBottom), jawBottom, kEps);
        EXPECT_NEAR(CraneRig::pitch(r.boom1), boom1, kEps);
        r.frames(10);
        EXPECT_EQ(r.engine.routines().count(), 0u) << "every routine ended";
    }
}

// The rotation is compared as a quaternion, because 120 reads back in its mirrored form and the
// Euler numbers would not match what was set.
TEST(CraneReleaseSmooth, AMirroredSecondBoomIsLeftAlone) {
    CraneRig r;
    r.boom2->transform().setLocalEulerAngles({120, 0, 0});
    const glm::quat before = r.boom2->transform().localRotation();
    r.crane->ReleaseSmoothAll();
    r.frames(30);
    EXPECT_LT(angles::angleBetween(r.boom2->transform().localRotation(), before), 0.01f);
}

// --- missing wiring -------------------------------------------------------------------------

TEST(CraneWiring, AMissingJointIsReportedOnceAndNothingMoves) {
    CraneRig r;
    r.crane->unit2 = nullptr;
    Log::clear();
    // The base is wired and its stick is pushed, yet it must stay at 0: one missing joint stops
    // the whole crane, not just the joint concerned.
    r.stick(Manipulator::kBaseAxis, 1);
    r.frames(10);
    EXPECT_EQ(Log::count("a crane joint is not set"), 1);
    EXPECT_NEAR(CraneRig::yaw(r.base), 0, kEps);
}

}  // namespace
