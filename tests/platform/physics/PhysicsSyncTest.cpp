#include <gtest/gtest.h>

#include "tests/platform/physics/PhysicsScene.h"

using namespace physics_test;

namespace {

// A sync visits only the colliders whose transform, or one above it, changed since the last one,
// and puts each of those where its object now is.
TEST(PhysicsSync, OnlyCollidersThatMovedOrWhoseParentMovedAreSynced) {
    PhysicsScene w;
    for (int i = 0; i < 50; ++i) w.box("still", {i * 3.0f, 0, 20}, {1, 1, 1});
    GameObject& parent = w.scene().create("parent");
    GameObject& child = w.box("child", {0, 0, 0}, {1, 1, 1});
    child.transform().setParent(&parent.transform(), false);
    GameObject& moved = w.box("moved", {0, 0, -20}, {1, 1, 1});
    w.physics.syncTransforms();
    EXPECT_EQ(w.physics.lastSyncVisits(), 52) << "joining syncs every collider";

    w.physics.syncTransforms();
    EXPECT_EQ(w.physics.lastSyncVisits(), 52) << "nothing moved: the sync did not run";

    parent.transform().setPosition({0, 0, 10});
    moved.transform().setPosition({5, 0, -20});
    w.physics.syncTransforms();
    EXPECT_EQ(w.physics.lastSyncVisits(), 2) << "the still colliders were visited";

    RaycastHit hit;
    ASSERT_TRUE(w.physics.raycast({0, 10, 10}, {0, -1, 0}, hit, 20));
    EXPECT_EQ(&hit.collider->gameObject(), &child) << "the child did not follow its parent";
    ASSERT_TRUE(w.physics.raycast({5, 10, -20}, {0, -1, 0}, hit, 20));
    EXPECT_EQ(&hit.collider->gameObject(), &moved);
    EXPECT_FALSE(w.physics.raycast({0, 10, -20}, {0, -1, 0}, hit, 20))
        << "the moved box is still at its old place";

    // A moved object without a collider of its own moves none but its children.
    GameObject& bare = w.scene().create("bare");
    w.physics.syncTransforms();
    bare.transform().setPosition({1, 2, 3});
    w.physics.syncTransforms();
    EXPECT_EQ(w.physics.lastSyncVisits(), 0);
}

}  // namespace
