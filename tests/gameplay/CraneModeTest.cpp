/*
 * Checks that switching to crane control freezes the truck and its trailer when they stand still,
 * and that switching back sets them free. The tests press the HUD buttons in the running game and
 * read the kinematic flag on both bodies. The truck's measured speed decides both ways, with 0.4
 * as the limit, so some tests write that speed themselves just before a press.
 */
#include <gtest/gtest.h>

#include "gameplay/GameMaster.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/ShippedGame.h"

using namespace platform;
using loghaul::GameMaster;

namespace {

// The shipped truck and its trailer on the first career level, settled on their wheels; the HUD's
// crane button and the crane screen's close button switch the modes, the keyboard drives.
struct ModeWorld : loghaul::test::ShippedGame {
    ModeWorld() {
        frames(2);
        startCareer(0, 2.0f);
        // The throttle tests need a running engine. It is started only if the level hasn't done
        // so, and without the delay, so the key works straight away.
        if (!truck->engineRunning) {
            truck->engineStartDelay = 0;
            truck->KillOrStartEngine();
        }
    }
    Rigidbody& trailerBody() { return *trailerGO->getComponent<Rigidbody>(); }
    void showCrane() { press("CraneButton"); }
    void showDrive() { press("CloseCraneControls"); }
    void throttle(bool held) { ui->input().keyEvent(Key::W, held); }
    void rollAt(float kmh) {
        throttle(true);
        // The limit of 2000 frames keeps a truck that can't reach the speed from hanging the test,
        // so callers should check the speed afterwards.
        for (int i = 0; i < 2000 && truck->speed < kmh; ++i) frames(1);
        throttle(false);
    }
};

TEST(CraneMode, EnteringCraneControlFreezesAStandingCarAndItsTrailer) {
    ModeWorld w;
    ASSERT_LT(w.truck->speed, 0.4f);
    w.showCrane();
    EXPECT_TRUE(w.truckBody().isKinematic());
    EXPECT_TRUE(w.trailerBody().isKinematic());
    const glm::vec3 truckAt = w.truckGO->transform().position(),
                    trailerAt = w.trailerGO->transform().position();
    w.throttle(true);
    w.run(3);
    EXPECT_LT(glm::distance(w.truckGO->transform().position(), truckAt), 1e-3f) << "frozen in place";
    EXPECT_LT(glm::distance(w.trailerGO->transform().position(), trailerAt), 1e-3f);
    // Let go before the mode changes, so the truck isn't already being driven when it is released.
    w.throttle(false);
    w.showDrive();
    EXPECT_FALSE(w.truckBody().isKinematic());
    EXPECT_FALSE(w.trailerBody().isKinematic());
    w.throttle(true);
    w.run(3);
    EXPECT_GT(glm::distance(w.truckGO->transform().position(), truckAt), 1) << "drives again";
}

TEST(CraneMode, ARollingCarIsLeftToRollAndDrivingAgainChangesNothing) {
    ModeWorld w;
    w.rollAt(5);
    ASSERT_GE(w.truck->speed, 0.4f);
    w.showCrane();
    EXPECT_FALSE(w.truckBody().isKinematic());
    EXPECT_FALSE(w.trailerBody().isKinematic());
    const glm::vec3 at = w.truckGO->transform().position();
    w.run(0.5f);
    EXPECT_GT(glm::distance(w.truckGO->transform().position(), at), 0.2f) << "it keeps rolling";
    w.showDrive();
    EXPECT_FALSE(w.truckBody().isKinematic());
}

TEST(CraneMode, TheThresholdIsBelowPointFourKilometresPerHour) {
    struct Case {
        float speed;
        bool frozen;
    };
    // The comparison is strict: 0.39 freezes and exactly 0.4 doesn't.
    for (const Case& c : {Case{0, true}, Case{0.39f, true}, Case{0.4f, false}, Case{2, false}}) {
        ModeWorld w;
        w.truck->speed = c.speed;  // what the last step measured
        // Pressed directly after the write, with no frame called in between, because a physics
        // step would measure the speed anew and replace the value.
        ASSERT_TRUE(w.ui->press("CraneButton"));
        EXPECT_EQ(w.truckBody().isKinematic(), c.frozen) << c.speed;
        EXPECT_EQ(w.trailerBody().isKinematic(), c.frozen) << c.speed;
    }
}

TEST(DriveMode, ReleasesOnlyAStandingActiveCar) {
    struct Case {
        bool carActive;
        float speed;
        bool released;
    };
    // Both conditions must hold: below 0.4 and an active truck. If either fails, truck and trailer
    // both stay frozen.
    for (const Case& c : {Case{true, 0, true}, Case{true, 0.4f, false}, Case{false, 0, false}}) {
        ModeWorld w;
        w.showCrane();
        ASSERT_TRUE(w.truckBody().isKinematic());
        w.truck->speed = c.speed;
        // Done only after the freeze, so a flag that is still set shows that the button left the
        // bodies alone.
        if (!c.carActive) w.truckGO->setActive(false);
        ASSERT_TRUE(w.ui->press("CloseCraneControls"));
        EXPECT_EQ(!w.truckBody().isKinematic(), c.released) << c.carActive << " " << c.speed;
        EXPECT_EQ(!w.trailerBody().isKinematic(), c.released) << c.carActive << " " << c.speed;
    }
}

TEST(CraneMode, WithoutAGameControllerItSaysSo) {
    ModeWorld w;
    GameMaster* gm = GameMaster::instance;
    GameMaster::instance = nullptr;
    Log::clear();
    const bool pressed = w.ui->press("CraneButton");
    // Put back before any check, because a failed ASSERT leaves the test at once and the rest of
    // the game would be torn down without its controller.
    GameMaster::instance = gm;
    ASSERT_TRUE(pressed);
    EXPECT_FALSE(w.truckBody().isKinematic());
    EXPECT_TRUE(Log::contains("no game controller", LogLevel::Error));
}

}  // namespace
