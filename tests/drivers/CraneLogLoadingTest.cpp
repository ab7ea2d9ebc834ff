// Loading a log with the game's truck and crane on flat ground, the crane worked through the crane
// part of the truck's controls by the autopilot's crane operator (the arm that solves a pose from
// the crane's geometry and moves the controls toward it).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "content/Prefabs.h"
#include "drivers/autopilot/CraneArm.h"
#include "equipment/GrappleGrip.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/FixedJoint.h"
#include "tests/support/CraneYard.h"

using loghaul::GrappleGrip;
using loghaul::Manipulator;
using loghaul::test::CraneYard;
using namespace platform;
namespace content = loghaul::content;

namespace {

struct Yard : CraneYard {
    content::CraneArm arm{engine, *crane};
    // Called after every frame the operator runs.
    std::function<void()> watch;

    // A crane operator's pace: a boom far from its limit swings at about 45 degrees a second.
    Yard() { crane->sensitivity = 0.3f; }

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

    bool moveGrappleTo(const glm::vec3& target, float seconds = 20) {
        EXPECT_TRUE(arm.reachable(target)) << "target " << target.x << ", " << target.y << ", " << target.z;
        return until(seconds, [&] { return arm.moveGrappleTo(target); });
    }
    bool turnBase(float yaw, float seconds = 20) {
        const bool done = until(seconds, [&] { return arm.turnBase(yaw); });
        controls().turn = 0;
        return done;
    }
    // Turns the rotator until the grapple's heading against the base's reads `target` (degrees).
    bool turnRotator(float target, float seconds = 20) {
        const bool done = until(seconds, [&] {
            const float d = angles::deltaAngle(rotatorTurn(), target);
            if (std::abs(d) < 0.7f) return true;
            controls().grappleTurn = d > 0 ? 1.0f : -1.0f;
            return false;
        });
        controls().grappleTurn = 0;
        return done;
    }
    float rotatorTurn() const {
        const glm::vec3 a = crane->rotTransform->transform().forward();
        const glm::vec3 b = crane->unit3->transform().forward();
        return glm::degrees(std::atan2(a.z * b.x - a.x * b.z, a.x * b.x + a.z * b.z));
    }
    bool closeGrapple(float seconds) {
        const bool held = until(seconds, [&] { return arm.closeGrapple(); });
        // Squeeze a little more, as a player does.
        until(0.3f, [] { return false; });
        controls().grapple = 0;
        return held;
    }
    bool openGrapple(float seconds) {
        const bool released = until(seconds, [&] { return arm.openGrapple(); });
        until(1.0f, [] { return false; });  // wide open
        controls().grapple = 0;
        return released;
    }
};

TEST(CraneLogLoading, PicksALogOffTheGroundAndPutsItOnTheLoadBed) {
    Yard y;
    ASSERT_NE(y.crane, nullptr);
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
    ASSERT_TRUE(y.turnBase(90));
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
    ASSERT_TRUE(y.turnBase(0));
    ASSERT_TRUE(y.turnRotator(90));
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
    EXPECT_TRUE(y.turnBase(90));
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
    ASSERT_TRUE(y.turnBase(75));
    ASSERT_TRUE(y.moveGrappleTo(logAt + glm::vec3(0, 0.1f, 0)));
    ASSERT_TRUE(y.turnBase(105));
    y.run(1);
    EXPECT_GT(glm::distance(log.transform().position(), logAt), 0.3f) << "the jaws' colliders pushed it";
    EXPECT_EQ(y.grip()->held(), nullptr);
}

}  // namespace
