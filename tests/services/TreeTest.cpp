#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tests/support/ShippedGame.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "services/ObjectBreaker.h"
#include "services/kostilBody.h"

using namespace loghaul;
using platform::GameObject;

namespace {

// The shipped game in a career run at the depot yard, with the truck's own tree breaker (the volume
// ahead of its bumper), the winch's close button it presses and the tree-break sound.
struct TreeWorld {
    test::ShippedGame game{test::withLevels({test::ShippedLevel{}})};
    ObjectBreaker* breaker = nullptr;
    platform::AudioSource* crack = nullptr;
    int closePresses = 0;

    TreeWorld() {
        game.startCareer(0, 1);
        breaker = game.parts->truck.breaker->getComponent<ObjectBreaker>();
        if (!breaker) throw std::runtime_error("the truck has no tree breaker");
        if (!breaker->winchButtonClose) throw std::runtime_error("the tree breaker has no winch button");
        breaker->winchButtonClose->onClick.add([this] { ++closePresses; }, this);
        crack = game.gm->treeBreak.get();
        if (!crack) throw std::runtime_error("no tree-break sound");
    }
    // The ground straight ahead of the breaker's centre, `metres` beyond it.
    glm::vec3 ahead(float metres) {
        const platform::Transform& b = game.parts->truck.breaker->transform();
        const glm::vec3 p = b.position() + game.truckGO->transform().forward() * metres;
        return {p.x, game.groundAt(p.x, p.z), p.z};
    }
    // A tree of a trunk (the collider) and `parts` sibling parts under one group.
    GameObject& tree(const glm::vec3& foot, int parts, const char* tag = "Tree") {
        GameObject& group = game.scene().create("TreeGroup");
        group.transform().setPosition(foot);
        GameObject& trunk = game.scene().create("Trunk", &group.transform());
        trunk.tag = tag;
        trunk.transform().setLocalPosition({0, 3, 0});
        auto& capsule = trunk.addComponent<platform::CapsuleCollider>();
        capsule.setRadius(0.3f);
        capsule.setHeight(6);
        for (int k = 0; k < parts; ++k) {
            GameObject& part = game.scene().create("Part" + std::to_string(k), &group.transform());
            part.transform().setLocalPosition(
                {0.0f, 4.0f + static_cast<float>(k), 0.1f * static_cast<float>(k)});
        }
        return trunk;
    }
};

}  // namespace

TEST(TreeTest, TouchedTreeFallsAsOneBodyThenBecomesScenery) {
    TreeWorld w;
    GameObject& trunk = w.tree(w.ahead(0.2f), 3);
    platform::Transform* group = trunk.transform().parent();
    std::vector<glm::vec3> partsWorld;
    for (platform::Transform* t : group->children())
        if (t != &trunk.transform()) partsWorld.push_back(t->position());
    w.game.frames(2);

    auto* rb = trunk.getComponent<platform::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->mass(), 2000);
    EXPECT_EQ(group->childCount(), 1);
    ASSERT_EQ(trunk.transform().childCount(), 3);
    // Moved under the trunk where they stood (the trunk may have started to move since).
    EXPECT_EQ(w.closePresses, 1);
    EXPECT_TRUE(w.crack->isPlaying());

    // Touching it again, within its 5 seconds, does nothing.
    platform::Transform& car = w.game.truckGO->transform();
    car.setPosition(car.position() + car.forward() * 0.3f);
    w.game.frames(10);
    EXPECT_EQ(w.closePresses, 1);
    EXPECT_EQ(trunk.getComponents<platform::Rigidbody>().size(), 1u);

    w.game.run(4.5f);
    EXPECT_NE(trunk.getComponent<platform::Rigidbody>(), nullptr);
    w.game.run(0.6f);
    EXPECT_EQ(trunk.getComponent<platform::Rigidbody>(), nullptr);
    EXPECT_EQ(trunk.getComponent<platform::CapsuleCollider>(), nullptr);
    // Scenery now: it stays where it came to rest, and the car no longer breaks it.
    const glm::vec3 rest = trunk.transform().position();
    w.game.run(1);
    EXPECT_EQ(trunk.transform().position(), rest);
    EXPECT_EQ(w.closePresses, 1);
}

