/*
 * Runs small physics scenes through real steps and checks what the contact callbacks report. A
 * test builds its objects in a PhysicsScene, hangs counting components on one or both sides,
 * advances time with frames() or run(), then reads the counts and the first saved report. Trigger
 * tests check that enter, stay and exit follow the overlap; collision tests check the content,
 * pairing and order of reports, and that layers can suppress a contact. Components must be
 * attached before the time in which their contact begins, since they only count calls they
 * receive.
 */
#include <gtest/gtest.h>

#include "tests/platform/physics/PhysicsScene.h"
#include "platform/physics/Collision.h"

using namespace physics_test;

namespace {

// Counts the contact callbacks its object receives.
class Counter : public Component {
  public:
    // Six separate counts, so a test can tell a missing exit from a repeated enter, or a trigger
    // call from a collision call.
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
    // Colliders in the order their trigger enters arrived. The pointers are not owned and hold
    // only while the scene's objects live, so read them before the PhysicsScene goes out of scope.
    std::vector<Collider*> others;
    Collision firstCollision;

    void onTriggerEnter(Collider& other) override {
        ++triggerEnter;
        others.push_back(&other);
    }
    void onTriggerStay(Collider&) override { ++triggerStay; }
    void onTriggerExit(Collider&) override { ++triggerExit; }
    void onCollisionEnter(const Collision& c) override {
        // The post-increment compares the old count, so only the very first enter is copied. Later
        // touches, such as those of a bouncing body, raise the count but leave the saved report
        // alone.
        if (collisionEnter++ == 0) firstCollision = c;
    }
    void onCollisionStay(const Collision&) override { ++collisionStay; }
    void onCollisionExit(const Collision&) override { ++collisionExit; }
};

// Which side of the trigger pair moves and which has a body. Each value needs its own case in the
// switch of the test below: there is no default, so a value without a case would leave both object
// pointers null.
enum class Mover {
    DynamicThroughStaticTrigger,
    KinematicTriggerOverStatic,
    DynamicThroughTriggerOnKinematic
};

// One parameter of TriggerPass. The name becomes the suffix of the generated test, so it has to be
// unique and made of letters, digits or underscores, as GoogleTest requires.
struct TriggerCase {
    const char* name;
    Mover mover;
};

class TriggerPass : public testing::TestWithParam<TriggerCase> {};

// All three cases share one geometry: the mover starts 5 m away and covers 10 m in 100 frames at 5
// m/s, ending 5 m beyond. Half the box (1) plus the radius (0.5) puts the overlap between -1.5 and
// 1.5, well inside the path, so both the enter and the exit fall within the loop.
TEST_P(TriggerPass, EnterOnceStayWhileInsideExitOnce) {
    PhysicsScene s;
    GameObject* trigger = nullptr;
    GameObject* visitor = nullptr;
    switch (GetParam().mover) {
        case Mover::DynamicThroughStaticTrigger: {
            trigger = &s.box("zone", {0, 0, 0}, {2, 2, 2});
            trigger->getComponent<BoxCollider>()->setTrigger(true);
            visitor = &s.sphere("ball", {-5, 0, 0}, 0.5f, 1);
            auto* rb = visitor->getComponent<Rigidbody>();
            // With gravity on, the ball would drop about 1.2 m in its first 0.5 s and leave the
            // height of the zone before reaching it.
            rb->setUseGravity(false);
            rb->setVelocity({5, 0, 0});
            break;
        }
        case Mover::KinematicTriggerOverStatic: {
            trigger = &s.box("zone", {-5, 0, 0}, {2, 2, 2}, 1);
            trigger->getComponent<BoxCollider>()->setTrigger(true);
            // Kinematic, so gravity does not pull the zone down and the loop below can place it by
            // its transform alone.
            trigger->getComponent<Rigidbody>()->setKinematic(true);
            visitor = &s.sphere("post", {0, 0, 0}, 0.5f);
            break;
        }
        // Here both sides have a body, but the kinematic one stands still and the ball does the
        // moving.
        case Mover::DynamicThroughTriggerOnKinematic: {
            trigger = &s.box("zone", {0, 0, 0}, {2, 2, 2}, 1);
            trigger->getComponent<BoxCollider>()->setTrigger(true);
            trigger->getComponent<Rigidbody>()->setKinematic(true);
            visitor = &s.sphere("ball", {-5, 0, 0}, 0.5f, 1);
            auto* rb = visitor->getComponent<Rigidbody>();
            rb->setUseGravity(false);
            rb->setVelocity({5, 0, 0});
            break;
        }
    }
    auto& atTrigger = trigger->addComponent<Counter>();
    auto& atVisitor = visitor->addComponent<Counter>();
    // A dynamic visitor travels by its own velocity. The kinematic zone has to be pushed by hand
    // each frame, by 5 * Step, which gives the same 5 m/s and therefore the same expected number
    // of stays.
    const bool triggerMoves = GetParam().mover == Mover::KinematicTriggerOverStatic;
    for (int i = 0; i < 100; ++i) {
        if (triggerMoves) trigger->transform().translate({5 * Step, 0, 0}, true);
        s.frames(1);
    }
    EXPECT_EQ(atTrigger.triggerEnter, 1);
    EXPECT_EQ(atTrigger.triggerExit, 1);
    EXPECT_EQ(atVisitor.triggerEnter, 1);
    EXPECT_EQ(atVisitor.triggerExit, 1);
    // Inside for about (2 + 1) m at 5 m/s: 30 steps, one of them the enter.
    EXPECT_NEAR(atTrigger.triggerStay, 29, 3);
    EXPECT_EQ(atTrigger.collisionEnter + atVisitor.collisionEnter, 0) << "a trigger pushes nothing";
    // ASSERT rather than EXPECT, because the next line indexes the vector and must not run if it
    // is empty.
    ASSERT_EQ(atTrigger.others.size(), 1u);
    EXPECT_EQ(&atTrigger.others[0]->gameObject(), visitor);
    EXPECT_EQ(&atVisitor.others[0]->gameObject(), trigger);
    // Only the two cases with a dynamic visitor have a velocity to compare; the static post has no
    // Rigidbody, so this lookup would give null.
    if (!triggerMoves) {
        EXPECT_NEAR(visitor->getComponent<Rigidbody>()->velocity().x, 5, 1e-4f) << "passes through unslowed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Movers, TriggerPass,
    testing::Values(TriggerCase{"DynamicThroughStaticTrigger", Mover::DynamicThroughStaticTrigger},
                    TriggerCase{"KinematicTriggerOverStatic", Mover::KinematicTriggerOverStatic},
                    TriggerCase{"DynamicThroughTriggerOnKinematic", Mover::DynamicThroughTriggerOnKinematic}),
    [](const auto& info) { return std::string(info.param.name); });

// The wall lies wholly inside the zone, so shapes overlap from the first step. Neither side has a
// body, and such a pair must stay silent.
TEST(PhysicsContact, StaticTriggerIgnoresStaticColliders) {
    PhysicsScene s;
    GameObject& zone = s.box("zone", {0, 0, 0}, {4, 4, 4});
    zone.getComponent<BoxCollider>()->setTrigger(true);
    auto& counter = zone.addComponent<Counter>();
    s.box("wall", {0, 0, 0}, {1, 1, 1});
    s.frames(5);
    EXPECT_EQ(counter.triggerEnter, 0);
}

// The zone covers heights 0 to 2 and the log 0 to 1, so the log is inside from the start. Five
// seconds let it fall asleep; falling asleep must count neither as leaving nor, later, as entering
// again.
TEST(PhysicsContact, SleepingBodyInsideTriggerStaysInside) {
    PhysicsScene s;
    s.floor();
    GameObject& zone = s.box("zone", {0, 1, 0}, {4, 2, 4});
    zone.getComponent<BoxCollider>()->setTrigger(true);
    auto& counter = zone.addComponent<Counter>();
    GameObject& log = s.box("log", {0, 0.5f, 0}, {1, 1, 1}, 10);
    s.run(5);
    EXPECT_TRUE(log.getComponent<Rigidbody>()->isSleeping());
    EXPECT_EQ(counter.triggerEnter, 1);
    EXPECT_EQ(counter.triggerExit, 0);
}

// The fall of 5 m takes sqrt(2 * 5 / 9.81), about 1.01 s, so a run of 1.5 s holds the impact and
// roughly half a second of rest. Bounciness is left at its default, and exactly one enter is
// expected on each side.
TEST(PhysicsContact, CollisionReportCarriesContactsVelocityAndTheOthersTag) {
    PhysicsScene s;
    GameObject& ground = s.box("ground", {0, -0.5f, 0}, {20, 1, 20});
    ground.tag = "Cargo";
    auto& atGround = ground.addComponent<Counter>();
    const float drop = 5;  // the ball's bottom falls 5 m onto the ground
    GameObject& ball = s.sphere("ball", {0, drop + 0.5f, 0}, 0.5f, 2);
    ball.tag = "Player";
    auto& atBall = ball.addComponent<Counter>();
    s.run(1.5f);
    ASSERT_EQ(atBall.collisionEnter, 1);
    ASSERT_EQ(atGround.collisionEnter, 1);
    // The report as the ball saw it: gameObject, collider and rigidbody describe the other side,
    // while thisCollider is its own.
    const Collision& c = atBall.firstCollision;
    EXPECT_GE(c.contactCount, 1);
    EXPECT_EQ(c.contactCount, static_cast<int>(c.contacts.size()));
    EXPECT_EQ(c.gameObject, &ground);
    EXPECT_TRUE(c.gameObject->compareTag("Cargo"));
    EXPECT_EQ(c.collider, ground.getComponent<BoxCollider>());
    // The ground was made without a mass and has no Rigidbody, so the report carries null here.
    // Callbacks have to check before using it.
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.thisCollider, ball.getComponent<SphereCollider>());
    // Impact speed sqrt(2 g h), within one step of fall.
    const float impact = std::sqrt(2 * 9.81f * drop);
    // sqrt(2 * 9.81 * 5) is about 9.9 m/s. The tolerance is one and a half steps' worth of
    // gravity, since the simulated impact falls on a step and not at the exact moment of touch.
    EXPECT_NEAR(glm::length(c.relativeVelocity), impact, 9.81f * Step * 1.5f);
    // The sign fixes the convention: other side's velocity minus one's own, here 0 - (-9.9) =
    // +9.9.
    EXPECT_GT(c.relativeVelocity.y, 0) << "the ground comes up at the falling ball";
    EXPECT_NEAR(c.contacts[0].normal.y, 1, 1e-3f) << "normal points from the ground to the ball";
    EXPECT_GT(c.impulse.y, 0);
    // The ground hears of the ball, with the ball's body.
    const Collision& g = atGround.firstCollision;
    // The same pair seen from the other side: objects swap, the normal flips sign, and the
    // relative speed stays equal.
    EXPECT_EQ(g.gameObject, &ball);
    EXPECT_EQ(g.rigidbody, ball.getComponent<Rigidbody>());
    EXPECT_TRUE(g.gameObject->compareTag("Player"));
    EXPECT_NEAR(glm::length(g.relativeVelocity), glm::length(c.relativeVelocity), 1e-4f);
    EXPECT_NEAR(g.contacts[0].normal.y, -1, 1e-3f);
    EXPECT_GT(atBall.collisionStay, 10) << "resting contact stays";
}

// The ball's bottom falls 2.5 m, so it first lands after about 0.71 s and, with little loss, again
// near 2.1 s. Three seconds therefore hold two enters with an exit between them. The run may end
// in contact or in the air, hence exits at most equal enters.
TEST(PhysicsContact, BouncingBallExitsAndEntersAgain) {
    PhysicsScene s;
    GameObject& ground = s.box("ground", {0, -0.5f, 0}, {20, 1, 20});
    ground.getComponent<BoxCollider>()->bounciness = 1;
    GameObject& ball = s.sphere("ball", {0, 3, 0}, 0.5f, 1);
    ball.getComponent<SphereCollider>()->bounciness = 1;
    auto& counter = ball.addComponent<Counter>();
    s.run(3);
    EXPECT_GE(counter.collisionEnter, 2);
    EXPECT_GE(counter.collisionExit, 1);
    EXPECT_LE(counter.collisionExit, counter.collisionEnter);
}

// The wheel has a collider but no body; the body sits on its parent. Wheel centre is at height 1
// with radius 0.5, so it drops 0.5 m to the floor, and both the body's object and the collider's
// own object must be told, once each.
TEST(PhysicsContact, ContactsReachTheBodyObjectOfAChildCollider) {
    PhysicsScene s;
    s.floor();
    GameObject& truck = s.scene().create("truck");
    truck.transform().setPosition({0, 2, 0});
    truck.addComponent<Rigidbody>().setMass(100);
    GameObject& wheel = s.scene().create("wheel", &truck.transform());
    wheel.transform().setLocalPosition({0, -1, 0});
    wheel.addComponent<SphereCollider>().setRadius(0.5f);
    auto& atBody = truck.addComponent<Counter>();
    auto& atChild = wheel.addComponent<Counter>();
    s.run(2);
    EXPECT_EQ(atBody.collisionEnter, 1);
    EXPECT_EQ(atChild.collisionEnter, 1);
    EXPECT_EQ(atBody.firstCollision.thisCollider, wheel.getComponent<SphereCollider>());
}

TEST(PhysicsContact, LayersThatIgnoreEachOtherPassThrough) {
    for (bool ignore : {false, true}) {
        PhysicsScene s;
        GameObject& ground = s.floor();
        ground.layer = 9;
        GameObject& ball = s.sphere("ball", {0, 2, 0}, 0.5f, 1);
        ball.layer = 8;
        s.physics.ignoreLayerCollision(8, 9, ignore);
        // Set as (8, 9) and read as (9, 8): the layer matrix has to be symmetric.
        EXPECT_EQ(s.physics.getIgnoreLayerCollision(9, 8), ignore);
        s.run(2);
        if (ignore)
            EXPECT_LT(ball.transform().position().y, -1);
        else
            EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);
    }
}

