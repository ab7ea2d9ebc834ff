// Cylinders and capsules on the heightfield terrain: they rest where the surface is, roll as a
// rounded body rolls, stand on a flat end, bridge a hollow and fall off the edge of the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/platform/physics/PhysicsScene.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CylinderCollider.h"

namespace {

using namespace physics_test;

constexpr int kCells = 40;

// A terrain of kCells x kCells cells, `spacing` apart, whose sample (0, 0) sits at `corner`.
HeightfieldCollider& terrain(PhysicsScene& s, const std::function<float(float, float)>& height, float spacing,
                             glm::vec3 corner = {0, 0, 0}) {
    const int n = kCells + 1;
    std::vector<float> h(static_cast<size_t>(n) * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) h[static_cast<size_t>(r) * n + c] = height(c * spacing, r * spacing);
    GameObject& o = s.scene().create("terrain");
    o.transform().setPosition(corner);
    auto& hf = o.addComponent<HeightfieldCollider>();
    EXPECT_TRUE(hf.setHeights(std::move(h), n, n, spacing, spacing));
    hf.friction = 1.0f;
    return hf;
}

enum class Kind { Cylinder, Capsule };

// A log-like body: `direction` is its long axis, `length` its full length.
GameObject& roundBody(PhysicsScene& s, Kind kind, int direction, float radius, float length, glm::vec3 at,
                      float yawDegrees = 0) {
    GameObject& o = s.scene().create("body");
    o.transform().setPosition(at);
    o.transform().setRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
    Collider* c = nullptr;
    if (kind == Kind::Cylinder) {
        auto& cyl = o.addComponent<CylinderCollider>();
        cyl.setDirection(direction);
        cyl.setRadius(radius);
        cyl.setHeight(length);
        c = &cyl;
    } else {
        auto& cap = o.addComponent<CapsuleCollider>();
        cap.setDirection(direction);
        cap.setRadius(radius);
        cap.setHeight(length);
        c = &cap;
    }
    c->friction = 1.0f;
    o.addComponent<Rigidbody>().setMass(300);
    return o;
}

struct RestCase {
    const char* name;
    Kind kind;
    int direction;
    float yaw;
    float radius, length;
    float spacing;
    bool terrainFirst;  // which of the two Bullet sees first in the pair
    float restAbove;    // the body's centre above the ground when at rest
};

class RoundBodyAtRest : public testing::TestWithParam<RestCase> {};

TEST_P(RoundBodyAtRest, SettlesOnTheSurfaceWhereItFell) {
    const RestCase& tc = GetParam();
    PhysicsScene s;
    const glm::vec3 corner(-30, -4, 12);
    const float ground = 2.5f;
    const float extent = kCells * tc.spacing;
    const glm::vec3 drop = corner + glm::vec3(0.5f * extent + 0.3f, ground + 1.5f, 0.5f * extent - 0.7f);
    GameObject* body = nullptr;
    if (!tc.terrainFirst) body = &roundBody(s, tc.kind, tc.direction, tc.radius, tc.length, drop, tc.yaw);
    terrain(
        s, [&](float, float) { return ground; }, tc.spacing, corner);
    if (tc.terrainFirst) body = &roundBody(s, tc.kind, tc.direction, tc.radius, tc.length, drop, tc.yaw);
    s.run(4);
    const glm::vec3 p = body->transform().position();
    EXPECT_NEAR(p.y, corner.y + ground + tc.restAbove, 0.02f);
    EXPECT_NEAR(p.x, drop.x, 0.05f);
    EXPECT_NEAR(p.z, drop.z, 0.05f);
    EXPECT_LT(glm::length(body->getComponent<Rigidbody>()->velocity()), 0.02f);
    // It lies (or stands) as it fell, not tipped over.
    const glm::vec3 axis =
        body->transform().rotation() * glm::vec3(tc.direction == 0, tc.direction == 1, tc.direction == 2);
    EXPECT_NEAR(std::abs(axis.y), tc.direction == 1 ? 1.0f : 0.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, RoundBodyAtRest,
    testing::Values(RestCase{"LogAlongX", Kind::Cylinder, 0, 0, 0.25f, 6, 1, false, 0.25f},
                    RestCase{"LogTurned30OnWideCells", Kind::Cylinder, 2, 30, 0.25f, 6, 4, false, 0.25f},
                    RestCase{"LogTerrainFirst", Kind::Cylinder, 0, 65, 0.25f, 6, 4, true, 0.25f},
                    RestCase{"BarrelStanding", Kind::Cylinder, 1, 20, 0.3f, 0.9f, 1, false, 0.45f},
                    RestCase{"BarrelOnWideCells", Kind::Cylinder, 1, 0, 0.3f, 0.9f, 4, true, 0.45f},
                    RestCase{"CapsuleLying", Kind::Capsule, 2, 10, 0.25f, 6, 4, false, 0.25f},
                    RestCase{"CapsuleTerrainFirst", Kind::Capsule, 0, 0, 0.25f, 6, 1, true, 0.25f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerrainContact, LogRollsDownASlopeAsASolidCylinder) {
    // Rolling without slipping, a solid cylinder speeds up at (2/3) g sin(slope).
    for (float spacing : {1.0f, 4.0f}) {
        SCOPED_TRACE(spacing);
        PhysicsScene s;
        const float slope = glm::radians(8.0f);
        terrain(
            s, [&](float x, float) { return 60 - std::tan(slope) * x; }, spacing);
        const float z = 0.5f * kCells * spacing, x0 = 10;
        const float y0 = 60 - std::tan(slope) * x0 + 0.25f / std::cos(slope);
        GameObject& log = roundBody(s, Kind::Cylinder, 2, 0.25f, 6, {x0, y0 + 0.01f, z});
        log.getComponent<Rigidbody>()->setAngularDrag(0);
        s.run(0.2f);  // in contact and rolling
        const float xStart = log.transform().position().x;
        const float speed0 = glm::length(log.getComponent<Rigidbody>()->velocity());
        s.run(2);
        const float rolled = (log.transform().position().x - xStart) / std::cos(slope);
        const float a = 2.0f / 3.0f * 9.81f * std::sin(slope);
        const float expected = speed0 * 2 + 0.5f * a * 4;
        EXPECT_NEAR(rolled, expected, 0.06f * expected);
        EXPECT_NEAR(log.transform().position().z, z, 0.05f) << "rolls straight down, not along its axis";
        // Its spin matches its speed: rolling, not sliding.
        const float spin = glm::length(log.getComponent<Rigidbody>()->angularVelocity());
        EXPECT_NEAR(spin * 0.25f, glm::length(log.getComponent<Rigidbody>()->velocity()), 0.05f);
    }
}

TEST(TerrainContact, RollingResistanceHoldsALogUpToItsSlope) {
    // A log of radius 0.25 m with 0.05 m of rolling resistance holds up to atan(0.2), 11.3 degrees.
    for (float degrees : {4.0f, 9.0f, 14.0f, 25.0f}) {
        SCOPED_TRACE(degrees);
        PhysicsScene s;
        const float slope = glm::radians(degrees);
        terrain(
            s, [&](float x, float) { return 60 - std::tan(slope) * x; }, 4);
        const float x0 = 40, y0 = 60 - std::tan(slope) * x0 + 0.25f / std::cos(slope);
        GameObject& log = roundBody(s, Kind::Cylinder, 2, 0.25f, 6, {x0, y0 + 0.01f, 80});
        log.getComponent<CylinderCollider>()->rollingResistance = 0.05f;
        s.run(4);
        const float moved = glm::distance(log.transform().position(), glm::vec3(x0, y0, 80));
        if (degrees < 11.3f) {
            EXPECT_LT(moved, 0.05f);
            EXPECT_TRUE(log.getComponent<Rigidbody>()->isSleeping()) << "a log that lies still sleeps";
        } else {
            // Rolls, but slower than it would free: (g sin - g cos * 0.2) * 2/3 against g sin * 2/3.
            const float a = 2.0f / 3.0f * 9.81f * (std::sin(slope) - 0.2f * std::cos(slope));
            EXPECT_NEAR(moved, 0.5f * a * 16, 0.15f * 0.5f * a * 16);
        }
    }
}

TEST(TerrainContact, LogBridgesAHollowOnItsRims) {
    // A ditch 3 m wide and 1 m deep across the log's length: it lies on both banks.
    PhysicsScene s;
    terrain(
        s, [](float x, float) { return std::abs(x - 20) < 1.5f ? 1.0f : 2.0f; }, 1);
    GameObject& log = roundBody(s, Kind::Cylinder, 0, 0.25f, 6, {20, 3, 10});
    s.run(3);
    EXPECT_NEAR(log.transform().position().y, 2.25f, 0.02f);
    EXPECT_NEAR(log.transform().position().x, 20, 0.05f);
}

TEST(TerrainContact, LogOffTheGridFalls) {
    PhysicsScene s;
    terrain(
        s, [](float, float) { return 0.0f; }, 1);
    GameObject& log = roundBody(s, Kind::Cylinder, 0, 0.25f, 6, {-10, 1, 20});
    GameObject& inside = roundBody(s, Kind::Capsule, 0, 0.25f, 6, {10, 1, 20});
    s.run(2);
    EXPECT_LT(log.transform().position().y, -10);
    EXPECT_NEAR(inside.transform().position().y, 0.25f, 0.02f);
}

}  // namespace
