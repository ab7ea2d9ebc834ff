/*
 * Steps an engine by hand with fixed frame lengths and checks at which frame coroutines and named
 * delayed calls resume, then checks the order in which events reach their listeners. A routine
 * runs at once up to its first wait when it is started; after that it moves on only while frames
 * are run. The routine tests share a fixture that gives each test a new engine and one host
 * component. The event tests need no engine, since raising an event calls its listeners directly.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"

using namespace platform;

namespace {

class Host : public Component {};

// Waits in scaled or real time, then stores the real time at which it resumed. The coroutine keeps
// references to the result and the clock, so both must outlive it.
Routine waitThenMark(double s, bool real, double& at, const Time& t) {
    if (real)
        co_await wait::realSeconds(s);
    else
        co_await wait::seconds(s);
    at = t.realtimeSinceStartup;
}

struct RoutineTest : testing::Test {
    Engine engine;
    // Built from the engine, so it has to stay declared after it.
    Host& host = engine.scene().create("host").addComponent<Host>();
};

TEST_F(RoutineTest, ScaledWaitEndsOnFirstFrameAtOrAfterItAndNeverAtScaleZero) {
    double at = -1;
    host.startRoutine(waitThenMark(0.7, false, at, engine.time()));
    // Six frames reach 0.6 s, short of 0.7; the seventh reaches it.
    engine.runFrames(6, 0.1);
    EXPECT_EQ(at, -1);
    engine.runFrame(0.1);
    EXPECT_NEAR(at, 0.7, 1e-9);

    double frozen = -1, real = -1;
    engine.time().timeScale = 0;
    host.startRoutine(waitThenMark(0.7, false, frozen, engine.time()));
    host.startRoutine(waitThenMark(0.7, true, real, engine.time()));
    const int64_t steps = engine.time().fixedStepCount;
    // Five real seconds pass. The real wait began at 0.7 and ends at 1.4, while scaled time stands
    // still and no fixed step runs.
    engine.runFrames(50, 0.1);
    EXPECT_EQ(frozen, -1);
    EXPECT_NEAR(real, 1.4, 1e-9);
    EXPECT_EQ(engine.time().fixedStepCount, steps);
}

TEST_F(RoutineTest, FrameFixedStepNestedAndStop) {
    std::vector<std::string> log;
    // The coroutines reach their captures through the lambda objects, so the lambdas are named
    // locals that outlive the routines, not temporaries.
    auto child = [&]() -> Routine {
        log.push_back("child");
        co_await wait::fixedStep();
        log.push_back("child-after-step");
    };
    auto parent = [&]() -> Routine {
        log.push_back("parent");
        co_await child();
        log.push_back("parent-after-child");
        co_await wait::frame();
        log.push_back("next-frame");
        co_await wait::seconds(100);
        log.push_back("never");
    };
    host.startRoutine(parent());
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));
    engine.runFrame(0.02);
    // Resumed after the physics step, a frame wait ends in the same frame's routine phase.
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child", "child-after-step", "parent-after-child",
                                             "next-frame"}));
    // The parent is now in its 100 s wait, so another frame adds nothing to the five entries.
    engine.runFrame(0.02);
    EXPECT_EQ(log.size(), 5u);
    host.stopAllRoutines();
    EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(RoutineTest, FrameWaitFromFramePhaseEndsNextFrame) {
    int n = 0;
    auto r = [&]() -> Routine {
        for (;;) {
            ++n;
            co_await wait::frame();
        }
    };
    engine.runFrame(0.02);
    host.startRoutine(r());
    EXPECT_EQ(n, 1);
    engine.runFrames(3, 0.02);
    EXPECT_EQ(n, 4);
}

TEST_F(RoutineTest, RoutineStoppingAllOfItsComponentEndsAtItsNextWait) {
    int after = 0;
    auto self = [&]() -> Routine {
        co_await wait::frame();
        // Stopping does not cut off the code that is running: the first increment still happens,
        // the second does not.
        host.stopAllRoutines();
        ++after;  // runs to the next wait
        co_await wait::frame();
        ++after;
    };
    host.startRoutine(self());
    engine.runFrames(3, 0.02);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(RoutineTest, DelayedCallsByName) {
    int retries = 0;
    host.bindCall("Retry", [&] { ++retries; });
    host.invoke("Retry", 3);
    EXPECT_TRUE(host.isInvoking("Retry"));
    engine.runSeconds(2.9, 0.1);
    EXPECT_EQ(retries, 0);
    // The total is now 3.1 s, past the 3 s delay.
    engine.runSeconds(0.2, 0.1);
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(host.isInvoking("Retry"));
    host.invoke("Retry", 1);
    host.stopAllRoutines();  // a delayed call is not a routine
    // The call was due after 1 s, so without this the next 2 s would raise the count to 2.
    host.cancelInvoke("Retry");
    engine.runSeconds(2, 0.1);
    EXPECT_EQ(retries, 1);
    Log::clear();
    // No frame runs after this, so the unbound name must be reported by invoke() itself and not
    // when the delay ends.
    host.invoke("Nope", 1);
    EXPECT_TRUE(Log::contains("Nope", LogLevel::Error));
}

TEST(EventTest, SubscriptionOrderAndReentrantRaise) {
    Event<int> ev;
    std::vector<std::string> seen;
    Subscription first = ev.add([&](int v) {
        seen.push_back("a" + std::to_string(v));
        if (v == 1) ev.raise(2);  // handled at once, inside the outer raise
    });
    ev.add([&](int v) { seen.push_back("b" + std::to_string(v)); });
    ev.raise(1);
    // The inner raise goes through both listeners before the outer one reaches the second, hence
    // b2 before b1.
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "a2", "b2", "b1"}));
    seen.clear();
    ev.remove(first);
    // Only the address is used, as the key for removing the listener; the value is never read.
    int owner;
    ev.add([&](int) { seen.push_back("c"); }, &owner);
    ev.raise(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"b3", "c"}));
    ev.removeOwner(&owner);
    EXPECT_EQ(ev.size(), 1u);
}

TEST(EventTest, ListenerRemovedDuringRaiseIsNotCalled) {
    Event<> ev;
    int calledSecond = 0;
    Subscription second = 0;
    // Captured by reference, because the id is assigned only after this listener has been added.
    ev.add([&] { ev.remove(second); });
    second = ev.add([&] { ++calledSecond; });
    ev.raise();
    EXPECT_EQ(calledSecond, 0);
}

}  // namespace