TEST(TreeTest, PartsMoveUnderTheTrunkKeepingTheirPlace) {
    TreeWorld w;
    w.game.truckBody().setKinematic(true);  // the tree must not move before it is looked at
    GameObject& trunk = w.tree(w.ahead(0.2f), 4);
    platform::Transform* group = trunk.transform().parent();
    std::vector<std::pair<platform::Transform*, glm::vec3>> parts;
    for (platform::Transform* t : group->children())
        if (t != &trunk.transform()) parts.emplace_back(t, t->position());
    trunk.getComponent<platform::CapsuleCollider>()->setEnabled(false);
    trunk.getComponent<platform::CapsuleCollider>()->setEnabled(true);
    w.breaker->onTriggerEnter(*trunk.getComponent<platform::CapsuleCollider>());
    ASSERT_EQ(trunk.transform().childCount(), 4);
    for (auto& [t, world] : parts) {
        EXPECT_EQ(t->parent(), &trunk.transform());
        EXPECT_NEAR(glm::distance(t->position(), world), 0, 1e-5f);
    }
}

TEST(TreeTest, OnlyTreesWithoutABodyBreak) {
    TreeWorld w;
    GameObject& post = w.tree(w.ahead(0.2f), 2, "Untagged");
    w.game.frames(3);
    EXPECT_EQ(post.getComponent<platform::Rigidbody>(), nullptr);
    EXPECT_EQ(post.transform().childCount(), 0);
    EXPECT_EQ(w.closePresses, 0);

    TreeWorld w2;
    GameObject& fallen = w2.tree(w2.ahead(25), 1);
    fallen.addComponent<platform::Rigidbody>().setKinematic(true);
    w2.breaker->onTriggerEnter(*fallen.getComponent<platform::CapsuleCollider>());
    EXPECT_EQ(fallen.getComponents<platform::Rigidbody>().size(), 1u);
    EXPECT_EQ(w2.closePresses, 0);
}

namespace {

// A free body far above the ground with no gravity and no drag, so its velocity changes only when
// the test changes it; the stabiliser on it.
struct StabiliserWorld {
    test::ShippedGame game{test::withLevels({test::ShippedLevel{}})};
    platform::Rigidbody* body = nullptr;
    kostilBody* stabiliser = nullptr;

    explicit StabiliserWorld(const glm::vec3& startVelocity = glm::vec3(0)) {
        GameObject& o = game.scene().create("Body");
        o.transform().setPosition({300, 200, 300});
        o.addComponent<platform::BoxCollider>();
        body = &o.addComponent<platform::Rigidbody>();
        body->setUseGravity(false);
        body->setDrag(0);
        body->setNeverSleeps(true);
        body->setVelocity(startVelocity);
        game.frames(1);
        body->setVelocity(startVelocity);
        o.setActive(false);
        stabiliser = &o.addComponent<kostilBody>();
        stabiliser->SelfRigidbody = body;
        o.setActive(true);
    }
    float vx() const { return body->velocity().x; }
};

}  // namespace

TEST(TreeTest, StabiliserLimitsVelocityChangesPerStep) {
    StabiliserWorld w;
    EXPECT_EQ(w.stabiliser->RangeLimitChange, 0.5f);
    EXPECT_EQ(w.stabiliser->downChange, 0.9f);
    w.game.frames(3);
    ASSERT_EQ(w.vx(), 0);
    struct Case {
        float setTo;     // the velocity given between two steps
        float expected;  // after the stabiliser's pass
    };
    // From 0: +0.5 passes; +0.6 goes back to 0.9 x 0.5; +1.0 to 0.81 x 0.45; +2 to 0.81 x that.
    const Case cases[] = {
        {0.5f, 0.5f}, {1.1f, 0.45f}, {1.45f, 0.45f * 0.81f}, {0.3645f + 2, 0.3645f * 0.81f}};
    for (const Case& c : cases) {
        w.body->setVelocity({c.setTo, 0, 0});
        w.game.frames(1);
        EXPECT_NEAR(w.vx(), c.expected, 1e-5f) << c.setTo;
        w.game.frames(2);  // steady: nothing changes
        EXPECT_NEAR(w.vx(), c.expected, 1e-5f) << c.setTo;
    }
}

TEST(TreeTest, StabiliserFirstComparesAgainstZero) {
    StabiliserWorld w({3, 0, 0});
    w.game.frames(3);
    // The first comparison is against the stored zero: a 3 m/s change, damped to 0.81 x 0.
    EXPECT_EQ(w.vx(), 0);
    EXPECT_EQ(w.stabiliser->oldVelosVector3, glm::vec3(0));
}
