/*
 * Runs rigid bodies in a small simulated world and compares their motion with values worked out by
 * hand. Each test builds its own PhysicsScene, adds objects, advances time by seconds with run or
 * by steps with frames, and then reads transforms and velocities back. The cases cover resting on
 * terrain, gravity, forces, constraints, drag, sleep, centre of mass and kinematic bodies. Code
 * may write a transform between steps, and the next step has to pick that up.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/physics/PhysicsScene.h"
#include "platform/core/Log.h"

using namespace physics_test;

namespace {

// One placement of the terrain. Both objectPos and center shift the grid, and spacing is used
// along X and Z alike. The name becomes part of the test name, so it must be unique and made of
// letters and digits.
struct TerrainCase {
    const char* name;
    glm::vec3 objectPos;
    glm::vec3 center;
    float spacing;
};

class BoxOnHeightfield : public testing::TestWithParam<TerrainCase> {};

TEST_P(BoxOnHeightfield, ComesToRestOnTheSurface) {
    const TerrainCase& tc = GetParam();
    PhysicsScene s;
    // 41 samples span 40 cells, so the middle lies 20 spacings from the first sample in each
    // direction.
    const int cols = 41, rows = 41;
    GameObject& terrain = s.scene().create("terrain");
    terrain.transform().setPosition(tc.objectPos);
    auto& hf = terrain.addComponent<HeightfieldCollider>();
    hf.setCenter(tc.center);
    ASSERT_TRUE(hf.setHeights(hills(cols, rows, tc.spacing, 3.0f), cols, rows, tc.spacing, tc.spacing));
    // The middle of the grid, on the plateau.
    const glm::vec3 middle = tc.objectPos + tc.center +
                             glm::vec3((cols - 1) * tc.spacing * 0.5f, 3.0f, (rows - 1) * tc.spacing * 0.5f);
    // For CentreOffset the middle comes to (0, 4.5, 0), so the box starts at (0.3, 8.5, -0.2) and
    // should rest at y = 5, half its height above the plateau.
    GameObject& box = s.box("box", middle + glm::vec3(0.3f, 4.0f, -0.2f), {1, 1, 1}, 50);
    s.run(5);
    const glm::vec3 p = box.transform().position();
    EXPECT_NEAR(p.y, middle.y + 0.5f, 0.03f) << "rest height";
    EXPECT_NEAR(p.x, middle.x + 0.3f, 0.05f);
    EXPECT_NEAR(p.z, middle.z - 0.2f, 0.05f);
    EXPECT_LT(glm::length(box.getComponent<Rigidbody>()->velocity()), 0.05f);
    // heightAt takes coordinates in the terrain object's frame: the collider's centre is included
    // but the object's position is not, so objectPos.y is added to get a world height.
    EXPECT_NEAR(hf.heightAt(tc.center.x + 0.3f + (cols - 1) * tc.spacing * 0.5f,
                            tc.center.z - 0.2f + (rows - 1) * tc.spacing * 0.5f) +
                    tc.objectPos.y,
                middle.y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Placements, BoxOnHeightfield,
                         testing::Values(TerrainCase{"AtOrigin", {0, 0, 0}, {0, 0, 0}, 1.0f},
                                         TerrainCase{"Moved", {-20, -7, 35}, {0, 0, 0}, 1.0f},
                                         TerrainCase{"CentreOffset", {0, 0, 0}, {-20, 1.5f, -20}, 1.0f},
                                         TerrainCase{"WideSpacing", {5, 2, 5}, {0, 0, 0}, 2.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsBody, BoxRestsOnSlopeSurfaceHeight) {
    // On a hillside, the lowest corner of a resting box touches the surface.
    PhysicsScene s;
    const int n = 41;
    std::vector<float> h(n * n);
    // Columns run along X and rows along Z. With 1 m between samples the ground climbs 0.1 m per
    // metre, which puts it at 2 m under the box's start at x = 20.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) h[r * n + c] = 0.1f * c;  // a 5.7 degree slope along X
    GameObject& terrain = s.scene().create("terrain");
    auto& hf = terrain.addComponent<HeightfieldCollider>();
    ASSERT_TRUE(hf.setHeights(h, n, n, 1, 1));
    // Holding a body on this slope takes a friction coefficient of at least 0.1, the tangent of
    // the angle. A value of 1 on both surfaces leaves a wide margin.
    hf.friction = 1.0f;
    GameObject& box = s.box("box", {20, 6, 20}, {1, 1, 1}, 20);
    box.getComponent<BoxCollider>()->friction = 1.0f;
    s.run(6);
    const Bounds b = box.getComponent<BoxCollider>()->bounds();
    const glm::vec3 p = box.transform().position();
    EXPECT_NEAR(p.z, 20, 0.05f);
    EXPECT_LT(glm::length(box.getComponent<Rigidbody>()->velocity()), 0.05f) << "friction holds it";
    // The lowest corner of the tilted box lies on the surface under it.
    EXPECT_NEAR(b.min.y, hf.heightAt(b.min.x, p.z), 0.05f);
}

TEST(PhysicsBody, DynamicBodyWritesItsTransformAndFallsWithGravity) {
    PhysicsScene s;
    GameObject& ball = s.sphere("ball", {0, 100, 0}, 0.5f, 1);
    s.run(1.0f);
    // Semi-implicit Euler over 50 steps of 0.02 s: y = 100 - g dt^2 n(n+1)/2.
    const float expected = 100 - 9.81f * Step * Step * 50 * 51 / 2;
    // The sum gives about 94.997, while the exact parabola gives 95.095, so this tolerance also
    // pins down the integration method and the step count.
    EXPECT_NEAR(ball.transform().position().y, expected, 1e-3f);
    EXPECT_NEAR(ball.getComponent<Rigidbody>()->velocity().y, -9.81f, 1e-3f);
}

TEST(PhysicsBody, UseGravityOffFloatsAndVelocityCarries) {
    PhysicsScene s;
    GameObject& ball = s.sphere("ball", {0, 10, 0}, 0.5f, 1);
    auto& rb = *ball.getComponent<Rigidbody>();
    rb.setUseGravity(false);
    rb.setVelocity({2, 0, 0});
    s.run(1.0f);
    // 2 m/s for one second gives 2 m, which holds only if a new body has no noticeable drag.
    EXPECT_NEAR(ball.transform().position().x, 2, 1e-3f);
    EXPECT_NEAR(ball.transform().position().y, 10, 1e-5f);
}

TEST(PhysicsBody, MovingTheTransformInCodeTeleportsTheBody) {
    PhysicsScene s;
    s.floor();
    GameObject& box = s.box("box", {0, 0.5f, 0}, {1, 1, 1}, 10);
    s.run(1);
    // Written between steps, so the next step must take over the new position instead of
    // overwriting it with the body's old one.
    box.transform().setPosition({30, 0.5f, -4});
    s.frames(1);
    EXPECT_NEAR(box.transform().position().x, 30, 5e-3f);
    RaycastHit hit;
    // The ray tests the collision shape itself, which could have stayed behind even if the
    // transform reads correctly.
    ASSERT_TRUE(s.physics.raycast({30, 10, -4}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, box.getComponent<BoxCollider>());
}

TEST(PhysicsBody, ForceModes) {
    struct Case {
        ForceMode mode;
        float expectedSpeed;  // after one step, for a push of 10 on a 2 kg body
    };
    // With a step of 0.02 s the expected speeds are 0.1, 0.2, 5 and 10 m/s. Force and Impulse
    // divide by the mass, and Force and Acceleration scale with the step.
    for (const Case& c :
         {Case{ForceMode::Force, 10.0f / 2 * Step}, Case{ForceMode::Acceleration, 10.0f * Step},
          Case{ForceMode::Impulse, 10.0f / 2}, Case{ForceMode::VelocityChange, 10.0f}}) {
        PhysicsScene s;
        GameObject& ball = s.sphere("ball", {0, 10, 0}, 0.5f, 2);
        auto& rb = *ball.getComponent<Rigidbody>();
        rb.setUseGravity(false);
        // With gravity off, this step leaves the body at rest, so the speed read later comes from
        // the push alone.
        s.frames(1);
        rb.addForce({10, 0, 0}, c.mode);
        s.frames(1);
        EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-4f) << static_cast<int>(c.mode);
    }
}

TEST(PhysicsBody, ForceAtPositionAndTorqueSpinTheBody) {
    PhysicsScene s;
    GameObject& ball = s.sphere("ball", {0, 10, 0}, 0.5f, 2);
    auto& rb = *ball.getComponent<Rigidbody>();
    rb.setUseGravity(false);
    rb.setAngularDrag(0);
    s.frames(1);
    // The push along Z acts 1 m to the +X side of the centre. It gives 10 / 2 = 5 m/s along Z and
    // a torque about Y, whose sign and size the check leaves open.
    rb.addForceAtPosition({0, 0, 10}, {1, 10, 0}, ForceMode::Impulse);
    s.frames(1);
    EXPECT_NEAR(rb.velocity().z, 5, 1e-3f);
    EXPECT_GT(std::abs(rb.angularVelocity().y), 0.1f);
    // Clears the spin from the push so that the next reading shows the torque alone.
    // VelocityChange ignores inertia, so a torque of 1 adds 1 rad/s.
    rb.setAngularVelocity({0, 0, 0});
    rb.addTorque({1, 0, 0}, ForceMode::VelocityChange);
    s.frames(1);
    EXPECT_NEAR(rb.angularVelocity().x, 1, 1e-3f);
}

TEST(PhysicsBody, FreezeConstraintsHoldAxes) {
    PhysicsScene s;
    GameObject& ball = s.sphere("ball", {0, 10, 0}, 0.5f, 1);
    auto& rb = *ball.getComponent<Rigidbody>();
    // Gravity stays on, so the frozen Y axis has to hold against it while X remains free.
    rb.setConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    rb.setVelocity({1, 0, 0});
    s.run(1);
    EXPECT_NEAR(ball.transform().position().y, 10, 1e-5f);
    EXPECT_NEAR(ball.transform().position().x, 1, 1e-3f);
    rb.addTorque({0, 5, 0}, ForceMode::Impulse);
    s.frames(2);
    EXPECT_NEAR(glm::length(rb.angularVelocity()), 0, 1e-6f);
}

TEST(PhysicsBody, DragSlowsTheBody) {
    PhysicsScene s;
    GameObject& ball = s.sphere("ball", {0, 10, 0}, 0.5f, 1);
    auto& rb = *ball.getComponent<Rigidbody>();
    rb.setUseGravity(false);
    rb.setDrag(1);
    rb.setVelocity({10, 0, 0});
    s.run(1);
    // The exact decay gives 3.68 m/s. Damping in 50 steps lands slightly off, for example 10 *
    // 0.98^50 = 3.64, which the tolerance allows.
    EXPECT_NEAR(rb.velocity().x, 10 * std::exp(-1.0f), 0.05f);
}

TEST(PhysicsBody, RestingBodyFallsAsleepUnlessTold) {
    for (bool neverSleep : {false, true}) {
        PhysicsScene s;
        s.floor();
        // Starts 0.1 m above its resting height, so it has to land and settle before it can sleep.
        GameObject& box = s.box("box", {0, 0.6f, 0}, {1, 1, 1}, 10);
        auto& rb = *box.getComponent<Rigidbody>();
        rb.setNeverSleeps(neverSleep);
        s.run(4);
        EXPECT_EQ(rb.isSleeping(), !neverSleep);
        rb.wakeUp();
        EXPECT_FALSE(rb.isSleeping());
        // 1000 / 10 adds 100 m/s upwards, so the threshold of 10 is far from both a lost push and
        // rounding.
        rb.addForce({0, 1000, 0}, ForceMode::Impulse);
        s.frames(1);
        EXPECT_GT(rb.velocity().y, 10);
    }
}

TEST(PhysicsBody, CentreOfMassShiftsWithTheColliders) {
    PhysicsScene s;
    GameObject& o = s.scene().create("o");
    o.addComponent<BoxCollider>().setCenter({2, 0, 0});
    auto& rb = o.addComponent<Rigidbody>();
    // Applies the new components without advancing time, so the centre can be read before gravity
    // moves the object.
    s.physics.syncTransforms();
    EXPECT_NEAR(rb.centerOfMass().x, 2, 1e-5f);
    // An explicit centre replaces the one derived from the collider. The object stands at the
    // origin unrotated, so the local and world values agree.
    rb.setCenterOfMass({0, -1, 0});
    s.physics.syncTransforms();
    EXPECT_NEAR(rb.centerOfMass().y, -1, 1e-6f);
    EXPECT_NEAR(rb.worldCenterOfMass().y, -1, 1e-6f);
    // Gravity acting at the centre of mass turns nothing.
    s.run(1);
    EXPECT_NEAR(glm::length(rb.angularVelocity()), 0, 1e-5f);
}

TEST(PhysicsBody, KinematicBodyPushesDynamicOnes) {
    PhysicsScene s;
    s.floor();
    GameObject& pusher = s.box("pusher", {-3, 1, 0}, {1, 2, 3}, 100);
    pusher.getComponent<Rigidbody>()->setKinematic(true);
    GameObject& crate = s.box("crate", {0, 0.5f, 0}, {1, 1, 1}, 5);
    // The transform moves in code, 2 m/s along +X.
    for (int i = 0; i < 150; ++i) {
        // 150 steps of 0.04 m carry the pusher 6 m, from -3 to 3. It meets the crate after about 2
        // m, when the centres are 1 m apart.
        pusher.transform().translate({2 * Step, 0, 0}, true);
        s.frames(1);
    }
    const float pusherX = pusher.transform().position().x;
    EXPECT_NEAR(pusherX, 3, 1e-3f);
    // Two half widths of 0.5 keep the centres 1 m apart in contact, and 0.9 allows for a slight
    // overlap.
    EXPECT_GT(crate.transform().position().x, pusherX + 0.9f) << "pushed ahead, not run through";
    EXPECT_NEAR(pusher.getComponent<Rigidbody>()->velocity().x, 2, 1e-2f);
    EXPECT_NEAR(pusher.transform().position().y, 1, 1e-6f) << "gravity does not move a kinematic body";
}

TEST(PhysicsBody, TurningKinematicOffLetsTheBodyFall) {
    PhysicsScene s;
    GameObject& box = s.box("box", {0, 5, 0}, {1, 1, 1}, 1);
    auto& rb = *box.getComponent<Rigidbody>();
    rb.setKinematic(true);
    s.run(1);
    EXPECT_NEAR(box.transform().position().y, 5, 1e-6f);
    rb.setKinematic(false);
    // Half a second of free fall covers over 1.2 m, which takes the box from 5 to below 4.
    s.run(0.5f);
    EXPECT_LT(box.transform().position().y, 4);
}

}  // namespace

namespace {

TEST(PhysicsBody, KinematicJumpIsATeleportNotAHit) {
    PhysicsScene s;
    s.floor();
    GameObject& crate = s.box("crate", {20, 0.5f, 0}, {1, 1, 1}, 5);
    GameObject& truck = s.box("truck", {0, 1, 0}, {2, 2, 4}, 1000);
    truck.getComponent<Rigidbody>()->setKinematic(true);
    s.run(1);
    // Spawned beside the crate, touching it.
    truck.transform().setPosition({18.45f, 1, 0});
    s.frames(1);
    EXPECT_LT(glm::length(truck.getComponent<Rigidbody>()->velocity()), 1e-3f);
    s.run(1);
    EXPECT_LT(glm::length(crate.getComponent<Rigidbody>()->velocity()), 0.5f) << "not flung";
    EXPECT_LT(crate.transform().position().x, 21);
}

}  // namespace
