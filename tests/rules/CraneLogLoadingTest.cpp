#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "CraneRigFixture.h"
#include "content/ContentNames.h"
#include "content/Prefabs.h"
#include "content/TruckBuilder.h"
#include "equipment/CraneMode.h"
#include "equipment/GrappleGrip.h"
#include "gameplay/GameMaster.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

using namespace crane_test;
using loghaul::CraneMode;
using loghaul::GameMaster;
using loghaul::GrappleGrip;
namespace content = loghaul::content;

namespace {

constexpr float kStep = 0.02f;

// The game's truck with its crane on flat ground, frozen for crane work through the crane screen,
// and a crane operator that works the real sticks and sliders toward poses it works out from the
// crane's own geometry.
struct Yard {
    Engine engine;
    PhysicsWorld& physics = engine.emplace<PhysicsWorld>(engine);
    UiSystem& ui = UiSystem::install(engine);
    Input& input = ui.input();
    content::TruckParts truck;
    Manipulator* crane = nullptr;
    ManipulatorScrollbar* boom1Slider = nullptr;
    ManipulatorScrollbar* boom2Slider = nullptr;
    ManipulatorScrollbar* grappleSlider = nullptr;
    // Called after every frame the operator runs.
    std::function<void()> watch;

    Yard() {
        engine.time().fixedDeltaTime = kStep;
        const int n = 121;
        GameObject& ground = engine.scene().create("Ground");
        ground.layer = content::layers::Ground;
        ground.addComponent<HeightfieldCollider>().setHeights(std::vector<float>(n * n, 0.0f), n, n, 1, 1);
        ground.transform().setPosition({-60, 0, -60});
        truck = content::TruckBuilder::build(engine.scene(), {0, 0.5f, 0}, 0);
        truck.controller->playerDriven = false;
        crane = truck.car->getComponent<Manipulator>();
        // A crane operator's pace: a boom far from its limit swings at about 45 degrees a second.
        crane->sensitivity = 0.3f;
        GameObject& panel = engine.scene().create("CranePanel");
        auto slider = [&](const char* name) {
            GameObject& o = engine.scene().create(name, &panel.transform());
            o.addComponent<Scrollbar>();
            return &o.addComponent<ManipulatorScrollbar>();
        };
        boom1Slider = slider("Boom1Slider");
        boom2Slider = slider("Boom2Slider");
        grappleSlider = slider("GrappleSlider");
        crane->unit1Scroll = boom1Slider;
        crane->unit2Scroll = boom2Slider;
        crane->unit4Scroll = grappleSlider;

        GameObject& gmObject = engine.scene().create("GameMaster");
        gmObject.setActive(false);
        GameMaster& gm = gmObject.addComponent<GameMaster>();
        gm.playerCarGO = truck.car;
        gm.trailer = truck.trailer;
        GameMaster::instance = &gm;
        run(3);  // onto its wheels
        GameObject& craneScreen = engine.scene().create("UIGameCrane");
        craneScreen.setActive(false);
        craneScreen.addComponent<CraneMode>().playerCarGO = truck.car;
        craneScreen.setActive(true);
    }
    ~Yard() { GameMaster::instance = nullptr; }

    void run(float seconds) { engine.runSeconds(seconds, kStep); }
    // Frames until `done` or `seconds`; true when done.
    bool until(float seconds, const std::function<bool()>& done) {
        for (float t = 0; t < seconds; t += kStep) {
            engine.runFrame(kStep);
            if (watch) watch();
            if (done()) return true;
        }
        return false;
    }
    GrappleGrip* grip() const { return crane->grip.get(); }
    Transform& carT() const { return truck.car->transform(); }

    // ---- the operator ----