// The ghost hangs 2 m below the solid sphere. If its layer were ignored for the compound as a
// whole, the body would fall through; if it were not ignored at all, the ghost would land first
// and hold the solid at 2.5 instead of 0.5.
TEST(PhysicsContact, LayerMatrixAppliesToEachChildOfACompound) {
    PhysicsScene s;
    GameObject& ground = s.floor();
    ground.layer = 9;
    s.physics.ignoreLayerCollision(8, 9);
    GameObject& body = s.scene().create("body");
    body.transform().setPosition({0, 3, 0});
    body.addComponent<Rigidbody>();
    GameObject& ghost = s.scene().create("ghost", &body.transform());
    ghost.layer = 8;
    ghost.transform().setLocalPosition({0, -2, 0});
    ghost.addComponent<SphereCollider>().setRadius(0.5f);
    GameObject& solid = s.scene().create("solid", &body.transform());
    solid.addComponent<SphereCollider>().setRadius(0.5f);
    s.run(3);
    // Rests on the solid child; the ghost child, a metre lower, sinks into the ground.
    EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.05f);
}

TEST(PhysicsContact, ContactSurvivesAColliderAddedToTheBody) {
    PhysicsScene s;
    s.floor();
    GameObject& box = s.box("box", {0, 0.5f, 0}, {1, 1, 1}, 5);
    auto& counter = box.addComponent<Counter>();
    s.run(1);
    ASSERT_EQ(counter.collisionEnter, 1);
    // Rebuilding the body's shape is not a new contact.
    GameObject& lamp = s.scene().create("lamp", &box.transform());
    // The lamp spans heights 1.3 to 1.7, clear of the floor, so any change in the counts can only
    // come from the box's existing contact.
    lamp.transform().setLocalPosition({0, 1, 0});
    lamp.addComponent<SphereCollider>().setRadius(0.2f);
    s.run(1);
    EXPECT_EQ(counter.collisionEnter, 1);
    EXPECT_EQ(counter.collisionExit, 0);
}

}  // namespace

namespace {

// The objects its object first touched, in the order it was told.
class EnterOrder : public Component {
  public:
    std::vector<GameObject*> touched;
    void onCollisionEnter(const Collision& c) override { touched.push_back(c.gameObject); }
};

}  // namespace

// Pairs that start touching in the same step are reported in the order their colliders joined
// the world, whatever order Bullet's manifolds come in.
TEST(PhysicsContact, PairsOfOneStepAreReportedInJoiningOrder) {
    PhysicsScene s;
    std::vector<GameObject*> supports;
    // The x values are deliberately out of order, so a report sorted by position would not match
    // the order of creation.
    for (float x : {6.0f, -6.0f, 2.0f, -2.0f, 0.0f, 4.0f, -4.0f})
        supports.push_back(&s.box("support", {x, 0.5f, 0}, {1, 1, 1}));
    // The supports' tops are at 1.0 and the plank's underside at 1.5. It falls level and spans -7
    // to 7, so it meets all seven in the same step.
    GameObject& plank = s.box("plank", {0, 1.6f, 0}, {14, 0.2f, 1}, 50);
    auto& order = plank.addComponent<EnterOrder>();
    s.run(1);
    EXPECT_EQ(order.touched, supports);
}
