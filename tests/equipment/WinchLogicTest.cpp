/*
 * Drives the winch through touches and simulated frames, first in a small world built by hand and
 * at the end in the game itself. A test arms the winch, taps a target on the screen so that a ray
 * picks the anchor, then holds the drag button while physics steps close the distance. The results
 * are read from the winch, its rope and the truck's body. Aiming needs the winch armed first, and
 * a press or touch takes effect only once a frame has run. The hand-built world publishes a
 * GameMaster through a static pointer, so it clears that pointer when it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "equipment/WinchLogic.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/LineRenderer.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleFactory.h"
#include "tests/support/ShippedGame.h"

using namespace platform;
using loghaul::GameMaster;
using loghaul::WinchLogic;

namespace {

// Used both as the frame length and as the fixed physics step, so one frame() stands for one
// physics step and tests can count distance per frame: 0.8 m/s * 0.02 s = 0.016 m.
constexpr float kStep = 0.02f;
// These are layer indices, not masks; they must be shifted, as in 1u << kTreeLayer, before they go
// into a mask.
constexpr int kGroundLayer = 8, kTreeLayer = 9, kBuildingLayer = 10;

// A truck standing on flat ground, a camera behind it, the winch with its rope, its drag and stop
// buttons on a canvas, and targets placed where a test wants the anchor.
struct WinchWorld {
    // Must stay the first member: the ones below are initialised from it in declaration order and
    // torn down in reverse, so the engine outlives the references into it. Likewise input needs ui
    // above it.
    Engine engine;
    PhysicsWorld& physics = engine.emplace<PhysicsWorld>(engine);
    UiSystem& ui = UiSystem::install(engine);
    Input& input = ui.input();
    VehicleController* truck = nullptr;
    GameObject* winchPoint = nullptr;
    WinchLogic* winch = nullptr;
    LineRenderer* rope = nullptr;
    Button* dragButton = nullptr;
    Button* stopButton = nullptr;
    Text* label = nullptr;
    Camera* camera = nullptr;
    // Counts clicks that reach the stop button's handlers, which tells a release that runs them
    // from one that doesn't.
    int stops = 0;
    // Shared by tap() and holdDrag() so that a tap made while the drag button is held gets an id
    // of its own.
    int nextFinger = 1;

    WinchWorld() {
        engine.time().fixedDeltaTime = kStep;
        // 241 samples one metre apart span 240 m, so the shift by -120 below puts the middle of
        // the field at the origin, under the truck.
        const int n = 241;
        GameObject& ground = engine.scene().create("Ground");
        ground.layer = kGroundLayer;
        ground.addComponent<HeightfieldCollider>().setHeights(std::vector<float>(n * n, 0.0f), n, n, 1, 1);
        ground.transform().setPosition({-120, 0, -120});
        truck = &buildTruck(engine.scene(), {}, {0, 1.45f, 0});
        truck->playerDriven = false;
        winchPoint = &engine.scene().create("WinchPoint", &truck->transform());
        winchPoint->transform().setLocalPosition({0, -0.3f, 3.6f});

        GameObject& gmObject = engine.scene().create("GameMaster");
        // Switched off before GameMaster is added; the object only has to supply playerCarGO, and
        // the static instance is set by hand below.
        gmObject.setActive(false);
        gmObject.addComponent<GameMaster>().playerCarGO = &truck->gameObject();
        GameMaster::instance = gmObject.getComponent<GameMaster>();

        GameObject& cam = engine.scene().create("Camera");
        cam.tag = Camera::kMainCameraTag;
        camera = &cam.addComponent<Camera>();
        cam.transform().setPosition({0, 12, -14});
        cam.transform().lookAt({0, 1, 20});

        GameObject& canvas = engine.scene().create("Canvas");
        canvas.addComponent<Canvas>();
        auto button = [&](const char* name, glm::vec2 at) -> Button& {
            GameObject& o = engine.scene().create(name, &canvas.transform());
            o.addComponent<Image>().rectTransform().place({0, 0}, at, {120, 120});
            o.getComponent<RectTransform>()->pivot = {0.5f, 0.5f};
            return o.addComponent<Button>();
        };
        dragButton = &button("DragButton", {1100, 150});
        dragButton->gameObject().addComponent<EventTrigger>();
        stopButton = &button("StopButton", {1100, 400});
        stopButton->onClick.add([this] { ++stops; });
        GameObject& text = engine.scene().create("Debug", &canvas.transform());
        label = &text.addComponent<Text>();
        label->rectTransform().place({0, 1}, {10, -10}, {1, 1});  // tiny: it catches no touch here

        GameObject& w = engine.scene().create("Winch");
        rope = &w.addComponent<LineRenderer>();
        winch = &w.addComponent<WinchLogic>();
        winch->dragButton = dragButton;
        winch->stopButton = stopButton;
        // Touches may anchor to trees and buildings, while ground is looked for on the ground and
        // building layers. Trees are missing from the ground mask, so a trunk can't count as the
        // ground under its own anchor.
        winch->inputMask = (1u << kTreeLayer) | (1u << kBuildingLayer);
        winch->groundMask = (1u << kGroundLayer) | (1u << kBuildingLayer);
        winch->_playerWinchPoint = winchPoint;
        winch->debugText = label;
        winch->isEnable = true;
        // Tests place targets relative to winchAt(), so the truck has to be at rest before they
        // start or the distances would drift.
        run(2);  // settled on its suspension
    }
    // The static pointer outlives this world; left set, it would still point at a GameMaster that
    // goes away with the engine.
    ~WinchWorld() { GameMaster::instance = nullptr; }

    void run(float seconds) { engine.runSeconds(seconds, kStep); }
    void frame() { engine.runFrame(kStep); }
    glm::vec3 winchAt() const { return winchPoint->transform().position(); }

    GameObject& target(const char* name, const glm::vec3& at, int layer, const char* tag = "Untagged",
                       glm::vec3 size = {0.6f, 6, 0.6f}) {
        GameObject& o = engine.scene().create(name);
        o.layer = layer;
        o.tag = tag;
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>().setSize(size);
        return o;
    }
    // A trunk whose anchor (its origin + 1 m) lies `distance` ahead of the winch point, level.
    GameObject& treeAhead(float distance, const char* name = "Tree") {
        const glm::vec3 anchor = winchAt() + truck->transform().forward() * distance;
        return target(name, anchor - glm::vec3(0, 1, 0), kTreeLayer, "RopeTree");
    }
    glm::vec2 screenOf(const glm::vec3& world) const {
        const glm::vec3 s = camera->worldToScreenPoint(world);
        return {s.x, s.y};
    }
    // A touch that lands and lifts over two frames.
    void tap(glm::vec2 screen) {
        // The frame between begin and end matters: it is the one in which the winch sees the
        // finger down. The second frame lets the lift take effect before the caller checks
        // anything.
        const int f = nextFinger++;
        input.touchBegin(f, screen);
        frame();
        input.touchEnd(f, screen);
        frame();
    }
    void tapOn(const glm::vec3& world) { tap(screenOf(world)); }
    glm::vec2 dragButtonCentre() const { return {1100, 150}; }
    // Only queues the touch; the caller must run a frame before the button counts as held. The
    // returned id has to go back to releaseDrag(), or the finger stays down.
    int holdDrag() {
        const int f = nextFinger++;
        input.touchBegin(f, dragButtonCentre());
        return f;
    }
    void releaseDrag(int finger) { input.touchEnd(finger, dragButtonCentre()); }
    float distanceToAnchor() const { return glm::distance(winchAt(), winch->anchor()); }
};

enum class State { Idle, Armed, Attached, Pulling };

// Attached() is asked first, so a winch that is armed again while attached still reads as Attached
// or Pulling. A held button with no rope isn't a state of its own: dragging() may be true while
// this gives Idle.
State stateOf(const WinchLogic& w) {
    if (w.Attached()) return w.dragging() ? State::Pulling : State::Attached;
    return w.canAttach() ? State::Armed : State::Idle;
}

TEST(WinchLogic, SetsUpOnItsFirstFrame) {
    WinchWorld w;
    EXPECT_EQ(stateOf(*w.winch), State::Idle);
    // The force is derived from the body's mass, so a change to the truck's mass changes it in
    // step.
    EXPECT_FLOAT_EQ(w.winch->dragForce, w.truck->rigidbody()->mass() * 12);
    EXPECT_EQ(w.winch->playerBody(), w.truck->rigidbody());
    ASSERT_EQ(w.rope->positionCount(), 2);
    EXPECT_LT(glm::distance(w.rope->position(0), w.winchAt()), 1e-3f);
    EXPECT_LT(glm::distance(w.rope->position(1), w.winchAt()), 1e-3f) << "a rope of no length";
    EXPECT_FLOAT_EQ(w.rope->startWidth, 0.1f);
    EXPECT_FLOAT_EQ(w.rope->endWidth, 0.1f);
    EXPECT_EQ(WinchLogic::instance(w.engine.scene()), w.winch);
}

TEST(WinchLogic, GoesThroughItsFourStates) {
    WinchWorld w;
    GameObject& tree = w.treeAhead(20);
    w.winch->CanAttach(true);
    EXPECT_EQ(stateOf(*w.winch), State::Armed);
    w.winch->CanAttach(false);
    EXPECT_EQ(stateOf(*w.winch), State::Idle);
    w.winch->CanAttach(true);
    Log::clear();
    w.tapOn(tree.transform().position());
    EXPECT_EQ(stateOf(*w.winch), State::Attached);
    EXPECT_TRUE(Log::contains("The Winch's been attached to Tree", LogLevel::Info));
    const int finger = w.holdDrag();
    w.frame();
    EXPECT_EQ(stateOf(*w.winch), State::Pulling);
    w.releaseDrag(finger);
    w.frame();
    EXPECT_EQ(stateOf(*w.winch), State::Attached) << "a lifted touch leaves the button";
    w.winch->StopDragging();
    EXPECT_EQ(stateOf(*w.winch), State::Idle);
    // The counterpart is InvokeStopButton() below, which ends in the same Idle state but goes
    // through the button's click handlers and so raises the count to 1.
    EXPECT_EQ(w.stops, 0) << "stopping by hand runs no stop handlers";
    w.winch->CanAttach(true);
    w.tapOn(tree.transform().position());
    w.winch->InvokeStopButton();
    EXPECT_EQ(stateOf(*w.winch), State::Idle);
    EXPECT_EQ(w.stops, 1);
}

// dragging() follows the button alone, whether or not a rope is attached. So the finger held since
// before the attach counts at once, and the winch goes from Armed straight to Pulling without a
// second press.
TEST(WinchLogic, APressBeforeTheAttachPullsFromTheFirstStepAfterIt) {
    WinchWorld w;
    GameObject& tree = w.treeAhead(20);
    const int finger = w.holdDrag();
    w.frame();
    EXPECT_TRUE(w.winch->dragging());
    EXPECT_EQ(stateOf(*w.winch), State::Idle);
    w.winch->CanAttach(true);
    w.tapOn(tree.transform().position());
    EXPECT_EQ(stateOf(*w.winch), State::Pulling);
    w.releaseDrag(finger);
}

TEST(WinchLogic, AnchorsWhereTheTouchSays) {
    struct Case {
        const char* what;
        const char* tag;
        int layer;
        bool attaches;
        bool atOriginPlusOne;
    };
    // The tag decides the anchor point and the layer decides whether the touch hits at all. A
    // RopeTree anchors 1 m above its origin wherever it is touched, other targets anchor at the
    // hit point, and layer 0 is in no input mask, so even the RopeTree tag doesn't help there.
    for (const Case& c : {Case{"rope tree", "RopeTree", kTreeLayer, true, true},
                          Case{"plain trunk", "Untagged", kTreeLayer, true, false},
                          Case{"building", "Untagged", kBuildingLayer, true, false},
                          Case{"off the input layers", "RopeTree", 0, false, false}}) {
        WinchWorld w;
        // A trunk whose origin is half a metre above the winch point (ground within 3 m of both).
        const glm::vec3 at = w.winchAt() + glm::vec3(0, 0.5f, 15);
        GameObject& t = w.target("Target", at, c.layer, c.tag);
        w.winch->CanAttach(true);
        const glm::vec3 aim = at;
        w.tapOn(aim);
        EXPECT_EQ(w.winch->Attached(), c.attaches) << c.what;
        EXPECT_EQ(w.winch->canAttach(), !c.attaches) << c.what << ": a miss leaves it armed";
        if (!c.attaches) continue;
        if (c.atOriginPlusOne) {
            EXPECT_LT(glm::distance(w.winch->anchor(), t.transform().position() + glm::vec3(0, 1, 0)), 1e-4f)
                << c.what;
        } else {
            // On the trunk's face toward the camera, along the ray through the touch.
            const Ray ray = w.camera->screenPointToRay(w.screenOf(aim));
            RaycastHit hit;
            // Repeats the pick independently, through the same screen point and with the same 50 m
            // reach, so the anchor can be compared with a known hit.
            ASSERT_TRUE(w.physics.raycast(ray.origin, ray.direction, hit, 50, 1u << c.layer));
            EXPECT_LT(glm::distance(w.winch->anchor(), hit.point), 1e-4f) << c.what;
            // The trunk is 0.6 m deep and centred on its origin, so its near face lies 0.3 m
            // closer in z.
            EXPECT_NEAR(w.winch->anchor().z, at.z - 0.3f, 0.01f) << c.what;
        }
        EXPECT_NE(w.label->text.find("hit("), std::string::npos);
        EXPECT_NE(w.label->text.find("\nstart("), std::string::npos);
        // The rope runs from the winch point to the anchor.
        EXPECT_LT(glm::distance(w.rope->position(1), w.winch->anchor()), 1e-4f);
        EXPECT_LT(glm::distance(w.rope->position(0), w.winchAt()), 1e-3f);
    }
}

TEST(WinchLogic, TouchesOutOfReachOrOnTheInterfaceAreIgnored) {
    WinchWorld w;
    // The reach is measured from the camera, not the winch: the camera stands at z = -14 and the
    // winch point near z = 3.6, so this tree is about 62 + 17.6 = 80 m away.
    GameObject& far = w.treeAhead(62, "FarTree");
    w.winch->CanAttach(true);
    w.tapOn(far.transform().position());
    EXPECT_FALSE(w.winch->Attached()) << "beyond 50 m of the camera";
    // A trunk right behind the drag button on the screen.
    const Ray ray = w.camera->screenPointToRay(w.dragButtonCentre());
    // At 25 m along the ray it is well within reach, so only the button in front of it can explain
    // the missing attach.
    w.target("Hidden", ray.point(25), kTreeLayer, "RopeTree");
    w.tap(w.dragButtonCentre());
    EXPECT_FALSE(w.winch->Attached()) << "a touch on a widget";
    EXPECT_TRUE(w.winch->canAttach());
}

TEST(WinchLogic, ArmingAgainWhileAttachedMovesTheAnchor) {
    WinchWorld w;
    GameObject& a = w.treeAhead(15, "TreeA");
    // Starts 1 m below the winch point so that its anchor ends up level with it. It stands about
    // 45 m from the camera, still inside the 50 m reach, and off to the side so that TreeA doesn't
    // cover it.
    GameObject& b = w.target("TreeB", w.winchAt() + glm::vec3(6, -1, 25), kTreeLayer, "RopeTree");
    w.winch->CanAttach(true);
    w.tapOn(a.transform().position());
    w.winch->CanAttach(true);
    w.tapOn(b.transform().position());
    EXPECT_LT(glm::distance(w.winch->anchor(), b.transform().position() + glm::vec3(0, 1, 0)), 1e-4f);
}

TEST(WinchLogic, AnAnchorWithNoGroundBelowIsLoweredByTwoAndAHalfMetres) {
    struct Case {
        float anchorHeight;  // above the ground
        bool corrected;
    };
    // The cases lie on either side of the ground check. At 2.5 m the ground is found and the
    // anchor stays; at 4.5 m it isn't, and the anchor drops to 4.5 - 2.5 = 2 m. The beam is small
    // and on the tree layer, so it doesn't serve as ground itself.
    for (const Case& c : {Case{2.5f, false}, Case{4.5f, true}}) {
        WinchWorld w;
        // A crossbeam hanging on nothing: the anchor sits 1 m above its origin.
        GameObject& beam =
            w.target("Beam", {0, c.anchorHeight - 1, 18}, kTreeLayer, "RopeTree", {0.4f, 0.4f, 0.4f});
        w.winch->CanAttach(true);
        Log::clear();
        w.tapOn(beam.transform().position());
        ASSERT_TRUE(w.winch->Attached());
        const float expected = c.anchorHeight - (c.corrected ? 2.5f : 0.0f);
        EXPECT_NEAR(w.winch->anchor().y, expected, 1e-4f) << c.anchorHeight;
        EXPECT_EQ(Log::contains("Correction", LogLevel::Info), c.corrected) << c.anchorHeight;
    }
}

TEST(WinchLogic, PullsAtPointEightMetresPerSecondWhileTheButtonIsHeld) {
    WinchWorld w;
    GameObject& tree = w.treeAhead(20);
    w.winch->CanAttach(true);
    w.tapOn(tree.transform().position());
    const float start = w.distanceToAnchor();
    const int finger = w.holdDrag();
    w.frame();
    // With the frame above this makes 251 steps: 251 * 0.02 s * 0.8 m/s = 4.016 m. From 20 m that
    // leaves about 16 m, far from the 3 m at which the winch lets go by itself.
    for (int i = 0; i < 250; ++i) w.frame();
    const float pulled = start - w.distanceToAnchor();
    EXPECT_NEAR(pulled, 0.8f * 251 * kStep, 0.12f) << "5 s of pulling";
    EXPECT_LT(std::abs(w.truck->transform().position().x), 0.05f) << "straight at the anchor";
    w.releaseDrag(finger);
    w.truck->controls.brake = 1;
    w.run(2);
    EXPECT_LT(w.truck->speed, 0.1f) << "the brakes stop it: no pull once the button is let go";
    const float held = w.distanceToAnchor();
    w.run(1);
    EXPECT_NEAR(w.distanceToAnchor(), held, 0.01f);
    // Letting go of the button ends the pull but not the attachment; the rope stays on until a
    // stop or a distance limit.
    EXPECT_TRUE(w.winch->Attached());
}

TEST(WinchLogic, PullingOverridesTheEngine) {
    WinchWorld w;
    GameObject& tree = w.treeAhead(20);
    w.winch->CanAttach(true);
    w.tapOn(tree.transform().position());
    // Without the delay the engine is available at once, so it works against the winch for the
    // whole three seconds.
    w.truck->engineStartDelay = 0;
    w.truck->KillOrStartEngine();
    w.truck->controls.throttle = 1;
    w.truck->reverseGear = true;  // the driver backs away
    const float start = w.distanceToAnchor();
    const int finger = w.holdDrag();
    w.run(3);
    // The pull sets the pace even at full throttle in reverse: 0.8 m/s * 3 s = 2.4 m closer, give
    // or take 0.3 m.
    EXPECT_NEAR(start - w.distanceToAnchor(), 0.8f * 3, 0.3f);
    w.releaseDrag(finger);
}

TEST(WinchLogic, LetsGoInsideThreeMetres) {
    struct Case {
        float distance;
        bool releasesAtOnce;
    };
    // One case on each side of the 3 m limit. At 2.9 m the first step with the button held
    // releases the rope; at 3.1 m it takes about 0.1 / 0.016, so seven steps, to get inside.
    for (const Case& c : {Case{2.9f, true}, Case{3.1f, false}}) {
        WinchWorld w;
        GameObject& tree = w.treeAhead(c.distance);
        w.winch->CanAttach(true);
        w.tapOn(tree.transform().position());
        ASSERT_TRUE(w.winch->Attached());
        ASSERT_NEAR(w.distanceToAnchor(), c.distance, 0.02f);
        const int finger = w.holdDrag();
        w.frame();  // one physics step with the button down
        EXPECT_EQ(!w.winch->Attached(), c.releasesAtOnce) << c.distance;
        EXPECT_EQ(w.stops, c.releasesAtOnce ? 1 : 0) << c.distance;
        if (!c.releasesAtOnce) {
            EXPECT_NEAR(glm::length(w.truck->rigidbody()->velocity()), 0.8f, 0.2f);
            // It pulls until it is inside 3 m, then lets go by itself.
            float before = w.distanceToAnchor();
            // The bound of 100 frames, 1.6 m of travel at full pace, ends the loop even if the
            // winch never lets go; the checks after it then fail.
            for (int i = 0; i < 100 && w.winch->Attached(); ++i) {
                before = w.distanceToAnchor();
                w.frame();
            }
            EXPECT_FALSE(w.winch->Attached());
            EXPECT_EQ(w.stops, 1);
            // `before` is what the releasing step saw: the first distance under 3 m.
            EXPECT_LT(before, 3.0f);
            // One step covers 0.8 * 0.02 = 0.016 m, so the first distance under 3 m can't be lower
            // than 2.984 m; the extra 0.005 m allows for small errors.
            EXPECT_GT(before, 3.0f - 0.8f * kStep - 0.005f) << "let go in the first step inside 3 m";
        }
        w.releaseDrag(finger);
    }
}

TEST(WinchLogic, LetsGoBeyondFiftyMetresHeldOrNot) {
    struct Case {
        float distance;
        bool held;
        bool releases;
    };
    // The far limit applies with or without the button held, unlike the near one, which is tested
    // while pulling. 49.95 m must hold and 50.1 m must release.
    for (const Case& c : {Case{49.95f, false, false}, Case{49.95f, true, false}, Case{50.1f, false, true},
                          Case{50.1f, true, true}}) {
        WinchWorld w;
        // The camera comes closer so that the far trunk is within a touch's reach.
        const glm::vec3 anchor = w.winchAt() + w.truck->transform().forward() * c.distance;
        // About 21.5 m from the anchor (8 up, 20 back), so the touch reaches it although the winch
        // is some 50 m away.
        w.camera->transform().setPosition(anchor + glm::vec3(0, 8, -20));
        w.camera->transform().lookAt(anchor);
        GameObject& tree = w.target("Tree", anchor - glm::vec3(0, 1, 0), kTreeLayer, "RopeTree");
        const int finger = c.held ? w.holdDrag() : 0;
        w.winch->CanAttach(true);
        const int touch = w.nextFinger++;
        // tap() won't do here: its second frame would run the physics step that releases the rope,
        // before the attachment could be checked.
        w.input.touchBegin(touch, w.screenOf(tree.transform().position()));
        w.frame();  // attached in this frame's aiming, after its physics step
        ASSERT_TRUE(w.winch->Attached());
        // The tolerance of 0.02 m is smaller than the 0.05 m between the nearer case and the
        // limit, so each case is sure to start on its intended side of 50 m.
        ASSERT_NEAR(w.distanceToAnchor(), c.distance, 0.02f);
        w.input.touchEnd(touch, w.screenOf(tree.transform().position()));
        w.frame();
        EXPECT_EQ(!w.winch->Attached(), c.releases) << c.distance << (c.held ? " held" : "");
        EXPECT_EQ(w.stops, c.releases ? 1 : 0);
        if (c.held) w.releaseDrag(finger);
    }
}

TEST(WinchLogic, TheRopeKeepsItsLastPointsWhileDisabled) {
    WinchWorld w;
    GameObject& tree = w.treeAhead(20);
    w.winch->CanAttach(true);
    w.tapOn(tree.transform().position());
    const glm::vec3 end = w.rope->position(1);
    w.winch->isEnable = false;
    w.winch->StopDragging();
    // Half a second is 25 frames, enough for a rope still being updated to show; the exact
    // comparison below works because its points aren't written at all.
    w.run(0.5f);
    EXPECT_EQ(w.rope->position(1), end) << "still drawn to the old anchor";
    w.winch->isEnable = true;
    w.frame();
    EXPECT_LT(glm::distance(w.rope->position(1), w.winchAt()), 1e-3f);
}

// The winch as the game wires it, on the first career level: the truck turned toward the nearest
// rope tree it can see, the HUD's WINCH button arms it, a tap on the tree attaches the rope,
// holding PULL drags the truck toward it, STOP lets go.
TEST(WinchInTheGame, TheHudArmsAttachesPullsAndStops) {
    loghaul::test::ShippedGame g;
    g.frames(2);
    g.startCareer(0, 1.0f);
    WinchLogic* winch = WinchLogic::instance(g.scene());
    ASSERT_TRUE(winch);
    Input& input = g.ui->input();
    const auto inView = g.faceRopeTree();
    ASSERT_TRUE(inView) << "no rope tree in view";
    GameObject* tree = inView->tree;
    const glm::vec2 at = inView->touch;

    g.press("CanAttach");
    EXPECT_TRUE(winch->canAttach());
    input.touchBegin(1, at);
    g.frames(1);
    input.touchEnd(1, at);
    g.frames(1);
    ASSERT_TRUE(winch->Attached()) << tree->name;
    const float before = glm::distance(winch->anchor(), g.parts->truck.winchPoint->transform().position());

    // Read from the live HUD layout, since the button's place on the screen isn't fixed by this
    // test as it is in WinchWorld.
    const glm::vec2 pull = g.object("DragButton")->getComponent<RectTransform>()->screenRect().centre();
    input.touchBegin(2, pull);
    g.run(2);
    EXPECT_TRUE(winch->dragging());
    const float after = glm::distance(winch->anchor(), g.parts->truck.winchPoint->transform().position());
    // Two seconds at 0.8 m/s would give 1.6 m on flat ground; half of that is enough here, on the
    // level's own terrain.
    EXPECT_GT(before - after, 0.8f) << "pulled toward the tree";
    input.touchEnd(2, pull);
    g.frames(1);
    g.press("StopDragging");
    EXPECT_FALSE(winch->Attached());
}

}  // namespace
