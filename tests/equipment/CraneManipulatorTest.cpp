// The crane's joint rules on the game's truck, worked through the crane part of its controls.
// The player's ways into those controls (keys, pad, the on-screen sliders) are CraneControlsTest's.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "tests/support/CraneYard.h"

using loghaul::Manipulator;
using loghaul::test::CraneYard;
using loghaul::test::truePitch;
using namespace platform;

namespace {

// The fixture under the name the cases read best with.
struct CraneRig : CraneYard {
    // Base class members are built before these initialisers run, so crane is already set. The
    // pointers are taken once and own nothing: a test that later clears a joint on the crane still
    // has the old object here.
    GameObject* base = crane->rotTransform.get();
    GameObject* boom1 = crane->unit1.get();
    GameObject* boom2 = crane->unit2.get();
    GameObject* rotator = crane->unit3.get();
    GameObject* jawTop = crane->unit4_top.get();
    GameObject* jawBottom = crane->unit4_bottom.get();
    AudioSource* sound = crane->hydSound.get();
    // With a sensitivity of 1, the share of the remaining way a joint covers in a frame equals the
    // frame time, so a 0.1 s frame covers a tenth. The expected numbers below count on it.
    CraneRig() { crane->sensitivity = 1; }
};

// For angles that are set or captured directly. Angles reached over many frames get wider bounds
// in their own tests.
constexpr float kEps = 1e-3f;

// --- rest poses -----------------------------------------------------------------------------

TEST(CraneRestPose, ReleaseAllCapturesTheWorkingLimits) {
    CraneRig r;
    // The base and first boom are moved away first, so that the zeros below prove a reset and not
    // just an untouched joint.
    r.base->transform().setLocalEulerAngles({0, 77, 0});
    r.boom1->transform().setLocalEulerAngles({-20, 0, 0});
    r.crane->ReleaseAll();
    EXPECT_NEAR(CraneRig::yaw(r.base), 0, kEps);
    EXPECT_NEAR(CraneRig::pitch(r.boom1), 0, kEps);
    EXPECT_NEAR(CraneRig::pitch(r.jawTop), 30, kEps);
    // Readings run from 0 to 360, so 326 is a pitch of -34.
    EXPECT_NEAR(CraneRig::pitch(r.jawBottom), 326, kEps);
    // The stored limit is not the pose: the boom rests at 0 while its upper limit is 30. For the
    // jaws the stored values equal the rest pitch.
    EXPECT_NEAR(r.crane->unit1def, 30, kEps);
    EXPECT_NEAR(r.crane->unit2def, 0, kEps);
    EXPECT_NEAR(r.crane->unit4tdef, 30, kEps);
    EXPECT_NEAR(r.crane->unit4bdef, 326, kEps);
    EXPECT_NEAR(r.crane->unit3rotX, 0, kEps);
    EXPECT_NEAR(r.crane->unit3rotZ, 0, kEps);
}

TEST(CraneRestPose, ReleaseUpFoldsTheGrapple) {
    CraneRig r;
    r.crane->ReleaseUp();
    EXPECT_NEAR(CraneRig::pitch(r.rotator), 20.9f, kEps);
    // The lower jaw rests at 356 here and not at 326, and its stored limit moves along with it,
    // which shifts the range the jaw can travel.
    EXPECT_NEAR(CraneRig::pitch(r.jawBottom), 356, kEps);
    EXPECT_NEAR(r.crane->unit3rotX, 20.9f, kEps) << "the rotator's world pitch on a level car";
    EXPECT_NEAR(r.crane->unit4bdef, 356, kEps);
    EXPECT_NEAR(r.crane->unit1def, 30, kEps);
}

TEST(CraneRestPose, CapturesTheRotatorInTheWorldOfATiltedCar) {
    CraneRig r;
    // The tilt must come before ReleaseAll, because that call captures the rotator's world angles
    // as they are at that moment.
    r.car->transform().setLocalEulerAngles({0, 40, 8});  // parked across a slope
    r.crane->ReleaseAll();
    const glm::vec3 w = r.rotator->transform().eulerAngles();
    EXPECT_NEAR(r.crane->unit3rotZ, w.z, kEps);
    EXPECT_NEAR(r.crane->unit3rotX, w.x, kEps);
    // Guards the two comparisons above, which would also pass if both sides were 0: the car's roll
    // of 8 really has to arrive.
    EXPECT_NEAR(r.crane->unit3rotZ, 8, 0.01f);
}

// --- the two sticks -------------------------------------------------------------------------

struct SlewCase {
    bool rotator;  // else the base
    float deflection;
    double frameTime;
    int frames;
    // In the range 0 to 360, so a turn of -15 is written 345.
    float expectedYaw;  // read back
};

// Carries just the parameter. The rig is built in the test body, so each case starts with a fresh
// crane at yaw 0.
class CraneSlew : public testing::TestWithParam<SlewCase> {};

// The sign of the deflection gives the direction and its size is ignored: 0.15 held for 60 frames
// of 1/60 s turns 30 degrees, as 1 does, and -0.5 for half a second turns -15. Eight frames of
// 0.25 s make 60 degrees, but a single 1.5 s frame gives 30, not 45.
TEST_P(CraneSlew, TurnsAtThirtyDegreesPerSecondWhateverTheDeflection) {
    const SlewCase& c = GetParam();
    CraneRig r;
    // Has to exceed the longest frame among the cases, 1.5 s. With a lower cap the clock would
    // shorten that frame and the crane's own bound would go untested.
    r.engine.time().maximumDeltaTime = 2;  // let a long frame through unclipped
    (c.rotator ? r.controls().grappleTurn : r.controls().turn) = c.deflection;
    r.frames(c.frames, c.frameTime);
    const GameObject* joint = c.rotator ? r.rotator : r.base;
    EXPECT_NEAR(CraneRig::yaw(joint), c.expectedYaw, 0.01f);
    EXPECT_TRUE(r.sound->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(
    Sticks, CraneSlew,
    testing::Values(SlewCase{false, 1, 1.0 / 60, 60, 30}, SlewCase{false, 0.15f, 1.0 / 60, 60, 30},
                    SlewCase{false, -0.5f, 1.0 / 60, 30, 345}, SlewCase{false, 1, 0.25, 8, 60},
                    SlewCase{false, 1, 1.5, 1, 30},  // a frame over 1 s: 30 degrees
                    SlewCase{true, 1, 1.0 / 60, 60, 30}, SlewCase{true, -1, 0.1, 10, 330}));

TEST(CraneSticks, ControlsAtRestMoveNothing) {
    CraneRig r;
    r.controls() = {};
    r.frames(30);
    EXPECT_NEAR(CraneRig::yaw(r.base), 0, kEps);
    EXPECT_NEAR(CraneRig::yaw(r.rotator), 0, kEps);
    // The flag and the audio source are checked separately, since the flag alone would not show
    // that the sound is silent.
    EXPECT_FALSE(r.crane->playSound);
    EXPECT_FALSE(r.sound->isPlaying());
}

TEST(CraneSticks, TheRotatorKeepsItsPitchWhileItTurns) {
    CraneRig r;
    r.crane->ReleaseUp();  // rotator pitched 20.9 on a level car
    r.controls().grappleTurn = 1;
    // Half a second at 30 degrees a second, hence the yaw of 15 below.
    r.frames(30);
    EXPECT_NEAR(CraneRig::yaw(r.rotator), 15, 0.05f);
    // Read in world space, because the world pitch is what the levelling holds while the yaw
    // changes.
    EXPECT_NEAR(r.rotator->transform().eulerAngles().x, 20.9f, 0.05f);
}

// --- rotator levelling ----------------------------------------------------------------------

TEST(CraneRotator, StaysLevelInTheWorldWhileTheBoomsMove) {
    CraneRig r;
    // Both booms go down together, so the rotator's parent tilts on every frame and the levelling
    // has something to undo.
    r.controls().boom1 = -1;
    r.controls().boom2 = -1;
    for (int i = 0; i < 120; ++i) {
        // Taken before the frame, to measure how far this frame alone moves each boom.
        const float p1 = truePitch(CraneRig::local(r.boom1)), p2 = truePitch(CraneRig::local(r.boom2));
        r.frame();
        // Levelled before the booms move in the same frame: off by at most that frame's travel.
        const float travel = std::abs(truePitch(CraneRig::local(r.boom1)) - p1) +
                             std::abs(truePitch(CraneRig::local(r.boom2)) - p2);
        const glm::vec3 w = r.rotator->transform().eulerAngles();
        // deltaAngle is used because world angles wrap: 359.9 against 0 is a difference of 0.1,
        // not 359.9.
        ASSERT_LE(std::abs(angles::deltaAngle(w.x, r.crane->unit3rotX)), travel + 0.01f) << "frame " << i;
        ASSERT_NEAR(angles::deltaAngle(w.z, r.crane->unit3rotZ), 0, 0.01f) << "frame " << i;
    }
    EXPECT_LT(truePitch(CraneRig::local(r.boom1)), -20) << "the booms did move";
    // With the booms stopped, one more frame levels the rotator without new travel to lag behind,
    // so the bound can drop to 0.01.
    r.controls() = {};
    r.frame();
    const glm::vec3 w = r.rotator->transform().eulerAngles();
    EXPECT_NEAR(angles::deltaAngle(w.x, r.crane->unit3rotX), 0, 0.01f);
    // Comparing up vectors tests pitch and roll at once and does not depend on how the rotation
    // splits into Euler angles.
    EXPECT_NEAR(angles::angleBetween(r.rotator->transform().up(), glm::vec3(0, 1, 0)), 0, 0.05f);
}

TEST(CraneRotator, LevelsAgainWhenTheCarTilts) {
    CraneRig r;
    // ReleaseAll is not called after tilting, so the angles to hold are still those of the level
    // car, 0 and 0. One frame is enough to get back to them.
    r.car->transform().setLocalEulerAngles({6, 0, -4});
    r.frame();
    const glm::vec3 w = r.rotator->transform().eulerAngles();
    EXPECT_NEAR(angles::deltaAngle(w.x, 0), 0, 0.01f);
    EXPECT_NEAR(angles::deltaAngle(w.z, 0), 0, 0.01f);
}

// --- sliders and joint limits ---------------------------------------------------------------

enum class Joint { Boom1, Boom2, JawTop, JawBottom };

struct LimitCase {
    const char* name;
    Joint joint;
    float input;  // held at this value
    float limit;  // the reading the joint settles at
    // 180 for a limit past 90. A true pitch of 180 reads as pitch 0 with yaw and roll 180, so the
    // limit pitch alone could not be told from a true 0.
    float limitYaw;
};

class CraneLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(CraneLimits, AJointHeldToOneSideSettlesAtItsLimitWithoutPassingIt) {
    const LimitCase& c = GetParam();
    CraneRig r;
    GameObject* joint = c.joint == Joint::Boom1    ? r.boom1
                        : c.joint == Joint::Boom2  ? r.boom2
                        : c.joint == Joint::JawTop ? r.jawTop
                                                   : r.jawBottom;
    // A reference, so that the assignment below writes into the rig's controls. Both jaws fall
    // through to the one grapple control.
    float& control = c.joint == Joint::Boom1   ? r.controls().boom1
                     : c.joint == Joint::Boom2 ? r.controls().boom2
                                               : r.controls().grapple;
    // Yaw and roll flip together in a mirrored reading, so limitYaw serves for both: {0, 180, 180}
    // becomes a true pitch of 180.
    const float limitPitch = truePitch({c.limit, c.limitYaw, c.limitYaw});
    const float startGap = std::abs(truePitch(CraneRig::local(joint)) - limitPitch);
    control = c.input;
    float gap = startGap;
    // 1200 frames are 20 s. The gap shrinks by a sixtieth per frame, so even the longest way, 180
    // degrees, ends far inside the 0.05 allowed below.
    for (int i = 0; i < 1200; ++i) {
        r.frame();
        const float g = std::abs(truePitch(CraneRig::local(joint)) - limitPitch);
        // (Within a quarter degree of 90 the read-back cannot tell the two sides apart.)
        ASSERT_LE(g, gap + 0.6f) << "frame " << i << ": it only ever closes on its limit";
        gap = g;
    }
    const glm::vec3 e = CraneRig::local(joint);
    // Compared as an angle difference, since a joint settling at 0 may read just under 360.
    EXPECT_NEAR(angles::deltaAngle(e.x, c.limit), 0, 0.05f) << "reads " << e.x << ", " << e.y;
    EXPECT_NEAR(angles::deltaAngle(e.y, c.limitYaw), 0, 0.05f);
}

// The jaws' closed limits lie 30 degrees from rest: 30 - 30 = 0 for the top and 326 + 30 = 356 for
// the bottom. The two open cases start at their limit and must stay there. The names become test
// name suffixes, so they must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(FromTheWorkingRestPose, CraneLimits,
                         testing::Values(LimitCase{"boom1_down", Joint::Boom1, -1, 320.3f, 0},
                                         LimitCase{"boom1_up", Joint::Boom1, 1, 30, 0},
                                         LimitCase{"boom2_down", Joint::Boom2, -0.6f, 300, 0},
                                         // Past 90 it reads mirrored and goes on the same way, to a true 180.
                                         LimitCase{"boom2_up_over_the_top", Joint::Boom2, 0.8f, 0, 180},
                                         LimitCase{"grapple_closed_top", Joint::JawTop, -1, 0, 0},
                                         LimitCase{"grapple_closed_bottom", Joint::JawBottom, -1, 356, 0},
                                         LimitCase{"grapple_open_top", Joint::JawTop, 1, 30, 0},
                                         LimitCase{"grapple_open_bottom", Joint::JawBottom, 1, 326, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CraneSliders, EachFrameCoversTimesSensitivityOfTheRemainingWay) {
    // Only the side of the centre counts, not how far the control is pushed.
    struct Case {
        float sensitivity;
        double dt;
        float input;
        float expected;  // boom1's reading after one frame from 0
    };
    // From 0 the way is 39.7 degrees down or 30 up. A frame of 0.1 s covers 3.97 of the first at
    // sensitivity 1 and 7.94 at 2. Upward, 0.2 s at 0.5 is again a tenth, 3 degrees, and 0.25 s
    // gives 7.5.
    for (const Case& c : {Case{1, 0.1, -1, 360 - 3.97f}, Case{2, 0.1, -0.98f, 360 - 7.94f},
                          Case{1, 0.1, 1, 3}, Case{0.5f, 0.2, 0.4f, 3}, Case{1, 0.25, 1, 7.5f}}) {
        CraneRig r;
        r.crane->sensitivity = c.sensitivity;
        r.controls().boom1 = c.input;
        r.frame(c.dt);
        EXPECT_NEAR(CraneRig::pitch(r.boom1), c.expected, 0.01f) << c.sensitivity << " " << c.input;
    }
}

TEST(CraneSliders, TheSecondBoomCrossesNinetyAndComesBack) {
    CraneRig r;
    r.controls().boom2 = 1;
    float last = truePitch(CraneRig::local(r.boom2));
    bool sawMirrored = false;
    for (int i = 0; i < 600; ++i) {
        r.frame();
        const glm::vec3 e = CraneRig::local(r.boom2);
        const float p = truePitch(e);
        ASSERT_GE(p, last - 0.6f) << "frame " << i << " reads " << e.x << ", " << e.y;
        last = p;
        // A yaw beyond 90 marks a mirrored reading: a true pitch of 100 reads as 80 with yaw 180.
        if (std::abs(angles::deltaAngle(0, e.y)) > 90) {
            sawMirrored = true;
            ASSERT_LE(e.x, 90.01f) << "a mirrored reading stays within 90 of 0";
        }
    }
    EXPECT_TRUE(sawMirrored);
    EXPECT_GT(last, 170);
    // Back down: through 90 again, to the lower limit.
    r.controls().boom2 = -1;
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
    // ReleaseUp stores 356 as the jaw's limit, so closing leads to 356 + 30 = 386, which is a true
    // pitch of 26.
    r.crane->ReleaseUp();
    r.controls().grapple = -1;  // inverted for the lower jaw: toward 386
    // Starts at -4, the true pitch of 356. Raw readings would jump from about 360 to 0 on the way,
    // while the true pitch climbs steadily from -4 to 26.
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

TEST(CraneSliders, OneSliderMovesBothJawsInOppositeSenses) {
    CraneRig r;
    r.controls().grapple = -0.6f;
    // A tenth of the 30 degrees to go for each jaw: the top falls from 30 to 27 and the bottom
    // rises from 326 to 329.
    r.frame(0.1);
    EXPECT_NEAR(CraneRig::pitch(r.jawTop), 27, 0.01f) << "toward unit4tdef - 30";
    EXPECT_NEAR(CraneRig::pitch(r.jawBottom), 329, 0.01f) << "toward unit4bdef + 30";
    r.controls().grapple = 0.6f;
    // Each jaw is now 3 degrees from its open limit and covers a tenth of that, 0.3, in the other
    // direction.
    r.frame(0.1);
    EXPECT_NEAR(CraneRig::pitch(r.jawTop), 27.3f, 0.01f);
    EXPECT_NEAR(CraneRig::pitch(r.jawBottom), 328.7f, 0.01f);
}

TEST(CraneSliders, ACentredControlMovesNothingAndSilencesTheHydraulics) {
    CraneRig r;
    // The boom is set moving first, so that the sound has something to stop and the pitch is away
    // from rest.
    r.controls().boom1 = -1;
    r.frame();
    ASSERT_TRUE(r.sound->isPlaying());
    const float before = CraneRig::pitch(r.boom1);
    r.controls().boom1 = 0;
    r.frame();
    // Exact equality on purpose: a centred control must leave the joint untouched, not move it by
    // a tiny amount.
    EXPECT_EQ(CraneRig::pitch(r.boom1), before);
    EXPECT_FALSE(r.crane->playSound);
    EXPECT_FALSE(r.sound->isPlaying());
}

// --- smooth release --------------------------------------------------------------------------

TEST(CraneReleaseSmooth, TurnsTheBaseBackToZero) {
    struct Case {
        float startYaw;
        bool throughHalfTurn;
    };
    // The yaw always runs downward to 0. From 40 and 170 that is the direct way, but from 350 it
    // goes the long way round through 180 instead of 10 degrees up across 0.
    for (const Case& c : {Case{40, false}, Case{170, false}, Case{350, true}}) {
        CraneRig r;
        r.base->transform().setLocalEulerAngles({0, c.startYaw, 0});
        r.controls().grapple = -1;
        r.frames(20);  // the grapple partly closed: the jaws must keep their pitch
        // Centred before the pitches are noted, otherwise the control would go on closing the jaws
        // during the release.
        r.controls().grapple = 0;
        const float jawTop = CraneRig::pitch(r.jawTop), jawBottom = CraneRig::pitch(r.jawBottom);
        const float boom1 = CraneRig::pitch(r.boom1);
        r.crane->ReleaseSmoothAll();
        bool passedHalf = false;
        // Ends when the base is within a degree above 0, or after 1800 frames, 30 s. A base that
        // overshot below 0 would read near 360 and keep the loop going.
        for (int i = 0; i < 60 * 30 && CraneRig::yaw(r.base) > 1; ++i) {
            r.frame();
            const float y = CraneRig::yaw(r.base);
            // A window and not an exact match, because the yaw moves in steps and may never read
            // 180 itself. The start at 170 lies outside it.
            if (std::abs(y - 180) < 5) passedHalf = true;
        }
        EXPECT_LE(CraneRig::yaw(r.base), 1) << c.startYaw;
        EXPECT_EQ(passedHalf, c.throughHalfTurn) << c.startYaw;
        EXPECT_NEAR(CraneRig::pitch(r.jawTop), jawTop, kEps);
        EXPECT_NEAR(CraneRig::pitch(r.jawBottom), jawBottom, kEps);
        EXPECT_NEAR(CraneRig::pitch(r.boom1), boom1, kEps);
        // Gives the release routines some frames to notice they are done before they are counted.
        r.frames(10);
        EXPECT_EQ(r.engine.routines().count(), 0u) << "every routine ended";
    }
}

TEST(CraneReleaseSmooth, AMirroredSecondBoomIsLeftAlone) {
    CraneRig r;
    // Reads back as a pitch of 60 with yaw 180, which makes this boom a mirrored one.
    r.boom2->transform().setLocalEulerAngles({120, 0, 0});
    // Kept as a quaternion, since one rotation can be written as different Euler angles.
    const glm::quat before = r.boom2->transform().localRotation();
    r.crane->ReleaseSmoothAll();
    r.frames(30);
    EXPECT_LT(angles::angleBetween(r.boom2->transform().localRotation(), before), 0.01f);
}

// --- missing wiring -------------------------------------------------------------------------

TEST(CraneWiring, AMissingJointIsReportedOnceAndNothingMoves) {
    CraneRig r;
    r.crane->unit2 = nullptr;
    // Clears earlier messages so that the count below covers just these ten frames.
    Log::clear();
    // The base is still wired and would turn 5 degrees in ten frames, so its staying at 0 shows
    // that one missing joint stops the others too.
    r.controls().turn = 1;
    r.frames(10);
    EXPECT_EQ(Log::count("a crane joint is not set"), 1);
    EXPECT_NEAR(CraneRig::yaw(r.base), 0, kEps);
}

}  // namespace