    // Booms' pitches that put the middle of the grapple at `target` (world), in the base's plane.
    struct Pose {
        float boom1, boom2;
        bool reachable;
    };
    Pose solve(const glm::vec3& target) const {
        const Transform& b1 = crane->unit1->transform();
        const Transform& b2 = crane->unit2->transform();
        const Transform& rot = crane->unit3->transform();
        const glm::vec3 pivot = b1.position();
        const float l1 = glm::distance(b1.position(), b2.position());
        const float l2 = glm::distance(b2.position(), rot.position());
        const float hang = 0.6f + 0.7f * content::CraneBuilder::kJawLength;
        glm::vec3 out = -crane->rotTransform->transform().forward();
        out.y = 0;
        out = glm::normalize(out);
        const glm::vec3 wrist = target + glm::vec3(0, hang, 0);
        const float r = glm::dot(wrist - pivot, out), h = wrist.y - pivot.y;
        const float d = std::sqrt(r * r + h * h);
        const float c = (l1 * l1 + d * d - l2 * l2) / (2 * l1 * d);
        if (c < -1 || c > 1) return {0, 0, false};
        const float t1 = std::atan2(h, r) + std::acos(c);
        const glm::vec2 elbow = l1 * glm::vec2(std::cos(t1), std::sin(t1));
        const float t2 = std::atan2(h - elbow.y, r - elbow.x);
        const float p1 = glm::degrees(t1) - 90, p2 = glm::degrees(t2) - p1;
        return {p1, p2, p1 >= -39.7f && p1 <= 30 && p2 >= -60 && p2 <= 180};
    }
    // One frame of a slider pushed toward a boom's target pitch; true once it is there.
    static bool servo(GameObject& joint, ManipulatorScrollbar& s, float target, float tolerance = 0.8f) {
        const float p = truePitch(joint.transform().localEulerAngles());
        if (std::abs(p - target) < tolerance) {
            if (s.pressed) CraneRig::letGo(s);
            return true;
        }
        CraneRig::hold(s, p < target ? 1.0f : 0.0f);
        return false;
    }
    bool moveGrappleTo(const glm::vec3& target, float seconds = 20) {
        const Pose pose = solve(target);
        EXPECT_TRUE(pose.reachable) << "target " << target.x << ", " << target.y << ", " << target.z;
        if (!pose.reachable) return false;
        return until(seconds, [&] {
            const bool a = servo(*crane->unit1, *boom1Slider, pose.boom1);
            const bool b = servo(*crane->unit2, *boom2Slider, pose.boom2);
            return a && b;
        });
    }
    // Turns `joint` with the stick on `axis` until `heading()` (degrees) reads `target`.
    bool turn(const char* axis, const std::function<float()>& heading, float target, float seconds = 20) {
        const bool done = until(seconds, [&] {
            const float d = angles::deltaAngle(heading(), target);
            if (std::abs(d) < 0.7f) {
                input.virtualInput().setAxis(axis, 0);
                return true;
            }
            input.virtualInput().setAxis(axis, d > 0 ? 1.0f : -1.0f);
            return false;
        });
        input.virtualInput().setAxis(axis, 0);
        return done;
    }
    float baseYaw() const { return crane->rotTransform->transform().localEulerAngles().y; }
    // The grapple's heading against the base's, about the vertical.
    float rotatorTurn() const {
        const glm::vec3 a = crane->rotTransform->transform().forward();
        const glm::vec3 b = crane->unit3->transform().forward();
        return glm::degrees(std::atan2(a.z * b.x - a.x * b.z, a.x * b.x + a.z * b.z));
    }
    bool closeGrapple(float seconds) {
        const bool held = until(seconds, [&] {
            CraneRig::hold(*grappleSlider, 0);
            return grip()->held() != nullptr;
        });
        // Squeeze a little more, as a player does.
        until(0.3f, [] { return false; });
        CraneRig::letGo(*grappleSlider);
        return held;
    }
    bool openGrapple(float seconds) {
        const bool released = until(seconds, [&] {
            CraneRig::hold(*grappleSlider, 1);
            return grip()->held() == nullptr;
        });
        until(1.0f, [] { return false; });  // wide open
        CraneRig::letGo(*grappleSlider);
        return released;
    }
};

TEST(CraneLogLoading, PicksALogOffTheGroundAndPutsItOnTheLoadBed) {
    Yard y;
    ASSERT_NE(y.crane, nullptr);
    ASSERT_TRUE(y.truck.car->getComponent<Rigidbody>()->isKinematic()) << "frozen for crane work";
    ASSERT_NE(y.grip(), nullptr);
    // A log on the ground 4 m to the left of the crane's pillar, lying along the truck.
    const glm::vec3 pillar = y.crane->rotTransform->transform().position();
    GameObject& log =
        content::Prefabs::makeLog(y.engine.scene(), nullptr, {pillar.x - 4.0f, 0.2f, pillar.z}, "Log");
    log.transform().setLocalEulerAngles({0, 90, 0});
    y.run(2);
    const glm::vec3 logAt = log.transform().position();
    ASSERT_NEAR(logAt.y, content::Prefabs::kLogRadius, 0.03f) << "resting on the ground";

    // Swing out over it, reach out, lower the open grapple around it and close.
    ASSERT_TRUE(y.turn(
        Manipulator::kBaseAxis, [&] { return y.baseYaw(); }, 90));
    ASSERT_TRUE(y.moveGrappleTo(logAt + glm::vec3(0, 1.2f, 0)));
    ASSERT_TRUE(y.moveGrappleTo(logAt + glm::vec3(0, 0.05f, 0)));
    ASSERT_TRUE(y.closeGrapple(8)) << "both jaws close on the log";
    EXPECT_EQ(y.grip()->held(), log.getComponent<Rigidbody>());
    // From here on it rides with the grapple: no drift, no shaking loose.
    const Transform& holder = y.grip()->holder->transform();
    const glm::vec3 held = holder.inverseTransformPoint(log.transform().position());
    float drift = 0;
    y.watch = [&] {
        if (y.grip()->held())
            drift = std::max(drift,
                             glm::distance(holder.inverseTransformPoint(log.transform().position()), held));
    };

    // Lift it clear of the cab and the stakes, swing back over the bed and turn it lengthwise.
    ASSERT_TRUE(y.moveGrappleTo(logAt + glm::vec3(0, 5.0f, 0)));
    EXPECT_GT(log.transform().position().y, 4.0f) << "the log came up with the grapple";
    ASSERT_TRUE(y.turn(
        Manipulator::kBaseAxis, [&] { return y.baseYaw(); }, 0));
    ASSERT_TRUE(y.turn(
        Manipulator::kRotatorAxis, [&] { return y.rotatorTurn(); }, 90));
    EXPECT_EQ(y.grip()->held(), log.getComponent<Rigidbody>()) << "still held after the swing";

    // Down onto the bed, between the stakes, and let go.
    const Transform& car = y.carT();
    const glm::vec3 over = car.transformPoint({0, content::TruckBuilder::kBedFloor + 1.2f, -2.2f});
    const glm::vec3 onBed = car.transformPoint({0, content::TruckBuilder::kBedFloor + 0.26f, -2.2f});
    ASSERT_TRUE(y.moveGrappleTo(over));
    ASSERT_TRUE(y.moveGrappleTo(onBed));
    ASSERT_TRUE(y.openGrapple(6));
    EXPECT_LT(drift, 0.15f) << "how far the log moved in the grapple while held";
    y.watch = nullptr;
    ASSERT_TRUE(y.moveGrappleTo(over)) << "the empty grapple goes back up";
    y.run(3);

    const glm::vec3 p = car.inverseTransformPoint(log.transform().position());
    EXPECT_LT(std::abs(p.x), content::TruckBuilder::kBedWidth / 2);
    EXPECT_GT(p.z, content::TruckBuilder::kBedBack);
    EXPECT_LT(p.z, content::TruckBuilder::kBedFront);
    EXPECT_NEAR(p.y, content::TruckBuilder::kBedFloor + content::Prefabs::kLogRadius, 0.1f)
        << "lying on the bed";
    EXPECT_LT(glm::length(log.getComponent<Rigidbody>()->velocity()), 0.05f) << "at rest";
    EXPECT_EQ(y.grip()->held(), nullptr);
    const glm::vec3 along = car.inverseTransformDirection(log.transform().right());
    EXPECT_GT(std::abs(along.z), 0.95f) << "lengthwise";
    // The load bed's trigger volume covers it.
    const Bounds bed = y.truck.cargoSpawnPoint->getComponent<BoxCollider>()->bounds();
    const glm::vec3 c = log.transform().position();
    EXPECT_TRUE(c.x > bed.min.x && c.x < bed.max.x && c.y > bed.min.y && c.y < bed.max.y && c.z > bed.min.z &&
                c.z < bed.max.z);
}

// A log on the ground 4 m left of the pillar, along the truck, with the grapple lowered round it.
GameObject& logInReach(Yard& y, const char* tag = "Cargo") {
    const glm::vec3 pillar = y.crane->rotTransform->transform().position();
    GameObject& log =
        content::Prefabs::makeLog(y.engine.scene(), nullptr, {pillar.x - 4.0f, 0.2f, pillar.z}, "Log");
    log.tag = tag;
    log.transform().setLocalEulerAngles({0, 90, 0});
    y.run(2);
    const glm::vec3 at = log.transform().position();
    EXPECT_TRUE(y.turn(
        Manipulator::kBaseAxis, [&] { return y.baseYaw(); }, 90));
    EXPECT_TRUE(y.moveGrappleTo(at + glm::vec3(0, 1.2f, 0)));
    EXPECT_TRUE(y.moveGrappleTo(at + glm::vec3(0, 0.05f, 0)));
    return log;
}

TEST(CraneLogLoading, OpeningTheGrappleInTheAirDropsTheLog) {
    Yard y;
    GameObject& log = logInReach(y);
    const glm::vec3 at = log.transform().position();
    ASSERT_TRUE(y.closeGrapple(8));
    ASSERT_TRUE(y.moveGrappleTo(at + glm::vec3(0, 2.5f, 0)));
    EXPECT_GT(log.transform().position().y, 1.5f);
    ASSERT_TRUE(y.openGrapple(6));
    EXPECT_EQ(log.getComponent<platform::FixedJoint>(), nullptr) << "the hold is gone";
    y.run(3);
    EXPECT_NEAR(log.transform().position().y, content::Prefabs::kLogRadius, 0.05f) << "back on the ground";
    EXPECT_EQ(y.grip()->held(), nullptr) << "the open jaws do not take it again";
}

TEST(CraneLogLoading, OnlyCargoIsGripped) {
    Yard y;
    GameObject& log = logInReach(y, "Untagged");
    const glm::vec3 at = log.transform().position();
    EXPECT_FALSE(y.closeGrapple(4));
    ASSERT_TRUE(y.moveGrappleTo(at + glm::vec3(0, 2.5f, 0)));
    // Only the jaws' colliders meet it (their hooks may cradle it): nothing joins it to the crane.
    EXPECT_EQ(y.grip()->held(), nullptr);
    EXPECT_EQ(log.getComponent<platform::FixedJoint>(), nullptr);
}

TEST(CraneLogLoading, TheOpenGrapplePushesALogAsideWithoutHoldingIt) {
    Yard y;
    const glm::vec3 pillar = y.crane->rotTransform->transform().position();
    GameObject& log =
        content::Prefabs::makeLog(y.engine.scene(), nullptr, {pillar.x - 4.0f, 0.2f, pillar.z}, "Log");
    y.run(2);
    const glm::vec3 logAt = log.transform().position();
    // Lower the open grapple beside the log (lying across the reach) and swing it through.
    ASSERT_TRUE(y.turn(
        Manipulator::kBaseAxis, [&] { return y.baseYaw(); }, 75));
    ASSERT_TRUE(y.moveGrappleTo(logAt + glm::vec3(0, 0.1f, 0)));
    ASSERT_TRUE(y.turn(
        Manipulator::kBaseAxis, [&] { return y.baseYaw(); }, 105));
    y.run(1);
    EXPECT_GT(glm::distance(log.transform().position(), logAt), 0.3f) << "the jaws' colliders pushed it";
    EXPECT_EQ(y.grip()->held(), nullptr);
}

}  // namespace
