#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace platform {

// What a suspended routine waits for.
enum class WaitKind { None, Seconds, RealSeconds, Frame, FixedStep, Until };

// A timed routine: a C++20 coroutine a component starts. It runs at once up to its first wait,
// then resumes when the wait is over, in the frame loop's routine phase (or after the physics step
// for a fixed-step wait). `co_await` another Routine to run it to the end before going on.
class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        promise_type* root = this;  // the top-level routine of a chain of nested ones
        Handle leaf;                // in the root: the innermost routine now suspended
        std::coroutine_handle<> continuation;
        WaitKind wait = WaitKind::None;
        double waitValue = 0;  // seconds, or the wake-up time once scheduled
        std::function<bool()> until;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }

    Handle handle() const { return h_; }
    bool done() const { return !h_ || h_.done(); }

    friend struct NestedAwaiter;

  private:
    Handle h_;
};

// Awaiting a nested routine: it starts at once and the caller goes on when it ends.
struct NestedAwaiter {
    Routine child;
    bool await_ready() { return child.done(); }
    std::coroutine_handle<> await_suspend(Routine::Handle parent) {
        auto h = child.handle();
        auto& p = h.promise();
        p.continuation = parent;
        p.root = parent.promise().root;
        p.root->leaf = h;
        return h;
    }
    void await_resume() {
        if (child.handle() && child.handle().promise().error)
            std::rethrow_exception(child.handle().promise().error);
    }
};
inline NestedAwaiter operator co_await(Routine&& r) {
    return NestedAwaiter{std::move(r)};
}

// The waits a routine can `co_await`.
struct WaitAwaiter {
    WaitKind kind;
    double value = 0;
    std::function<bool()> until;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        auto* root = h.promise().root;
        root->leaf = h;
        root->wait = kind;
        root->waitValue = value;
        root->until = std::move(until);
    }
    void await_resume() const noexcept {}
};

namespace wait {
// Scaled seconds: never ends while the time scale is 0.
inline WaitAwaiter seconds(double s) {
    return {WaitKind::Seconds, s, {}};
}
// Real (unscaled) seconds.
inline WaitAwaiter realSeconds(double s) {
    return {WaitKind::RealSeconds, s, {}};
}
// The routine phase of the next frame.
inline WaitAwaiter frame() {
    return {WaitKind::Frame, 0, {}};
}
// Just after the next physics step.
inline WaitAwaiter fixedStep() {
    return {WaitKind::FixedStep, 0, {}};
}
// The first routine phase in which the predicate holds. Name the predicate and the awaiter before
// the `co_await` (`auto ready = wait::until(done); co_await ready;`): GCC 12 can destroy a lambda
// temporary inside a co_await expression while the routine still uses it (see docs/routines.md).
inline WaitAwaiter until(std::function<bool()> predicate) {
    return {WaitKind::Until, 0, std::move(predicate)};
}
}  // namespace wait

}  // namespace platform
