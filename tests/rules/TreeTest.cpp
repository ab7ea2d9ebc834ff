#include <gtest/gtest.h>

#include <vector>

#include "tests/support/ShippedGame.h"
#include "platform/audio/AudioClip.h"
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

platform::AudioClipPtr tone(const char* name) {
    return platform::AudioClip::create(name, 22050, 1, std::vector<float>(22050, 0.2f));
}

// The rules scene with a breaker volume in front of the truck (on the truck's body, as the game
// wires it), the winch's close button and the tree-break sound.
struct TreeWorld {
    test::ShippedGame game{test::withLevels({test::ShippedLevel{}})};
    ObjectBreaker* breaker = nullptr;
    platform::Button* close = nullptr;
    platform::AudioSource* crack = nullptr;
    int closePresses = 0;

    TreeWorld() {
        game.run(1);
        GameObject& volume = game.scene().create("Breaker", &game.truckGO->transform());
        volume.transform().setLocalPosition({0, 0.5f, 4.6f});
        auto& box = volume.addComponent<platform::BoxCollider>();
        box.setSize({3, 3, 2});
        box.setTrigger(true);
        breaker = &volume.addComponent<ObjectBreaker>();
        close = &game.scene().create("WinchClose").addComponent<platform::Button>();
        close->onClick.add([this] { ++closePresses; });
        breaker->winchButtonClose = close;
        GameObject& sound = game.scene().create("TreeBreak");
        crack = &sound.addComponent<platform::AudioSource>();
        crack->playOnAwake = false;
        crack->setClip(tone("crack"));
        game.gm->treeBreak = crack;
        game.frames(2);
    }
    glm::vec3 ahead(float metres) { return game.truckGO->transform().transformPoint({0, -0.2f, metres}); }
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
    GTEST_SKIP()
        << "conversion to the shipped scene unfinished: not yet moved onto the truck's own tree breaker";
    TreeWorld w;
    GameObject& trunk = w.tree(w.ahead(4.6f), 3);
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
    w.game.truckGO->transform().translate({0, 0, 0.3f});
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
    GameObject& trunk = w.tree(w.ahead(4.6f), 4);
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
    GameObject& post = w.tree(w.ahead(4.6f), 2, "Untagged");
    w.game.frames(3);
    EXPECT_EQ(post.getComponent<platform::Rigidbody>(), nullptr);
    EXPECT_EQ(post.transform().childCount(), 0);
    EXPECT_EQ(w.closePresses, 0);

    TreeWorld w2;
    GameObject& fallen = w2.tree(w2.ahead(30), 1);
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
