/*
 * Checks that physics state follows the life of its objects: added late, disabled, deactivated,
 * destroyed, removed as single components or cleared with a scene. The tests change something,
 * advance a few steps, then compare the world's counts of objects, contact pairs and joints, or
 * see whether a body falls or rests. A parameterised group destroys components around contact
 * delivery and records any call that still reaches them. The last group runs one busy simulation
 * twice, in this process and in a forked one, and compares the recorded bytes.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <btBulletDynamicsCommon.h>

#include "tests/platform/physics/PhysicsScene.h"
#include "platform/core/Log.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/SpringJoint.h"

using namespace physics_test;

namespace {

// Adds collision and trigger calls into the same pair of counts, which is enough where a test has
// just one kind of contact.
class Counter : public Component {
  public:
    int enters = 0, exits = 0;
    void onCollisionEnter(const Collision&) override { ++enters; }
    void onCollisionExit(const Collision&) override { ++exits; }
    void onTriggerEnter(Collider&) override { ++enters; }
    void onTriggerExit(Collider&) override { ++exits; }
};

TEST(PhysicsLifetime, BodiesAddedDuringTheRunJoinIt) {
    PhysicsScene s;
    s.floor();
    s.run(1);
    // The scene has already been stepping for a second. The box has 2.5 m to fall, about 0.71 s,
    // so two seconds leave time to settle.
    GameObject& box = s.box("late", {0, 3, 0}, {1, 1, 1}, 5);
    s.run(2);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
}

TEST(PhysicsLifetime, DisablingAColliderTakesItOut) {
    PhysicsScene s;
    GameObject& floor = s.floor();
    GameObject& box = s.box("box", {0, 0.5f, 0}, {1, 1, 1}, 5);
    s.run(1);
    // Taken while both are in the world, so the check below measures the change and not a fixed
    // number.
    const int objects = s.physics.bulletObjectCount();
    auto* floorCollider = floor.getComponent<BoxCollider>();
    floorCollider->setEnabled(false);
    // Read before any further frame: disabling takes the collider out at once, not at the next
    // step.
    EXPECT_EQ(s.physics.bulletObjectCount(), objects - 1);
    EXPECT_FALSE(floorCollider->inWorld());
    s.run(0.5f);
    // Free fall for 0.5 s is about 1.2 m, from 0.5 to roughly -0.7. The resting box has to start
    // moving again once its support is gone.
    EXPECT_LT(box.transform().position().y, -0.3f) << "falls through the missing floor";
    floorCollider->setEnabled(true);
    // The box is now below the floor's surface, so it is lifted above before the floor has to
    // catch it again.
    box.transform().setPosition({0, 2, 0});
    s.run(2);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
}

// Disabling a Rigidbody is not the same as disabling its collider: the shape stays in the world,
// unattached and unmoving, so rays still hit it.
TEST(PhysicsLifetime, DisabledBodyLeavesItsCollidersStaticAndComesBackAtRest) {
    PhysicsScene s;
    GameObject& box = s.box("box", {0, 10, 0}, {1, 1, 1}, 5);
    auto& rb = *box.getComponent<Rigidbody>();
    s.run(0.5f);
    const float y = box.transform().position().y;
    rb.setEnabled(false);
    s.run(1);
    // Exact equality is meant: nothing may write the transform while the body is off, not even a
    // tiny correction.
    EXPECT_EQ(box.transform().position().y, y);
    EXPECT_EQ(box.getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    RaycastHit hit;
    EXPECT_TRUE(s.physics.raycast({0, 20, 0}, {0, -1, 0}, hit)) << "still there, as a static collider";
    rb.setEnabled(true);
    // The box was falling at about 4.9 m/s when disabled. That speed must be forgotten, so after
    // one step it has a single step of gravity, about -0.196 m/s.
    EXPECT_EQ(rb.velocity(), glm::vec3(0));
    s.frames(1);
    EXPECT_NEAR(rb.velocity().y, -9.81f * Step, 1e-4f) << "falls again from rest";
}

TEST(PhysicsLifetime, DeactivatedObjectLeavesTheWorldAndReturnsAtRest) {
    PhysicsScene s;
    GameObject& box = s.box("box", {0, 10, 0}, {1, 1, 1}, 5);
    s.run(0.5f);
    box.setActive(false);
    EXPECT_EQ(s.physics.bulletObjectCount(), 0);
    RaycastHit hit;
    EXPECT_FALSE(s.physics.raycast({0, 20, 0}, {0, -1, 0}, hit));
    // Moved while inactive. The body must re-enter at the transform's new place, not at the one it
    // left the world with.
    box.transform().setPosition({5, 10, 0});
    box.setActive(true);
    s.frames(1);
    EXPECT_NEAR(box.getComponent<Rigidbody>()->velocity().y, -9.81f * Step, 1e-4f);
    EXPECT_NEAR(box.transform().position().x, 5, 1e-5f);
}

// Destroying one side of a touching pair removes the pair without telling the survivor. Code that
// counts contacts by enters minus exits therefore has to handle destroyed partners by itself.
TEST(PhysicsLifetime, DestroyedBodyLeavesNoContactAndReportsNoExit) {
    PhysicsScene s;
    GameObject& floor = s.floor();
    auto& atFloor = floor.addComponent<Counter>();
    GameObject& box = s.box("box", {0, 0.5f, 0}, {1, 1, 1}, 5);
    s.run(1);
    EXPECT_EQ(atFloor.enters, 1);
    EXPECT_EQ(s.physics.contactPairCount(), 1);
    s.scene().destroy(box);
    s.frames(2);
    // The one object left is the floor.
    EXPECT_EQ(s.physics.bulletObjectCount(), 1);
    EXPECT_EQ(s.physics.contactPairCount(), 0);
    EXPECT_EQ(atFloor.exits, 0);
}

// Destroys objects from inside contact callbacks.
class Destroyer : public Component {
  public:
    bool now = false;
    bool other = false;
    // When the target is its own object and now is set, this component is destroyed while its
    // callback is still running, so nothing here may touch a member after the destroy call.
    void onCollisionEnter(const Collision& c) override {
        GameObject& target = other ? *c.gameObject : gameObject();
        if (now)
            scene().destroyNow(target);
        else
            scene().destroy(target);
    }
};

// Covers both targets with both ways of destroying. Deleting an object during delivery pulls
// bodies, colliders and pairs out from under the loop that is calling back.
TEST(PhysicsLifetime, DestroyingFromInsideACallbackIsSafe) {
    for (bool now : {false, true})
        for (bool other : {false, true}) {
            PhysicsScene s;
            s.floor();
            std::vector<GameObject*> boxes;
            for (int i = 0; i < 4; ++i) {
                GameObject& b = s.box("box", {i * 2.0f, 0.5f, 0}, {1, 1, 1}, 5);
                auto& d = b.addComponent<Destroyer>();
                d.now = now;
                d.other = other;
            }
            s.frames(3);
            // Each box destroys itself, or the floor (then the rest fall free).
            EXPECT_LE(s.physics.bulletObjectCount(), 4) << now << other;
            // Each scene starts with five objects: the floor and four boxes. Self-destroying boxes
            // leave one, a destroyed floor leaves four, and either way no touching pair remains.
            EXPECT_EQ(s.physics.contactPairCount(), 0) << now << other;
        }
}

TEST(PhysicsLifetime, RemovingAComponentAtRunTime) {
    PhysicsScene s;
    s.floor();
    GameObject& box = s.box("box", {0, 0.5f, 0}, {1, 1, 1}, 5);
    s.run(0.5f);
    // The body goes first and the collider a frame later, so the state in between, a collider
    // without a body, is checked too.
    s.scene().destroy(*box.getComponent<Rigidbody>());
    s.frames(1);
    EXPECT_EQ(box.getComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(box.getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    s.scene().destroy(*box.getComponent<BoxCollider>());
    s.frames(1);
    EXPECT_EQ(s.physics.bulletObjectCount(), 1);
    EXPECT_EQ(s.physics.colliderCount(), 1);
}

// The objects touch, overlap a trigger and are linked by joints when they are destroyed, so each
// round has to undo all these ties. Any leftover would add up over 50 rounds and show in the
// counts.
TEST(PhysicsLifetime, CreatingAndDestroyingManyTimesLeavesNothingBehind) {
    PhysicsScene s;
    s.floor();
    s.frames(1);
    const int baseline = s.physics.bulletObjectCount();
    for (int round = 0; round < 50; ++round) {
        GameObject& a = s.box("a", {0, 1, 0}, {1, 1, 1}, 5);
        GameObject& b = s.box("b", {0, 3, 0}, {1, 1, 1}, 5);
        // Never destroyed by name: it has to go with its parent, or colliderCount at the end would
        // exceed the floor's one.
        GameObject& child = s.scene().create("child", &b.transform());
        child.addComponent<SphereCollider>();
        GameObject& zone = s.box("zone", {0, 1, 0}, {3, 3, 3});
        zone.getComponent<BoxCollider>()->setTrigger(true);
        // The hinge ties b to a, and a is the first to go, so the joint sees its partner leave
        // before its own body does.
        b.addComponent<HingeJoint>().setConnectedBody(a.getComponent<Rigidbody>());
        a.addComponent<SpringJoint>();
        s.frames(3);
        // Odd rounds destroy a while it is active, even rounds deactivate it first. The second
        // path must not take the body or its joint out of the world twice.
        if (round % 2) {
            s.scene().destroy(a);
        } else {
            a.setActive(false);
            s.scene().destroy(a);
        }
        s.scene().destroy(b);
        s.scene().destroy(zone);
        s.frames(1);
    }
    EXPECT_EQ(s.physics.bulletObjectCount(), baseline);
    EXPECT_EQ(s.physics.colliderCount(), 1);
    EXPECT_EQ(s.physics.rigidbodyCount(), 0);
    EXPECT_EQ(s.physics.jointCount(), 0);
    // Asks Bullet's own list as well, since jointCount() alone would not show a constraint left
    // behind in the world.
    EXPECT_EQ(s.physics.dynamicsWorld()->getNumConstraints(), 0);
}

// The upper box is kinematic and so stays at 10. Without the hinge the lower one would fall about
// 4.9 m in the first second; held, it stays within 2 cm of 8.
TEST(PhysicsLifetime, JointWaitsForItsBodiesAndLetsGoWhenOneLeaves) {
    PhysicsScene s;
    GameObject& a = s.box("a", {0, 10, 0}, {1, 1, 1}, 5);
    a.getComponent<Rigidbody>()->setKinematic(true);
    GameObject& b = s.box("b", {0, 8, 0}, {1, 1, 1}, 5);
    auto& hinge = b.addComponent<HingeJoint>();
    hinge.setConnectedBody(a.getComponent<Rigidbody>());
    s.frames(1);
    EXPECT_TRUE(hinge.linked());
    s.run(1);
    EXPECT_NEAR(b.transform().position().y, 8, 0.02f) << "held by the hinge";
    s.scene().destroy(a);
    s.frames(1);
    // The joint component outlives its partner and must drop the link, not keep a constraint to a
    // body that is gone. Half a second of free fall then takes b below 7.
    EXPECT_FALSE(hinge.linked());
    s.run(0.5f);
    EXPECT_LT(b.transform().position().y, 7) << "falls once its partner is gone";
}

TEST(PhysicsLifetime, SceneLoadClearsThePhysicsObjects) {
    PhysicsScene s;
    s.engine.registerScene("a", [](Engine& e) {
        GameObject& o = e.scene().create("box");
        o.addComponent<BoxCollider>();
        o.addComponent<Rigidbody>();
    });
    s.engine.loadScene("a");
    s.frames(1);
    EXPECT_EQ(s.physics.bulletObjectCount(), 1);
    // Loading the same scene again must replace the box, not add a second one: the count stays 1.
    s.engine.loadScene("a");
    s.frames(1);
    EXPECT_EQ(s.physics.bulletObjectCount(), 1);
    s.engine.shutdown();
    EXPECT_EQ(s.physics.bulletObjectCount(), 0);
}

TEST(PhysicsLifetime, ColliderWithoutAWorldSaysSo) {
    // Emptied first, so a message left by an earlier test cannot satisfy the check below.
    Log::clear();
    // A bare Engine in place of PhysicsScene, so there is no physics world for the collider to
    // join. It must stay usable as a component and log an error.
    Engine engine;
    GameObject& o = engine.scene().create("lonely");
    auto& c = o.addComponent<BoxCollider>();
    EXPECT_FALSE(c.inWorld());
    EXPECT_TRUE(Log::contains("has no physics world", LogLevel::Error));
}

// --- no contact reaches a component marked for destruction ----------------------------------

enum class Touching { Trigger, Collision };
// OnEnter kills from within contact delivery, InFixedStep from the killer's onFixedStep, and
// BetweenFrames from test code while no frame is running.
enum class KillWhen { OnEnter, InFixedStep, BetweenFrames };
// NextComponent destroys only the listener behind the killer on the zone, ItsObject the whole zone
// including the killer, and OtherSide the visitor's object.
enum class Victim { NextComponent, ItsObject, OtherSide };

struct DoomedContactCase {
    const char* name;
    Touching touching;
    KillWhen when;
    Victim victim;
};

// Kept outside the listener, because a destroyed listener could not be read after the run. Shared
// by all cases, so each one clears it first.
std::vector<std::string> contactsAfterKill;
// Counted outside the killer: the kill may destroy the killer's own object.
int killsMade = 0;

class ContactListener : public Component {
  public:
    // Set just before destroy(). The component may still exist for a while after that call, and
    // this flag is what separates contacts that are allowed from those that are not.
    bool marked = false;  // its destroy has been called
    void onTriggerEnter(Collider&) override { note("trigger enter"); }
    void onTriggerStay(Collider&) override { note("trigger stay"); }
    void onTriggerExit(Collider&) override { note("trigger exit"); }
    void onCollisionEnter(const Collision&) override { note("collision enter"); }
    void onCollisionStay(const Collision&) override { note("collision stay"); }
    void onCollisionExit(const Collision&) override { note("collision exit"); }

  private:
    void note(const char* what) {
        if (marked) contactsAfterKill.emplace_back(what);
    }
};

// On the zone (the trigger, or the floor), before the listener there.
class ContactKiller : public Component {
  public:
    KillWhen when = KillWhen::OnEnter;
    ContactListener* victim = nullptr;
    bool wholeObject = false;  // the victim's object, not only the victim
    bool armed = false;
    bool entered = false;

    void onTriggerEnter(Collider&) override { enter(); }
    void onCollisionEnter(const Collision&) override { enter(); }
    void onFixedStep() override {
        if (armed && when == KillWhen::InFixedStep) kill();
    }
    void kill() {
        // Disarmed before anything else, so a later enter or fixed step cannot make a second kill
        // through a victim pointer that may no longer be valid.
        armed = false;
        ++killsMade;
        // Must come before the destroy call, both so that a contact delivered right after it is
        // recorded and because the victim has to be alive when written to.
        victim->marked = true;
        if (wholeObject)
            scene().destroy(victim->gameObject());
        else
            scene().destroy(*victim);
    }

  private:
    void enter() {
        // Recorded even when not armed, so the test can prove that the contact had begun before it
        // arms the killer.
        entered = true;
        if (armed && when == KillWhen::OnEnter) kill();
    }
};

class DoomedHearsNoContact : public testing::TestWithParam<DoomedContactCase> {};

TEST_P(DoomedHearsNoContact, WhateverTheMomentOfTheDestroyCall) {
    const DoomedContactCase& c = GetParam();
    contactsAfterKill.clear();
    killsMade = 0;
    PhysicsScene s;
    GameObject* zone = nullptr;
    GameObject* visitor = nullptr;
    if (c.touching == Touching::Trigger) {
        zone = &s.box("zone", {0, 0, 0}, {2, 2, 2});
        zone->getComponent<BoxCollider>()->setTrigger(true);
        // Touching starts at x = -1.5, after 0.5 s at 1 m/s, and ends at 1.5, after 3.5 s. One
        // second of running therefore lands between enter and exit.
        visitor = &s.sphere("ball", {-2, 0, 0}, 0.5f, 1);
        auto* rb = visitor->getComponent<Rigidbody>();
        rb->setUseGravity(false);
        rb->setVelocity({1, 0, 0});  // inside for about 3 s
    } else {
        zone = &s.floor();
        // The underside starts 0.2 m above the floor and lands after about 0.2 s, so the enter
        // happens during the run with everything already attached.
        visitor = &s.box("box", {0, 0.7f, 0}, {1, 1, 1}, 5);
    }
    // Added before the listener on the same object. If it were second, the listener would already
    // have heard the enter when the kill comes, and the NextComponent cases would prove nothing.
    auto& killer = zone->addComponent<ContactKiller>();
    auto& atZone = zone->addComponent<ContactListener>();
    auto& atVisitor = visitor->addComponent<ContactListener>();
    killer.when = c.when;
    killer.victim = c.victim == Victim::OtherSide ? &atVisitor : &atZone;
    killer.wholeObject = c.victim != Victim::NextComponent;

    // For a kill on enter the killer is armed before the contact begins, and the rest of the
    // second gives any late stay or exit a chance to show up.
    if (c.when == KillWhen::OnEnter) {
        killer.armed = true;
        s.run(1);
    } else {
        s.run(1);
        // Without an established contact there would be no stay to suppress in the next frame, and
        // the case would pass without testing anything.
        ASSERT_TRUE(killer.entered);
        if (c.when == KillWhen::BetweenFrames)
            killer.kill();
        else
            killer.armed = true;
        s.frames(1);
    }
    // An empty record means something only if a kill took place, so this is checked as well.
    EXPECT_EQ(killsMade, 1) << "the kill was made";
    EXPECT_EQ(contactsAfterKill, std::vector<std::string>{});
}

// Killing on enter is crossed with all three victims for both kinds of contact; the two later
// moments take one victim each. That makes 10 of the 18 combinations.
INSTANTIATE_TEST_SUITE_P(Moments, DoomedHearsNoContact,
                         testing::Values(DoomedContactCase{"TriggerEnterNextComponent", Touching::Trigger,
                                                           KillWhen::OnEnter, Victim::NextComponent},
                                         DoomedContactCase{"TriggerEnterItsObject", Touching::Trigger,
                                                           KillWhen::OnEnter, Victim::ItsObject},
                                         DoomedContactCase{"TriggerEnterOtherSide", Touching::Trigger,
                                                           KillWhen::OnEnter, Victim::OtherSide},
                                         DoomedContactCase{"TriggerStayFixedStep", Touching::Trigger,
                                                           KillWhen::InFixedStep, Victim::ItsObject},
                                         DoomedContactCase{"TriggerStayBetweenFrames", Touching::Trigger,
                                                           KillWhen::BetweenFrames, Victim::OtherSide},
                                         DoomedContactCase{"CollisionEnterNextComponent", Touching::Collision,
                                                           KillWhen::OnEnter, Victim::NextComponent},
                                         DoomedContactCase{"CollisionEnterItsObject", Touching::Collision,
                                                           KillWhen::OnEnter, Victim::ItsObject},
                                         DoomedContactCase{"CollisionEnterOtherSide", Touching::Collision,
                                                           KillWhen::OnEnter, Victim::OtherSide},
                                         DoomedContactCase{"CollisionStayFixedStep", Touching::Collision,
                                                           KillWhen::InFixedStep, Victim::NextComponent},
                                         DoomedContactCase{"CollisionStayBetweenFrames", Touching::Collision,
                                                           KillWhen::BetweenFrames, Victim::OtherSide}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- determinism ---------------------------------------------------------------------------

// 30 boxes tumbling onto hills, a kinematic pusher and a hinged flap; every body's placement
// after each of 300 steps, as bytes.
std::vector<unsigned char> simulate() {
    PhysicsScene s;
    const int n = 65;
    GameObject& terrain = s.scene().create("terrain");
    terrain.transform().setPosition({-32, -3, -32});
    // 65 samples a side make 64 intervals, so the offset of -32 puts the middle of the terrain
    // under the boxes.
    terrain.addComponent<HeightfieldCollider>().setHeights(hills(n, n, 1, 3), n, n, 1, 1);
    std::vector<GameObject*> bodies;
    for (int i = 0; i < 30; ++i) {
        // Six columns and five rows, each box 0.7 m higher than the last. Box 29 has column 5 and
        // row 4, so it starts at (2.5, 24.3, 2.2). Mass and tilt vary with i too, so no two boxes
        // behave alike.
        GameObject& b =
            s.box("box", {(i % 6) * 1.3f - 4, 4 + i * 0.7f, (i / 6) * 1.3f - 3}, {1, 0.6f, 1.4f}, 10 + i);
        b.transform().setEulerAngles({i * 11.0f, i * 17.0f, i * 5.0f});
        bodies.push_back(&b);
    }
    GameObject& pusher = s.box("pusher", {-8, 1, 0}, {1, 2, 6}, 100);
    // Left out of the recorded bodies, because the loop below dictates its path; what it does to
    // the boxes is recorded through them.
    pusher.getComponent<Rigidbody>()->setKinematic(true);
    GameObject& flap = s.box("flap", {4, 3, 4}, {2, 0.2f, 1}, 3);
    // The flap is 2 m wide, so the anchor sits at its edge and it swings instead of spinning about
    // its centre.
    flap.addComponent<HingeJoint>().setAnchor({-1, 0, 0});
    bodies.push_back(&flap);
    std::vector<unsigned char> out;
    for (int f = 0; f < 300; ++f) {
        // 0.05 m a frame takes the pusher 15 m, from -8 to 7, right through the area where the
        // boxes land.
        pusher.transform().translate({0.05f, 0, 0}, true);
        s.frames(1);
        for (GameObject* b : bodies) {
            const glm::vec3 p = b->transform().position();
            const glm::quat q = b->transform().rotation();
            // Raw bytes instead of rounded values, so a difference in the last bit of any float
            // counts. With 12 bytes of position and 16 of rotation for 31 bodies, a frame adds 868
            // bytes and the whole run 260400.
            const auto* bp = reinterpret_cast<const unsigned char*>(&p);
            const auto* bq = reinterpret_cast<const unsigned char*>(&q);
            out.insert(out.end(), bp, bp + sizeof p);
            out.insert(out.end(), bq, bq + sizeof q);
        }
    }
    return out;
}

TEST(PhysicsDeterminism, SameInputsGiveBitIdenticalRuns) {
    const auto first = simulate();
    const auto second = simulate();
    // Sizes first: memcmp below reads first.size() bytes from both buffers.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size()), 0);
    // The boxes did move: the run is not trivially the same.
    const auto* start = reinterpret_cast<const float*>(first.data());
    // Start of the last frame: 31 recorded bodies of 28 bytes each. Index 1 is the height of the
    // first box, so both pointers read the same value 299 steps apart. The 31 and the 28 have to
    // follow any change to what simulate() records.
    const auto* end = reinterpret_cast<const float*>(first.data() + first.size() - 31 * 28);
    EXPECT_GT(std::abs(start[1] - end[1]), 1.0f);
}

TEST(PhysicsDeterminism, AnotherProcessGetsTheSameRun) {
    // Run before the fork, so the parent already has its own result and only has to read from the
    // pipe afterwards.
    const auto here = simulate();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        // A different heap layout for the child's run.
        std::vector<std::unique_ptr<char[]>> shuffle;
        // Blocks from 1 to 36964 bytes, held until the run is over. A simulation whose order
        // depended on addresses, for example by sorting pointers, would then be likely to differ.
        for (int i = 0; i < 1000; ++i) shuffle.emplace_back(new char[static_cast<size_t>(i) * 37 + 1]);
        const auto there = simulate();
        size_t done = 0;
        // A write may take only part of the data, so it goes on from where the last one stopped. A
        // failure ends the child with 2, which the parent's status check turns into a failed test.
        while (done < there.size()) {
            const ssize_t w = write(fds[1], there.data() + done, there.size() - done);
            if (w <= 0) _exit(2);
            done += static_cast<size_t>(w);
        }
        // _exit rather than exit or a return: the child must not run the parent's exit handlers,
        // flush its copied output buffers or carry on with the remaining tests.
        _exit(0);
    }
    // Needed for the loop below to end: read() reports the end of the data only when every write
    // end is closed, this process's copy included.
    close(fds[1]);
    std::vector<unsigned char> there;
    unsigned char buf[65536];
    // Drained completely before waitpid. The 260400 bytes are more than a pipe normally holds, so
    // waiting first would leave the child stuck in write() and the parent stuck waiting for it.
    for (ssize_t r; (r = read(fds[0], buf, sizeof buf)) > 0;) there.insert(there.end(), buf, buf + r);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Checked before the comparison, so a crashed or failed child is reported as such and not as a
    // difference in the simulation.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(here.size(), there.size());
    EXPECT_EQ(std::memcmp(here.data(), there.data(), here.size()), 0);
}

}  // namespace
