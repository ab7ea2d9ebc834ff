/*
 * Checks that showing the crane screen freezes a standing truck and its trailer, and that showing
 * the drive screen frees them again. ModeWorld builds the truck, trailer, game controller and both
 * screens in one engine and lets the truck settle; the tests then set a speed, switch screens and
 * read whether the bodies are kinematic. Switching takes effect inside setActive, so most checks
 * follow it without running a frame. Both modes depend on GameMaster::instance being set, the
 * truck's speed and the order in which the screens change.
 */
#include <gtest/gtest.h>

#include <vector>

#include "equipment/CraneMode.h"
#include "equipment/DriveMode.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/Trailer.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleFactory.h"

using namespace platform;
using loghaul::CraneMode;
using loghaul::DriveMode;
using loghaul::GameMaster;

namespace {

// Serves as both the physics step and the frame length, so frames and physics advance at the same
// pace.
constexpr float kStep = 0.02f;

// A truck with its trailer on flat ground, the game controller pointing at it, and the two
// control screens (hidden) with their mode switches.
struct ModeWorld {
    // Must stay declared before physics, whose initialiser calls into it; members are initialised
    // in order of declaration.
    Engine engine;
    PhysicsWorld& physics = engine.emplace<PhysicsWorld>(engine);
    VehicleController* truck = nullptr;
    Trailer* trailer = nullptr;
    GameObject* craneScreen = nullptr;
    GameObject* driveScreen = nullptr;

    ModeWorld() {
        engine.time().fixedDeltaTime = kStep;
        // 201 samples at a spacing of 1 span 200 units, and the shift by -100 puts the truck's
        // starting point in the middle.
        const int n = 201;
        GameObject& ground = engine.scene().create("Ground");
        ground.addComponent<HeightfieldCollider>().setHeights(std::vector<float>(n * n, 0.0f), n, n, 1, 1);
        ground.transform().setPosition({-100, 0, -100});
        truck = &buildTruck(engine.scene(), {}, {0, 1.45f, 0});
        truck->playerDriven = false;
        truck->engineStartDelay = 0;
        truck->KillOrStartEngine();
        trailer = &buildTrailer(engine.scene(), *truck);
        // The controller stays asleep (inactive object): only its references matter here.
        GameObject& gmObject = engine.scene().create("GameMaster");
        gmObject.setActive(false);
        GameMaster& gm = gmObject.addComponent<GameMaster>();
        gm.playerCarGO = &truck->gameObject();
        gm.trailer = &trailer->gameObject();
        GameMaster::instance = &gm;
        craneScreen = &engine.scene().create("UIGameCrane");
        // Hidden before its mode is added, so the mode does not act until a test shows the screen.
        craneScreen->setActive(false);
        craneScreen->addComponent<CraneMode>().playerCarGO = &truck->gameObject();
        driveScreen = &engine.scene().create("UIGame");
        driveScreen->setActive(false);
        driveScreen->addComponent<DriveMode>().playerCarGO = &truck->gameObject();
        run(2);  // settle on the suspension
    }
    // The static pointer refers to an object in this world's engine; clearing it keeps the next
    // test from reaching a destroyed controller.
    ~ModeWorld() { GameMaster::instance = nullptr; }

