/*
 * Checks the rotation conventions that the transforms build on, then how a transform converts
 * between local and world space when it gets a parent. The angle tests turn Euler degrees into
 * quaternions and compare either the angles read back or the directions of rotated axes. The
 * parenting test gives the parent an offset, a yaw and a scale, so that a mistake in any one of
 * them shows in the child's position.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/math/Angles.h"

using namespace platform;

namespace {
void expectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Angles, EulerReadsBackInRangeWithPitchWithinNinety) {
    // Angles come back in 0 to 360, so -61 reads as 299 and 370 as 10. A pitch past 90 is
    // expressed by turning the other two axes: 100 becomes 80 with yaw and roll both 180, which is
    // the same orientation.
    struct Case {
        glm::vec3 in, out;
    } cases[] = {
        {{30, 45, 60}, {30, 45, 60}}, {{100, 0, 0}, {80, 180, 180}}, {{0, 0, -61}, {0, 0, 299}},
        {{-30, 0, 0}, {330, 0, 0}},   {{0, 370, 0}, {0, 10, 0}},     {{61, 0, 0}, {61, 0, 0}},
        {{0, 0, 300}, {0, 0, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        expectNear(angles::toEuler(angles::fromEuler(c.in)), c.out);
    }
}

TEST(Angles, RollThenPitchThenYaw) {
    // Yaw 90 turns forward to the right; pitch 90 turns forward down; roll 90 turns up to the left.
    expectNear(angles::fromEuler({0, 90, 0}) * angles::kForward, {1, 0, 0});
    expectNear(angles::fromEuler({90, 0, 0}) * angles::kForward, {0, -1, 0});
    expectNear(angles::fromEuler({0, 0, 90}) * angles::kUp, {-1, 0, 0});
    // Roll is applied first: with yaw 90 and roll 90, up ends along -Z... rotated by the yaw.
    expectNear(angles::fromEuler({0, 90, 90}) * angles::kUp, glm::vec3(0, 0, 1));
}

TEST(Angles, LookRotationPointsForwardAlongDirection) {
    const glm::quat q = angles::lookRotation({1, 0, 1});
    expectNear(q * angles::kForward, glm::normalize(glm::vec3(1, 0, 1)));
    expectNear(q * angles::kUp, {0, 1, 0});
    expectNear(angles::toEuler(q), {0, 45, 0});
    // Looking straight up leaves the roll open, so only the forward axis is checked.
    expectNear(angles::lookRotation({0, 1, 0}) * angles::kForward, {0, 1, 0});
}

TEST(TransformTest, SetParentKeepsOrMovesWithParent) {
    Engine engine;
    Scene& s = engine.scene();
    GameObject& parent = s.create("parent");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    GameObject& child = s.create("child");
    child.transform().setPosition({10, 0, 5});

    // True keeps the world pose and recomputes the local one. The world offset (0, 0, 5) becomes
    // (-5, 0, 0) when the yaw of 90 is undone, and the scale of 2 halves it to -2.5.
    child.transform().setParent(&parent.transform(), true);
    expectNear(child.transform().position(), {10, 0, 5});
    expectNear(child.transform().localPosition(), {-2.5f, 0, 0});
    expectNear(child.transform().eulerAngles(), {0, 0, 0});

    parent.transform().setPosition({0, 0, 0});
    expectNear(child.transform().position(), {0, 0, 5});

    GameObject& other = s.create("other");
    other.transform().setLocalPosition({1, 2, 3});
    // False keeps the local values, so the object jumps to where the parent's transform places
    // them.
    other.transform().setParent(&parent.transform(), false);
    expectNear(other.transform().localPosition(), {1, 2, 3});
    expectNear(other.transform().position(), parent.transform().transformPoint({1, 2, 3}));
    expectNear(parent.transform().inverseTransformPoint(other.transform().position()), {1, 2, 3});
    EXPECT_EQ(parent.transform().childCount(), 2);
    EXPECT_EQ(&parent.transform().child(1), &other.transform());
    // Two children make 0 and 1 the valid indices.
    EXPECT_THROW(parent.transform().child(2), std::out_of_range);
    EXPECT_EQ(parent.findChild("child"), &child);
    EXPECT_THROW(child.transform().setParent(&child.transform()), std::invalid_argument);
}
