/*
 * Checks the lists that let a scene call hooks only on components whose class overrides them, and
 * the lookups by component type. Small component classes override a hook directly, privately,
 * through a base or not at all, and the frame hooks write to a shared record. Tests compare the
 * counts and that record before and after components join, leave or are switched off.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"

using namespace platform;

namespace {

// One record for all components, so it shows the order of calls across objects. It outlives a test
// and must be cleared before use.
std::vector<std::string> heard;

class FrameOnly : public Component {
  public:
    explicit FrameOnly(std::string id) : id_(std::move(id)) {}
    void onFrame() override { heard.push_back(id_ + ".frame"); }

  private:
    std::string id_;
};

// Overrides kept private still count.
class LateOnly : public Component {
  public:
    explicit LateOnly(std::string id) : id_(std::move(id)) {}

  private:
    // Access does not affect virtual dispatch: a call through Component still arrives here.
    void onLateFrame() override { heard.push_back(id_ + ".late"); }
    std::string id_;
};

class StepBase : public Component {
  public:
    void onFixedStep() override { heard.push_back("step"); }
};
// Inherits an override from a base between it and Component.
class StepChild : public StepBase {};

class Quiet : public Component {};

TEST(HookList, TheFrameLoopVisitsOnlyTheComponentsWhoseClassOverridesTheHook) {
    heard.clear();
    Engine engine;
    engine.time().fixedDeltaTime = 0.02f;
    Scene& scene = engine.scene();
    GameObject& o = scene.create("o");
    o.addComponent<FrameOnly>("a");
    o.addComponent<Quiet>();
    o.addComponent<LateOnly>("b");
    scene.create("p").addComponent<StepChild>();
    o.addComponent<FrameOnly>("c");

    EXPECT_EQ(scene.componentCount(), 5u);
    // Quiet is one of the five components but stands in no hook list; the other four are split
    // over the three lists.
    EXPECT_EQ(scene.hookedCount(FrameHook), 2u);
    EXPECT_EQ(scene.hookedCount(LateFrameHook), 1u);
    EXPECT_EQ(scene.hookedCount(FixedStepHook), 1u);

    // The frame is as long as one fixed step, so exactly one step runs. Within the frame hook the
    // calls follow the order of joining, a before c, even though another object's component joined
    // between them.
    engine.runFrame(0.02);
    EXPECT_EQ(heard, (std::vector<std::string>{"step", "a.frame", "c.frame", "b.late"}));

    // Destroyed components leave the lists with the frame's end.
    scene.destroy(o);
    engine.runFrame(0.02);
    EXPECT_EQ(scene.hookedCount(FrameHook), 0u);
    EXPECT_EQ(scene.hookedCount(LateFrameHook), 0u);
    // The step component belongs to the other object, so it stays listed.
    EXPECT_EQ(scene.hookedCount(FixedStepHook), 1u);
}

// Contact reports skip objects without a contact hook: any one of the six, however it is
// inherited or hidden, counts.
class CollisionBase : public Component {
  public:
    // The body is empty on purpose: it is the override that counts, not what it does.
    void onCollisionStay(const Collision&) override {}
};
class CollisionChild : public CollisionBase {};
class TriggerExitHidden : public Component {
  private:
    void onTriggerExit(Collider&) override {}
};

TEST(HookList, AnyContactHookItsClassOverridesIsKnown) {
    Engine engine;
    GameObject& o = engine.scene().create("o");
    EXPECT_TRUE(o.addComponent<CollisionBase>().hasHook(ContactHook));
    EXPECT_TRUE(o.addComponent<CollisionChild>().hasHook(ContactHook));
    EXPECT_TRUE(o.addComponent<TriggerExitHidden>().hasHook(ContactHook));
    EXPECT_FALSE(o.addComponent<Quiet>().hasHook(ContactHook));
    // Having some other hook is not enough to count as a contact listener.
    EXPECT_FALSE(o.addComponent<FrameOnly>("a").hasHook(ContactHook));
}

// The lookups by type are kept between frames: they must follow joins, leaves and the base classes.
TEST(HookList, LookupsByTypeFollowComponentsThatJoinAndLeave) {
    Engine engine;
    Scene& scene = engine.scene();
    GameObject& o = scene.create("o");
    StepChild& first = o.addComponent<StepChild>();
    o.addComponent<Quiet>();
    // A search for the base class must also return objects of derived classes.
    EXPECT_EQ(scene.findComponents<StepBase>(), (std::vector<StepBase*>{&first}));
    EXPECT_EQ(scene.findComponent<StepChild>(), &first);

    GameObject& p = scene.create("p");
    StepBase& second = p.addComponent<StepBase>();
    // This goes on the first object after the second object got its component. The result must
    // follow the order of joining across the scene, not be grouped by object.
    StepChild& third = o.addComponent<StepChild>();
    EXPECT_EQ(scene.findComponents<StepBase>(), (std::vector<StepBase*>{&first, &second, &third}));
    EXPECT_EQ(scene.findComponents<StepChild>(), (std::vector<StepChild*>{&first, &third}));

    p.setActive(false);
    // Components on inactive objects are left out unless the search asks for them with true.
    EXPECT_EQ(scene.findComponents<StepBase>(), (std::vector<StepBase*>{&first, &third}));
    EXPECT_EQ(scene.findComponents<StepBase>(true).size(), 3u);

    scene.destroy(first);
    // Destroying only marks the component; the lookup is checked after the frame that removes it.
    engine.runFrame(0.02);
    EXPECT_EQ(scene.findComponents<StepChild>(), (std::vector<StepChild*>{&third}));
    EXPECT_EQ(scene.findComponent<StepChild>(), &third);
    scene.destroy(o);
    engine.runFrame(0.02);
    EXPECT_EQ(scene.findComponent<StepChild>(), nullptr);
    EXPECT_TRUE(scene.findComponents<Quiet>().empty());
}

}  // namespace
