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

// A pile of boxes that falls through a field of overlapping static triggers onto a floor, with a
// trigger of its own on the first box: the contacts' order shows in the poses, bit for bit.
struct Pile {
    PhysicsScene w;
    std::vector<Rigidbody*> boxes;
    int triggerEnters = 0;

    class Enters : public Component {
      public:
        int* count = nullptr;
        void onTriggerEnter(Collider&) override { ++*count; }
    };

    Pile() {
        w.floor();
        zones(-4);
        for (int k = 0; k < 10; ++k) {
            GameObject& b =
                w.box("crate", {(k % 3) * 0.55f - 0.5f, 3 + k * 0.6f, (k % 2) * 0.3f}, {0.5f, 0.5f, 0.5f}, 1);
            b.transform().setEulerAngles({k * 7.0f, k * 11.0f, 0});
            boxes.push_back(b.getComponent<Rigidbody>());
        }
        GameObject& sensor = w.scene().create("sensor", &boxes.front()->transform());
        sensor.addComponent<SphereCollider>().setRadius(0.8f);
        sensor.getComponent<SphereCollider>()->setTrigger(true);
        // Joined after the sensor: Bullet's array then holds a body before these.
        zones(0.2f);
        for (int k = 0; k < 6; ++k) w.box("post", {k * 1.3f - 3, 0.5f, 2.5f}, {0.4f, 1, 0.4f});
    }

    void zones(float x0) {
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 12; ++j) {
                GameObject& t = w.sphere("zone", {x0 + i * 0.7f, 1.5f, j * 0.7f - 4}, 0.6f);
                t.getComponent<SphereCollider>()->setTrigger(true);
                t.addComponent<Enters>().count = &triggerEnters;
            }
    }
};

// Preparing the first step at the end of a build (the static triggers' boxes settled ahead) gives
// the run a plain first step gives, and that step then adds nothing to Bullet and builds no shape.
TEST(PhysicsSync, APreparedFirstStepRunsAsAPlainOne) {
    Pile plain;
    plain.w.run(3);
    Pile prepared;
    prepared.w.physics.prepareFirstStep();
    const int adds = prepared.w.physics.bulletAdds();
    const int shapes = prepared.w.physics.shapesBuilt();
    EXPECT_EQ(prepared.w.physics.bulletObjectCount(), 12 * 12 + 6 + 1 + 10 + 1);
    prepared.w.frames(1);
    EXPECT_EQ(prepared.w.physics.bulletAdds(), adds);
    EXPECT_EQ(prepared.w.physics.shapesBuilt(), shapes);
    prepared.w.run(3 - Step);

    EXPECT_GT(plain.triggerEnters, 0);
    EXPECT_EQ(prepared.triggerEnters, plain.triggerEnters);
    for (size_t k = 0; k < plain.boxes.size(); ++k) {
        const Transform& a = plain.boxes[k]->transform();
        const Transform& b = prepared.boxes[k]->transform();
        EXPECT_EQ(a.position(), b.position()) << "box " << k;
        EXPECT_EQ(a.rotation(), b.rotation()) << "box " << k;
    }
}

}  // namespace
