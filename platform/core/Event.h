#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

using Subscription = uint64_t;

// A multicast callback. Listeners run in subscription order. Raising the event from inside one of
// its own listeners runs the inner raise at once, to the end, before the outer one goes on; a
// listener removed during a raise is not called afterwards, one added is called from the next raise.
template <class... Args>
class Event {
  public:
    Subscription add(std::function<void(Args...)> fn, const void* owner = nullptr) {
        auto s = std::make_shared<Slot>(Slot{next_++, owner, std::move(fn), false});
        slots_.push_back(s);
        return s->id;
    }
    void remove(Subscription id) {
        erase([&](const Slot& s) { return s.id == id; });
    }
    // Removes every listener added with this owner.
    void removeOwner(const void* owner) {
        erase([&](const Slot& s) { return s.owner == owner; });
    }
    bool hasOwner(const void* owner) const {
        return std::any_of(slots_.begin(), slots_.end(), [&](auto& s) { return s->owner == owner; });
    }
    void clear() {
        erase([](const Slot&) { return true; });
    }
    bool empty() const { return slots_.empty(); }
    size_t size() const { return slots_.size(); }

    void raise(Args... args) const {
        const auto snapshot = slots_;
        for (const auto& s : snapshot)
            if (!s->removed) s->fn(args...);
    }
    void operator()(Args... args) const { raise(args...); }

  private:
    struct Slot {
        Subscription id;
        const void* owner;
        std::function<void(Args...)> fn;
        bool removed;
    };
    template <class Pred>
    void erase(Pred pred) {
        std::erase_if(slots_, [&](const std::shared_ptr<Slot>& s) {
            if (!pred(*s)) return false;
            s->removed = true;
            return true;
        });
    }
    std::vector<std::shared_ptr<Slot>> slots_;
    Subscription next_ = 1;
};

}  // namespace platform