    void run(float seconds) { engine.runSeconds(seconds, kStep); }
    Rigidbody& truckBody() const { return *truck->rigidbody(); }
    Rigidbody& trailerBody() const { return *trailer->rigidbody(); }
    // Hides the other screen first, so the two modes are never active together.
    void showCrane() {
        driveScreen->setActive(false);
        craneScreen->setActive(true);
    }
    void showDrive() {
        craneScreen->setActive(false);
        driveScreen->setActive(true);
    }
    // Gives up after 2000 frames, or 40 seconds, so callers have to check the speed themselves.
    // Closing the throttle leaves the truck coasting.
    void rollAt(float kmh) {
        truck->controls.throttle = 0.3f;
        for (int i = 0; i < 2000 && truck->speed < kmh; ++i) engine.runFrame(kStep);
        truck->controls.throttle = 0;
    }
};

// Full throttle for three seconds must not move the frozen truck. It is closed before the drive
// screen appears and opened again afterwards, so the distance at the end comes only from driving
// after the release.
TEST(CraneMode, EnteringCraneControlFreezesAStandingCarAndItsTrailer) {
    ModeWorld w;
    ASSERT_LT(w.truck->speed, 0.4f);
    w.showCrane();
    EXPECT_TRUE(w.truckBody().isKinematic());
    EXPECT_TRUE(w.trailerBody().isKinematic());
    const glm::vec3 truckAt = w.truck->transform().position(), trailerAt = w.trailer->transform().position();
    w.truck->controls.throttle = 1;
    w.run(3);
    EXPECT_LT(glm::distance(w.truck->transform().position(), truckAt), 1e-3f) << "frozen in place";
    EXPECT_LT(glm::distance(w.trailer->transform().position(), trailerAt), 1e-3f);
    w.truck->controls.throttle = 0;
    w.showDrive();
    EXPECT_FALSE(w.truckBody().isKinematic());
    EXPECT_FALSE(w.trailerBody().isKinematic());
    w.truck->controls.throttle = 1;
    w.run(3);
    EXPECT_GT(glm::distance(w.truck->transform().position(), truckAt), 1) << "drives again";
}

TEST(CraneMode, ARollingCarIsLeftToRollAndDrivingAgainChangesNothing) {
    ModeWorld w;
    w.rollAt(5);
    ASSERT_GE(w.truck->speed, 0.4f);
    w.showCrane();
    EXPECT_FALSE(w.truckBody().isKinematic());
    EXPECT_FALSE(w.trailerBody().isKinematic());
    const glm::vec3 at = w.truck->transform().position();
    w.run(0.5f);
    EXPECT_GT(glm::distance(w.truck->transform().position(), at), 0.2f) << "it keeps rolling";
    w.showDrive();
    EXPECT_FALSE(w.truckBody().isKinematic());
}

// The comparison is strict: 0.39 freezes and 0.4 does not. No frame runs between setting the speed
// and showing the screen, since a physics step could measure it afresh. Only the truck's speed is
// set, and the trailer has to follow the same decision.
TEST(CraneMode, TheThresholdIsBelowPointFourKilometresPerHour) {
    struct Case {
        float speed;
        bool frozen;
    };
    for (const Case& c : {Case{0, true}, Case{0.39f, true}, Case{0.4f, false}, Case{2, false}}) {
        ModeWorld w;
        w.truck->speed = c.speed;  // what the last step measured
        w.showCrane();
        EXPECT_EQ(w.truckBody().isKinematic(), c.frozen) << c.speed;
        EXPECT_EQ(w.trailerBody().isKinematic(), c.frozen) << c.speed;
    }
}

// Each case freezes the pair first and changes the speed or the active state afterwards, so only
// the release is under test. An inactive truck stays frozen even at speed 0.
TEST(DriveMode, ReleasesOnlyAStandingActiveCar) {
    struct Case {
        bool carActive;
        float speed;
        bool released;
    };
    for (const Case& c : {Case{true, 0, true}, Case{true, 0.4f, false}, Case{false, 0, false}}) {
        ModeWorld w;
        w.showCrane();
        ASSERT_TRUE(w.truckBody().isKinematic());
        w.truck->speed = c.speed;
        if (!c.carActive) w.truck->gameObject().setActive(false);
        w.showDrive();
        EXPECT_EQ(!w.truckBody().isKinematic(), c.released) << c.carActive << " " << c.speed;
        EXPECT_EQ(!w.trailerBody().isKinematic(), c.released) << c.carActive << " " << c.speed;
    }
}

TEST(CraneMode, WithoutAGameControllerItSaysSo) {
    ModeWorld w;
    // Cleared after the world is built and before the screen appears. The mode still has its own
    // reference to the truck, but without the controller it freezes nothing and logs an error.
    GameMaster::instance = nullptr;
    Log::clear();
    w.showCrane();
    EXPECT_FALSE(w.truckBody().isKinematic());
    EXPECT_TRUE(Log::contains("no game controller", LogLevel::Error));
}

}  // namespace
