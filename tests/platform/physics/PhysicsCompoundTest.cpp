/*
 * Checks bodies built from several colliders, and joints that tie bodies to each other or to the
 * world. A collider belongs to the nearest body at or above it in the transform hierarchy, so the
 * compound tests move, turn and reparent children and then look at which body owns each shape. The
 * joint tests let gravity, a motor or a push act for a while and compare the pose with hand-worked
 * values. Hierarchy changes are followed by at least one step before the result is read.
 */
#include <gtest/gtest.h>

#include "tests/platform/physics/PhysicsScene.h"
#include "platform/physics/BallJoint.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/SpringJoint.h"

using namespace physics_test;

namespace {

TEST(PhysicsCompound, ChildCollidersMakeOneBody) {
    PhysicsScene s;
    s.floor();
    // A dumbbell: two spheres on child objects, one body.
    GameObject& bell = s.scene().create("bell");
    bell.transform().setPosition({0, 3, 0});
    auto& rb = bell.addComponent<Rigidbody>();
    rb.setMass(10);
    for (float x : {-1.0f, 1.0f}) {
        GameObject& end = s.scene().create("end", &bell.transform());
        end.transform().setLocalPosition({x, 0, 0});
        end.addComponent<SphereCollider>().setRadius(0.5f);
    }
    s.run(3);
    EXPECT_EQ(s.physics.rigidbodyCount(), 1);
    EXPECT_EQ(rb.attachedColliders().size(), 2u);
    // Each sphere has a radius of 0.5 and sits level with the parent, so the body comes to rest
    // 0.5 above the floor.
    EXPECT_NEAR(bell.transform().position().y, 0.5f, 0.02f) << "rests on both spheres";
    EXPECT_NEAR(bell.transform().position().x, 0, 0.02f);
    for (Collider* c : rb.attachedColliders()) EXPECT_EQ(c->attachedRigidbody(), &rb);
    // Only the body object is written; the children keep their local placement.
    EXPECT_EQ(bell.transform().child(0).localPosition(), glm::vec3(-1, 0, 0));
}

TEST(PhysicsCompound, ChildMovedInCodeMovesItsShape) {
    PhysicsScene s;
    // A crane: a kinematic base with a boom on a child that code swings round.
    GameObject& base = s.box("base", {0, 0, 0}, {1, 1, 1}, 100);
    base.getComponent<Rigidbody>()->setKinematic(true);
    GameObject& pivot = s.scene().create("pivot", &base.transform());
    // The boom hangs two levels below the body, and the pivot between them has no collider.
    // Turning the pivot leaves the body's own transform untouched, yet the shape must still
    // follow.
    GameObject& boom = s.scene().create("boom", &pivot.transform());
    boom.transform().setLocalPosition({0, 0, 3});
    boom.addComponent<BoxCollider>().setSize({0.4f, 0.4f, 4});
    s.frames(1);
    RaycastHit hit;
    // The boom is 4 m long and centred at z = 3, so it covers z from 1 to 5 and the ray strikes
    // its middle.
    ASSERT_TRUE(s.physics.raycast({0, 10, 3}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, boom.getComponent<BoxCollider>());
    pivot.transform().setLocalEulerAngles({0, 90, 0});  // the boom now points along +X
    s.frames(1);
    // The ray may strike nothing at all, so the collider is compared only after a hit.
    EXPECT_FALSE(s.physics.raycast({0, 10, 3}, {0, -1, 0}, hit) &&
                 hit.collider == boom.getComponent<BoxCollider>());
    ASSERT_TRUE(s.physics.raycast({3, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, boom.getComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody, base.getComponent<Rigidbody>());
    // The boom is 0.4 thick around y = 0, so its top is at 0.2.
    EXPECT_NEAR(hit.point.y, 0.2f, 0.005f);
}

TEST(PhysicsCompound, SwingingBoomPushesADynamicBox) {
    PhysicsScene s;
    s.floor();
    GameObject& base = s.box("base", {0, 0.5f, 0}, {1, 1, 1}, 100);
    base.getComponent<Rigidbody>()->setKinematic(true);
    GameObject& boom = s.scene().create("boom", &base.transform());
    boom.transform().setLocalPosition({0, 0.5f, 2});
    boom.addComponent<BoxCollider>().setSize({0.3f, 1, 3});
    GameObject& crate = s.box("crate", {2, 0.5f, 2}, {0.8f, 0.8f, 0.8f}, 5);
    // 100 steps of 0.9 degrees make a quarter turn. The crate stands 2.83 m from the base at 45
    // degrees, halfway through the sweep and within the boom's reach of 3.5 m.
    for (int i = 0; i < 100; ++i) {
        base.transform().rotate({0, 0.9f, 0});  // 45 deg/s about Y, swinging +Z towards +X
        s.frames(1);
    }
    EXPECT_GT(glm::length(crate.transform().position() - glm::vec3(2, 0.5f, 2)), 0.3f);
}

TEST(PhysicsCompound, ChildWithItsOwnBodyIsSeparate) {
    PhysicsScene s;
    GameObject& truck = s.box("truck", {0, 10, 0}, {2, 1, 4}, 1000);
    truck.getComponent<Rigidbody>()->setKinematic(true);
    GameObject& log = s.box("log", {0, 12, 0}, {0.4f, 0.4f, 3}, 50);
    // Reparenting keeps the world position, so the log still starts at y = 12. Its own Rigidbody
    // keeps it from joining the truck's body.
    log.transform().setParent(&truck.transform());
    s.run(1);
    EXPECT_EQ(truck.getComponent<Rigidbody>()->attachedColliders().size(), 1u);
    // The truck's top is at 10.5 and the log is 0.2 thick below its centre, so it should rest near
    // 10.7, between the two bounds.
    EXPECT_LT(log.transform().position().y, 11.2f) << "the log falls onto the truck on its own";
    EXPECT_GT(log.transform().position().y, 10.5f);
}

TEST(PhysicsCompound, ColliderReparentedUnderABodyJoinsIt) {
    PhysicsScene s;
    GameObject& body = s.box("body", {0, 10, 0}, {1, 1, 1}, 10);
    body.getComponent<Rigidbody>()->setUseGravity(false);
    // Created without a mass, this box gets a collider but no body of its own, which is what lets
    // it join the other one.
    GameObject& loose = s.box("loose", {0, 12, 0}, {1, 1, 1});
    s.frames(1);
    EXPECT_EQ(loose.getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    loose.transform().setParent(&body.transform());
    s.frames(1);
    EXPECT_EQ(loose.getComponent<BoxCollider>()->attachedRigidbody(), body.getComponent<Rigidbody>());
    body.getComponent<Rigidbody>()->setVelocity({1, 0, 0});
    s.run(1);
    // The collider has no velocity of its own, so the 1 m it covers comes from the body it joined.
    EXPECT_NEAR(loose.transform().position().x, 1, 0.01f);
    loose.transform().setParent(nullptr);
    s.frames(1);
    EXPECT_EQ(loose.getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
}

// --- joints ---------------------------------------------------------------------------------

struct Pendulum {
    PhysicsScene s;
    // Both pointers refer to objects held by the scene in s and are valid no longer than it is.
    GameObject* bob;
    HingeJoint* hinge;
    // A 1 kg bob 2 m out along +X from a hinge to the world at the origin, turning about Z.
    Pendulum() {
        bob = &s.box("bob", {2, 0, 0}, {0.5f, 0.5f, 0.5f}, 1);
        hinge = &bob->addComponent<HingeJoint>();
        // The anchor is in the bob's local space: 2 - 2 puts the hinge at the world origin.
        hinge->setAnchor({-2, 0, 0});
        hinge->setAxis({0, 0, 1});
    }
    // Measured from +X, so the start is 0, and the bob turns negative as it falls, with -90
    // straight down. The result wraps at 180 degrees.
    float angleDegrees() const {
        const glm::vec3 p = bob->transform().position();
        return glm::degrees(std::atan2(p.y, p.x));
    }
};

TEST(PhysicsJoint, HingeRespectsItsLimits) {
    struct Case {
        float lo, hi;
    };
    for (const Case& c : {Case{-30, 30}, Case{-60, 10}, Case{-5, 5}}) {
        Pendulum p;
        p.hinge->setUseLimits(true);
        p.hinge->setLimits(c.lo, c.hi);
        // Both extremes start at 0, the bob's starting angle.
        float lowest = 0, highest = 0;
        for (int i = 0; i < 200; ++i) {
            p.s.frames(1);
            lowest = std::min(lowest, p.angleDegrees());
            highest = std::max(highest, p.angleDegrees());
            const glm::vec3 pos = p.bob->transform().position();
            ASSERT_NEAR(glm::length(glm::vec2(pos.x, pos.y)), 2, 0.02f) << "stays on its circle";
            ASSERT_NEAR(pos.z, 0, 0.01f) << "turns only about the axis";
        }
        // Gravity pulls it down to the lower limit and it stays within the range. The limit acts
        // once the angle passes it, so a swing at 170 deg/s may overshoot by one step (3.4 deg).
        EXPECT_NEAR(lowest, c.lo, 4.0f);
        EXPECT_LT(highest, c.hi + 1.0f);
        EXPECT_NEAR(p.angleDegrees(), c.lo, 1.5f);
        // The joint counts its angle from the starting pose, with the same sign as the angle
        // worked out from the bob's position.
        EXPECT_NEAR(p.hinge->angle(), c.lo, 1.5f);
    }
}

TEST(PhysicsJoint, HingeWithoutLimitsSwingsThrough) {
    Pendulum p;
    float lowest = 0;
    for (int i = 0; i < 100; ++i) {
        p.s.frames(1);
        lowest = std::min(lowest, p.angleDegrees());
    }
    // With no limits set, the bob falls through -90 within the 2 seconds, so stopping short of -80
    // would mean that something holds it.
    EXPECT_LT(lowest, -80);
}

TEST(PhysicsJoint, HingeMotorTurnsAgainstGravity) {
    Pendulum p;
    p.bob->getComponent<Rigidbody>()->setUseGravity(false);
    p.hinge->setUseMotor(true);
    p.hinge->setMotor(90, 100);
    p.s.run(0.5f);
    // 90 degrees per second for half a second gives 45. Gravity is off, so the motor alone sets
    // the angle, and the 3 degrees allow for spin-up.
    EXPECT_NEAR(p.angleDegrees(), 45, 3);
}

TEST(PhysicsJoint, FixedJointCarriesTheOtherBody) {
    PhysicsScene s;
    GameObject& a = s.box("a", {0, 10, 0}, {1, 1, 1}, 10);
    GameObject& b = s.box("b", {0, 10, 1.5f}, {1, 1, 1}, 10);
    b.addComponent<FixedJoint>().setConnectedBody(a.getComponent<Rigidbody>());
    a.getComponent<Rigidbody>()->setUseGravity(false);
    b.getComponent<Rigidbody>()->setUseGravity(false);
    // Pushed along the line between them, so the pair does not spin.
    a.getComponent<Rigidbody>()->setVelocity({0, 0, 2});
    s.run(1);
    const glm::vec3 d = b.transform().position() - a.transform().position();
    EXPECT_NEAR(d.z, 1.5f, 0.01f);
    EXPECT_NEAR(d.x, 0, 0.01f);
    EXPECT_NEAR(a.transform().position().z, 1, 0.05f) << "the pair shares the momentum";
    EXPECT_NEAR(b.getComponent<Rigidbody>()->velocity().z, 1, 0.01f);
}

TEST(PhysicsJoint, BallJointHangsTheBodyFromItsAnchor) {
    PhysicsScene s;
    GameObject& bob = s.box("bob", {1, 5, 0}, {0.3f, 0.3f, 0.3f}, 1);
    // No connected body is set, so the anchor ties the bob to the world point (0, 5, 0), 1 m from
    // its centre.
    bob.addComponent<BallJoint>().setAnchor({-1, 0, 0});
    s.run(4);
    const glm::vec3 p = bob.transform().position();
    EXPECT_NEAR(glm::length(p - glm::vec3(0, 5, 0)), 1, 0.03f);
    // Straight down would be y = 4, so a value under 4.5 puts the bob within 60 degrees of hanging
    // vertically.
    EXPECT_LT(p.y, 4.5f);
}

TEST(PhysicsJoint, SpringRopeHoldsALoadAtItsLengthPlusStretch) {
    PhysicsScene s;
    GameObject& load = s.box("load", {0, 10, 0}, {0.5f, 0.5f, 0.5f}, 10);
    auto& rope = load.addComponent<SpringJoint>();
    // Switched off so that the hook set on the next line is the point the rope uses.
    rope.setAutoConfigureConnectedAnchor(false);
    rope.setConnectedAnchor({0, 13, 0});  // a hook in the world, 3 m above
    rope.spring = 5000;
    rope.damper = 200;
    // The load starts 3 m below the hook, so the rope is slack for the first metre of the fall and
    // pulls only beyond 4 m.
    rope.maxDistance = 4;
    s.run(1);
    EXPECT_NEAR(rope.currentDistance(), 4 + 10 * 9.81f / 5000, 0.1f) << "fell slack, then caught";
    s.run(4);
    // A weight of 98.1 N stretches the spring by 98.1 / 5000 = 0.0196 m, giving 4.0196. The first
    // check is looser because the load may still be bouncing after one second.
    EXPECT_NEAR(rope.currentDistance(), 4 + 10 * 9.81f / 5000, 0.005f);
    EXPECT_NEAR(rope.currentForce(), 10 * 9.81f, 2);
    EXPECT_NEAR(load.transform().position().y, 13 - 4 - 10 * 9.81f / 5000, 0.005f);
}

TEST(PhysicsJoint, JointBreaksAboveItsBreakForce) {
    // The two limits lie on either side of the load's weight, so the first joint must break and
    // the second must hold.
    for (float breakForce : {50.0f, 500.0f}) {
        PhysicsScene s;
        GameObject& load = s.box("load", {0, 5, 0}, {0.5f, 0.5f, 0.5f}, 10);  // weighs 98 N
        auto& joint = load.addComponent<FixedJoint>();
        joint.breakForce = breakForce;
        float brokeWith = 0;
        joint.onBreak = [&](Joint&, float f) { brokeWith = f; };
        s.run(1);
        const bool shouldBreak = breakForce < 98;
        // Breaking removes the component, so the joint is looked up again instead of going through
        // the earlier reference.
        EXPECT_EQ(load.getComponent<FixedJoint>() == nullptr, shouldBreak);
        EXPECT_EQ(brokeWith > 0, shouldBreak);
        // A freed load falls almost 5 m in the second, while a held one stays at 5.
        EXPECT_EQ(load.transform().position().y < 4, shouldBreak);
    }
}

TEST(PhysicsJoint, JointSurvivesItsBodyBeingRebuilt) {
    Pendulum p;
    p.hinge->setUseLimits(true);
    p.hinge->setLimits(-30, 30);
    p.s.run(2);
    // A collider added to the bob rebuilds its body: the hinge keeps its rest pose and limits.
    GameObject& lamp = p.s.scene().create("lamp", &p.bob->transform());
    lamp.addComponent<SphereCollider>().setRadius(0.1f);
    p.s.run(2);
    // Had the rebuild taken the current pose as the new zero, the lower limit would have moved to
    // -60 and the bob would have dropped further.
    EXPECT_NEAR(p.angleDegrees(), -30, 1.5f);
}

}  // namespace
