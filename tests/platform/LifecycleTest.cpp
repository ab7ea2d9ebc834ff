/*
 * Checks when the engine calls component hooks and when objects really go away. A recording
 * component appends its id and the hook's name to one shared list, which the tests compare with
 * the expected order. Time moves only through explicit frame calls, so each test can look at the
 * state between frames. Small local components destroy objects or throw from inside a frame to
 * cover what can't be tried from outside.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace platform;

namespace {

// Shared by all recorders, so the order between different components shows as well. SetUp empties
// it, because entries from an earlier test would shift the positions checked here.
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
    void SetUp() override { calls.clear(); }
    Engine engine;
};

TEST_F(LifecycleTest, HooksRunInDocumentedOrder) {
    GameObject& o = engine.scene().create("o");
    o.addComponent<Recorder>("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.awake", "a.enable"}));
    calls.clear();
    // Matches the fixed step to the frame length, so the frame holds exactly one fixed step. With
    // a step of half that length a.fixed would appear twice.
    engine.time().fixedDeltaTime = 0.02f;
    engine.runFrame(0.02);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.start", "a.fixed", "a.frame", "a.late"}));
    calls.clear();
    engine.shutdown();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.quit", "a.disable", "a.destroy"}));
}

TEST_F(LifecycleTest, InactiveObjectWaitsForActivationAndDeactivationStopsRoutines) {
    GameObject& o = engine.scene().create("o");
    // The object is inactive before the component arrives, so even awake is held back until the
    // first activation.
    o.setActive(false);
    auto& r = o.addComponent<Recorder>("a");
    EXPECT_TRUE(calls.empty());
    o.setActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.awake", "a.enable"}));
    int ticks = 0;
    // The counter is passed as a parameter, not captured. A coroutine keeps its parameters in its
    // own frame, but captures live in the lambda object, a temporary that is gone after this
    // statement.
    r.startRoutine([](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await wait::frame();
        }
    }(ticks));
    engine.runFrames(3, 0.02);
    // The routine runs up to its first wait as soon as it is started, which gives 1, and each of
    // the three frames adds one more.
    EXPECT_EQ(ticks, 4);
    o.setActive(false);
    EXPECT_EQ(calls.back(), "a.disable");
    engine.runFrames(3, 0.02);
    EXPECT_EQ(ticks, 4);
    // Deactivation drops the routine instead of pausing it, so activating the object again would
    // not resume the count.
    EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(LifecycleTest, ChildOfInactiveParentIsInactive) {
    GameObject& p = engine.scene().create("p");
    GameObject& c = engine.scene().create("c", &p.transform());
    c.addComponent<Recorder>("c");
    p.setActive(false);
    EXPECT_FALSE(c.activeInHierarchy());
    // The child's own flag is untouched by its parent. That is why activating the parent alone is
    // enough to enable the child again below.
    EXPECT_TRUE(c.activeSelf());
    EXPECT_EQ(calls.back(), "c.disable");
    EXPECT_EQ(engine.scene().find("c"), nullptr);
    // The second argument makes the search include inactive objects.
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
    // Calls destroy from inside a frame and tests at once whether a fresh reference still counts
    // the target as alive.
    class Destroyer : public Component {
      public:
        GameObject* target = nullptr;
        bool sawAliveAfterDestroy = false;
        void onFrame() override {
            if (!target) return;
            scene().destroy(*target);
            sawAliveAfterDestroy = Ref<GameObject>(target) ? true : false;
            // The target is gone once the frame ends, so the pointer must not be used in a later
            // one.
            target = nullptr;
        }
    };
    auto& d = engine.scene().create("d").addComponent<Destroyer>();
    d.target = &o;
    engine.runFrame(0.02);
    EXPECT_TRUE(d.sawAliveAfterDestroy);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(kidRef);
    // A reference to a destroyed object throws when used, so the dead object is never reached. The
    // child's reference is cleared too, as it is destroyed with its parent.
    EXPECT_THROW(ref->setActive(true), MissingObjectError);
    EXPECT_EQ(engine.scene().find("kid", true), nullptr);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "k.destroy"), calls.end());
}

TEST_F(LifecycleTest, PrefabsInstantiateAndSceneLoadsKeepPersistentObjects) {
    // A prefab is a name and a function that builds the object with its children. The scene
    // functions below capture it by reference, so it must outlive the loads.
    Prefab log{"log", [](Scene& s, Transform* parent) -> GameObject& {
                   GameObject& o = s.create("Log", parent);
                   o.tag = "Cargo";
                   s.create("Mesh", &o.transform());
                   return o;
               }};
    engine.registerScene("menu", [&](Engine& e) { e.scene().create("MenuRoot"); });
    engine.registerScene("game", [&](Engine& e) {
        e.scene().instantiate(log, {1, 2, 3}, glm::quat(1, 0, 0, 0));
        e.scene().instantiate(log);
    });
    engine.loadScene("menu");
    GameObject& keeper = engine.scene().create("Keeper");
    engine.scene().keepAcrossLoads(keeper);
    // Loading replaces the objects of the menu scene, except the one marked to be kept.
    engine.loadScene("game");
    EXPECT_EQ(engine.sceneName(), "game");
    EXPECT_EQ(engine.scene().find("MenuRoot"), nullptr);
    EXPECT_NE(engine.scene().find("Keeper"), nullptr);
    EXPECT_EQ(engine.scene().findAllWithTag("Cargo").size(), 2u);
    EXPECT_NE(engine.scene().findWithTag("Cargo")->findChild("Mesh"), nullptr);
    Log::clear();
    // An unknown scene name is reported in the log and does not throw.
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
    engine.runFrame(0.02);
    EXPECT_TRUE(Log::contains("boom", LogLevel::Error));
    // The recorder reached its late hook, so the exception stopped neither the other component nor
    // the later phase of the same frame.
    EXPECT_EQ(calls.back(), "r.late");
}

TEST_F(LifecycleTest, ComponentsAddedAndRemovedAtRunTime) {
    GameObject& o = engine.scene().create("o");
    engine.runFrame(0.02);
    auto& r = o.addComponent<Recorder>("late");
    EXPECT_EQ(o.getComponent<Recorder>(), &r);
    engine.runFrame(0.02);
    // The earlier frame ran without a recorder, so positions 0 and 1 are awake and enable from
    // adding it, and start follows in the next frame.
    EXPECT_EQ(calls[2], "late.start");
    engine.scene().destroy(r);
    EXPECT_EQ(o.getComponent<Recorder>(), &r);  // still there until the end of the frame
    engine.runFrame(0.02);
    EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
    EXPECT_EQ(calls.back(), "late.destroy");
}

}  // namespace
