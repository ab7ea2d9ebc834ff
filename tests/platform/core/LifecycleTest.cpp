/*
 * Checks when and in what order the engine calls component hooks, and what becomes of objects,
 * routines, tags and references when things are switched off, destroyed or replaced by another
 * scene. Recorder components append each hook to a shared list, and tests step the engine and
 * compare that list. The last part destroys a component at each of several points of a frame and
 * checks that none of its hooks or routines, apart from the destroy hook, is heard afterwards.
 * Most removal is deferred to the end of the frame, so tests run a frame before checking that
 * something is gone.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace platform;

namespace {

std::vector<std::string> calls;

class Recorder : public Component {
  public:
    explicit Recorder(std::string id) : id_(std::move(id)) {}
    void onAwake() override { calls.push_back(id_ + ".awake"); }
    void onEnable() override { calls.push_back(id_ + ".enable"); }
    void onStart() override { calls.push_back(id_ + ".start"); }
    void onFixedStep() override { calls.push_back(id_ + ".fixed"); }
    void onFrame() override { calls.push_back(id_ + ".frame"); }
    void onLateFrame() override { calls.push_back(id_ + ".late"); }
    void onDisable() override { calls.push_back(id_ + ".disable"); }
    void onDestroy() override { calls.push_back(id_ + ".destroy"); }
    void onQuit() override { calls.push_back(id_ + ".quit"); }

  private:
    std::string id_;
};

class LifecycleTest : public testing::Test {
  protected:
    // The list outlives each test, so this drops what the previous one left, including any entries
    // made while its engine was torn down.
    void SetUp() override { calls.clear(); }
    Engine engine;
};

TEST_F(LifecycleTest, HooksRunInDocumentedOrder) {
    GameObject& o = engine.scene().create("o");
    o.addComponent<Recorder>("a");
    // Awake and enable run inside addComponent(), before any frame. Start waits for the next
    // frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.awake", "a.enable"}));
    calls.clear();
    // The step is as long as the frame below, so exactly one fixed step falls into it.
    engine.time().fixedDeltaTime = 0.02f;
    engine.runFrame(0.02);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.start", "a.fixed", "a.frame", "a.late"}));
    calls.clear();
    engine.shutdown();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.quit", "a.disable", "a.destroy"}));
}

TEST_F(LifecycleTest, InactiveObjectWaitsForActivationAndDeactivationStopsRoutines) {
    GameObject& o = engine.scene().create("o");
    // This comes before the component is added, so that even awake is held back until the object
    // becomes active.
    o.setActive(false);
    auto& r = o.addComponent<Recorder>("a");
    EXPECT_TRUE(calls.empty());
    o.setActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.awake", "a.enable"}));
    int ticks = 0;
    // The counter is passed as a parameter and not captured. A coroutine keeps its parameters in
    // its own frame, but the lambda object dies at the end of this statement, and captures would
    // die with it.
    r.startRoutine([](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await wait::frame();
        }
    }(ticks));
    engine.runFrames(3, 0.02);
    // The routine runs at once up to its first wait, which makes one tick, and the three frames
    // add three more.
    EXPECT_EQ(ticks, 4);
    o.setActive(false);
    EXPECT_EQ(calls.back(), "a.disable");
    engine.runFrames(3, 0.02);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(engine.routines().count(), 0u);
}

// Starts that wait on an inactive object or a disabled component stay waiting over frames in
// which nothing else goes live, and run in the order they first waited.
TEST_F(LifecycleTest, StartsWaitingOverQuietFramesRunInTheOrderTheyFirstWaited) {
    engine.time().fixedDeltaTime = 0.02f;
    GameObject& oa = engine.scene().create("a");
    GameObject& ob = engine.scene().create("b");
    oa.addComponent<Recorder>("a");
    auto& b = ob.addComponent<Recorder>("b");
    // Neither component has seen a frame yet, so both starts are still due when their owners are
    // switched off.
    oa.setActive(false);
    b.setEnabled(false);
    engine.runFrames(3, 0.02);
    calls.clear();
    // They are switched back on in the opposite order, b first. Start must still go to a first, as
    // it was the first to wait.
    b.setEnabled(true);
    oa.setActive(true);
    calls.clear();
    engine.runFrame(0.02);
    // Stops the test before the two index reads below if too little was recorded.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "a.start");
    EXPECT_EQ(calls[1], "b.start");
    calls.clear();
    engine.runFrame(0.02);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.start"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "b.start"), 0);
}

TEST_F(LifecycleTest, ChildOfInactiveParentIsInactive) {
    GameObject& p = engine.scene().create("p");
    GameObject& c = engine.scene().create("c", &p.transform());
    c.addComponent<Recorder>("c");
    p.setActive(false);
    // The child keeps its own flag on and is inactive only through its parent, so switching the
    // parent back on is enough to enable it again.
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_TRUE(c.activeSelf());
    EXPECT_EQ(calls.back(), "c.disable");
    EXPECT_EQ(engine.scene().find("c"), nullptr);
    EXPECT_EQ(engine.scene().find("c", true), &c);
    p.setActive(true);
    EXPECT_EQ(calls.back(), "c.enable");
}

TEST_F(LifecycleTest, DestroyHappensAtEndOfFrameAndClearsReferences) {
    GameObject& o = engine.scene().create("o");
    GameObject& kid = engine.scene().create("kid", &o.transform());
    kid.addComponent<Recorder>("k");
    Ref<GameObject> ref(o);
    Ref<Recorder> kidRef(kid.getComponent<Recorder>());
    class Destroyer : public Component {
      public:
        GameObject* target = nullptr;
        bool sawAliveAfterDestroy = false;
        void onFrame() override {
            if (!target) return;
            // The call comes from inside a hook, in the middle of the frame. The object must
            // outlive it, since other code may still hold it until the frame ends.
            scene().destroy(*target);
            sawAliveAfterDestroy = Ref<GameObject>(target) ? true : false;
            // Clearing the target makes this happen once; otherwise the next frame would use a
            // pointer to a destroyed object.
            target = nullptr;
        }
    };
    auto& d = engine.scene().create("d").addComponent<Destroyer>();
    d.target = &o;
    engine.runFrame(0.02);
    EXPECT_TRUE(d.sawAliveAfterDestroy);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(kidRef);
    // Going through a dead reference throws instead of touching freed memory.
    EXPECT_THROW(ref->setActive(true), MissingObjectError);
    EXPECT_EQ(engine.scene().find("kid", true), nullptr);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "k.destroy"), calls.end());
}

TEST_F(LifecycleTest, TagSearchesFollowRetagsDestroysAndCreationOrder) {
    Scene& s = engine.scene();
    GameObject& a = s.create("a");
    GameObject& b = s.create("b");
    GameObject& parent = s.create("parent");
    GameObject& kid = s.create("kid", &parent.transform());
    // Tagged out of creation order: searches still answer in creation order.
    kid.tag = "Cargo";
    // A tag is assigned like a plain field, yet the searches must take note of each change.
    b.tag = "Cargo";
    a.tag = "Cargo";
    const auto names = [&](std::string_view tag) {
        std::vector<std::string> out;
        for (GameObject* o : s.findAllWithTag(tag)) out.push_back(o->name);
        return out;
    };
    EXPECT_EQ(names("Cargo"), (std::vector<std::string>{"a", "b", "kid"}));
    EXPECT_EQ(s.findWithTag("Cargo"), &a);
    b.tag = "Player";
    EXPECT_EQ(names("Cargo"), (std::vector<std::string>{"a", "kid"}));
    EXPECT_EQ(names("Player"), (std::vector<std::string>{"b"}));
    // Copying another object's tag counts as a retag too: b has to leave the Player results and
    // join the Cargo ones.
    b.tag = a.tag;
    EXPECT_TRUE(names("Player").empty());
    a.setActive(false);
    // The first match a is inactive and skipped, so the next one in creation order answers.
    EXPECT_EQ(s.findWithTag("Cargo"), &b);
    // A destroyed object leaves the searches at the destroy call, its children with it.
    s.destroy(parent);
    EXPECT_EQ(names("Cargo"), (std::vector<std::string>{"b"}));
    engine.runFrame(0.02);
    EXPECT_EQ(names("Cargo"), (std::vector<std::string>{"b"}));
    a.setActive(true);
    a.tag = "Untagged";
    EXPECT_EQ(names("Cargo"), (std::vector<std::string>{"b"}));
    EXPECT_EQ(names("Untagged"), (std::vector<std::string>{"a"}));
    GameObject& late = s.create("late");
    late.tag = "Cargo";
    EXPECT_EQ(names("Cargo"), (std::vector<std::string>{"b", "late"}));
    // Unlike destroy(), this is not followed by a frame; the search must already pass over the
    // object.
    s.destroyNow(b);
    EXPECT_EQ(s.findWithTag("Cargo"), &late);
}

TEST_F(LifecycleTest, PrefabsInstantiateAndSceneLoadsKeepPersistentObjects) {
    // The prefab holds a function that builds a new tree on each use and returns its root, so two
    // uses give two independent objects.
    Prefab log{"log", [](Scene& s, Transform* parent) -> GameObject& {
                   GameObject& o = s.create("Log", parent);
                   o.tag = "Cargo";
                   s.create("Mesh", &o.transform());
                   return o;
               }};
    engine.registerScene("menu", [&](Engine& e) { e.scene().create("MenuRoot"); });
    // The prefab is captured by reference, so it has to outlive each load that runs this builder.
    engine.registerScene("game", [&](Engine& e) {
        e.scene().instantiate(log, {1, 2, 3}, glm::quat(1, 0, 0, 0));
        e.scene().instantiate(log);
    });
    engine.loadScene("menu");
    GameObject& keeper = engine.scene().create("Keeper");
    // Loading clears the scene, which is why MenuRoot disappears; an object marked here is carried
    // over.
    engine.scene().keepAcrossLoads(keeper);
    engine.loadScene("game");
    EXPECT_EQ(engine.sceneName(), "game");
    EXPECT_EQ(engine.scene().find("MenuRoot"), nullptr);
    EXPECT_NE(engine.scene().find("Keeper"), nullptr);
    // Only the roots carry the tag, so two instances give two results although each also has a
    // Mesh child.
    EXPECT_EQ(engine.scene().findAllWithTag("Cargo").size(), 2u);
    EXPECT_NE(engine.scene().findWithTag("Cargo")->findChild("Mesh"), nullptr);
    Log::clear();
    // An unknown name is reported in the log and does not throw.
    engine.loadScene("nowhere");
    EXPECT_TRUE(Log::contains("nowhere", LogLevel::Error));
}

TEST_F(LifecycleTest, ExceptionInHookIsLoggedAndFrameGoesOn) {
    class Thrower : public Component {
      public:
        void onFrame() override { throw MissingObjectError("boom"); }
    };
    engine.scene().create("t").addComponent<Thrower>();
    engine.scene().create("r").addComponent<Recorder>("r");
    Log::clear();
    // The exception must be caught around the single hook call. The Recorder joined after the
    // thrower, so its late hook would be missing if the rest of the frame were abandoned.
    engine.runFrame(0.02);
    EXPECT_TRUE(Log::contains("boom", LogLevel::Error));
    EXPECT_EQ(calls.back(), "r.late");
}

TEST_F(LifecycleTest, ComponentsAddedAndRemovedAtRunTime) {
    GameObject& o = engine.scene().create("o");
    engine.runFrame(0.02);
    auto& r = o.addComponent<Recorder>("late");
    EXPECT_EQ(o.getComponent<Recorder>(), &r);
    engine.runFrame(0.02);
    // Entries 0 and 1 are awake and enable, made when the component was added.
    EXPECT_EQ(calls[2], "late.start");
    engine.scene().destroy(r);
    EXPECT_EQ(o.getComponent<Recorder>(), &r);  // still there until the end of the frame
    engine.runFrame(0.02);
    EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
    EXPECT_EQ(calls.back(), "late.destroy");
}

// Marked for destruction, a component hears nothing more before it goes at the end of the frame.
enum class KillAt { BetweenFrames, FixedStep, FixedStepRoutine, Frame, FrameRoutine, LateFrame };

// `name` becomes the suffix of the generated test name, so it must be unique and hold only
// letters, digits or underscores.
struct KillCase {
    const char* name;
    KillAt at;
    bool wholeObject;
};

std::vector<std::string> heardAfterDestroy;

// Records the hooks and routines that reach it once `marked` is set.
class Doomed : public Component {
  public:
    // Set immediately before the destroy call, so anything noted from then on arrived too late.
    bool marked = false;
    // Points to a flag owned by the test, because the component itself no longer exists when the
    // flag is read. It must be set before destruction, as the destroy hook writes through it.
    bool* destroyed = nullptr;

    // Starts one of each kind of delayed work, so each way of reaching a component is covered. The
    // 0.01 s intervals are shorter than a frame, so timed work is due in the frame of the kill as
    // well.
    void onStart() override {
        startRoutine(loop(wait::frame, "frame routine"));
        startRoutine(loop(wait::fixedStep, "fixed-step routine"));
        startRoutine(everySecond());
        bindCall("tick", [this] { note("delayed call"); });
        invokeRepeating("tick", 0.01, 0.01);
    }
    void onFixedStep() override { note("fixed step"); }
    void onFrame() override { note("frame"); }
    void onLateFrame() override { note("late frame"); }
    void onDestroy() override { *destroyed = true; }

  private:
    void note(const char* what) {
        if (marked) heardAfterDestroy.emplace_back(what);
    }
    // Takes the wait to use as a function pointer, so one loop serves both frame and fixed-step
    // waits. `what` is kept for the routine's whole life and must point to lasting text, such as a
    // literal.
    Routine loop(WaitAwaiter (*next)(), const char* what) {
        for (;;) {
            co_await next();
            note(what);
        }
    }
    Routine everySecond() {
        for (;;) {
            co_await wait::seconds(0.01);
            note("timed routine");
        }
    }
};

// Comes before the doomed one in the frame order and destroys it at one point of a frame.
class Killer : public Component {
  public:
    Doomed* target = nullptr;
    KillAt at = KillAt::BetweenFrames;
    bool wholeObject = false;
    bool armed = false;

    void onStart() override {
        // Both routines run in each case and only the one whose moment matches `at` acts. This
        // lets the kill come from a routine as well as from a hook.
        startRoutine(onEach(wait::frame, KillAt::FrameRoutine));
        startRoutine(onEach(wait::fixedStep, KillAt::FixedStepRoutine));
    }
    void onFixedStep() override { maybeKill(KillAt::FixedStep); }
    void onFrame() override { maybeKill(KillAt::Frame); }
    void onLateFrame() override { maybeKill(KillAt::LateFrame); }
    void kill() {
        // Disarming first makes sure the kill happens once, although later moments still call
        // maybeKill().
        armed = false;
        target->marked = true;
        if (wholeObject)
            scene().destroy(target->gameObject());
        else
            scene().destroy(*target);
    }

  private:
    void maybeKill(KillAt now) {
        if (armed && at == now) kill();
    }
    Routine onEach(WaitAwaiter (*next)(), KillAt now) {
        for (;;) {
            co_await next();
            maybeKill(now);
        }
    }
};

class DestroyedHearsNothing : public testing::TestWithParam<KillCase> {};

TEST_P(DestroyedHearsNothing, FromTheDestroyCallToTheEndOfTheFrame) {
    Engine engine;
    engine.time().fixedDeltaTime = 0.02f;
    // The killer joins first, so its hook runs before the victim's in the same phase. The victim's
    // own call is then still to come and has to be skipped.
    auto& killer = engine.scene().create("killer").addComponent<Killer>();
    auto& doomed = engine.scene().create("victim").addComponent<Doomed>();
    Ref<Doomed> ref(doomed);
    bool destroyed = false;
    doomed.destroyed = &destroyed;
    killer.target = &doomed;
    killer.at = GetParam().at;
    killer.wholeObject = GetParam().wholeObject;
    heardAfterDestroy.clear();
    // These frames let start run and bring the routines and the repeating call under way. Nothing
    // is marked yet, so the record must still be empty.
    engine.runFrames(3, 0.02);
    ASSERT_TRUE(heardAfterDestroy.empty());

    if (GetParam().at == KillAt::BetweenFrames)
        killer.kill();
    else
        killer.armed = true;
    // With the kill in the first step, the second one is another chance for the victim to be
    // called wrongly.
    engine.runFrame(0.04);  // two physics steps in this frame
    EXPECT_FALSE(killer.armed) << "the kill was made";
    EXPECT_EQ(heardAfterDestroy, std::vector<std::string>{});
    EXPECT_TRUE(destroyed) << "its destroy hook still runs";
    EXPECT_FALSE(ref) << "gone at the end of the frame";
    // Destroying just the component leaves its object in the scene; destroying the object removes
    // both.
    EXPECT_EQ(engine.scene().find("victim", true) == nullptr, GetParam().wholeObject);
    EXPECT_EQ(engine.routines().count(), 2u) << "only the killer's routines are left";
}

// Each moment appears twice, once for the component alone and once for its whole object, since the
// two go through different destroy calls.
INSTANTIATE_TEST_SUITE_P(Moments, DestroyedHearsNothing,
                         testing::Values(KillCase{"BetweenFrames", KillAt::BetweenFrames, false},
                                         KillCase{"BetweenFramesObject", KillAt::BetweenFrames, true},
                                         KillCase{"FixedStep", KillAt::FixedStep, false},
                                         KillCase{"FixedStepObject", KillAt::FixedStep, true},
                                         KillCase{"FixedStepRoutine", KillAt::FixedStepRoutine, false},
                                         KillCase{"FixedStepRoutineObject", KillAt::FixedStepRoutine, true},
                                         KillCase{"Frame", KillAt::Frame, false},
                                         KillCase{"FrameObject", KillAt::Frame, true},
                                         KillCase{"FrameRoutine", KillAt::FrameRoutine, false},
                                         KillCase{"FrameRoutineObject", KillAt::FrameRoutine, true},
                                         KillCase{"LateFrame", KillAt::LateFrame, false},
                                         KillCase{"LateFrameObject", KillAt::LateFrame, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
