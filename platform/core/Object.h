#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

// Thrown when code reaches through a reference whose object is gone or was never set.
class MissingObjectError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How a game-wide controller is reached: its registered instance, or a MissingObjectError that
// names it (the frame loop and the widget system log it). `instance` itself is read only to ask
// whether there is one.
template <class T>
T& requiredInstance(T* instance, const char* what) {
    if (!instance) throw MissingObjectError(std::string("no ") + what);
    return *instance;
}

// Base of scene objects and components: gives them a liveness token so that references held
// elsewhere read as empty once the object is destroyed, instead of dangling.
class Object {
  public:
    Object() : alive_(std::make_shared<bool>(true)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { *alive_ = false; }

    std::shared_ptr<const bool> liveness() const { return alive_; }

  private:
    std::shared_ptr<bool> alive_;
};

// A non-owning reference to a scene object or component that knows when its target is destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), alive_(p ? p->liveness() : nullptr) {}
    Ref(T& p) : Ref(&p) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return (alive_ && *alive_) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { *this = Ref(); }

  private:
    T& deref() const {
        T* p = get();
        if (!p) throw MissingObjectError("reference to a missing or destroyed object");
        return *p;
    }
    T* ptr_ = nullptr;
    std::shared_ptr<const bool> alive_;
};

}  // namespace platform
