#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace platform {

class GameObject;

// A scene object's tag. Setting it tells the object's scene, which keeps its tagged objects by
// tag, so that a search by tag visits only those.
class Tag {
  public:
    static constexpr std::string_view kUntagged = "Untagged";

    explicit Tag(GameObject& owner) : owner_(owner) {}
    Tag(const Tag&) = delete;
    Tag& operator=(const Tag& other) { return *this = other.value_; }
    Tag& operator=(std::string value);

    const std::string& str() const { return value_; }
    operator const std::string&() const { return value_; }
    bool operator==(std::string_view other) const { return value_ == other; }
    bool tagged() const { return value_ != kUntagged; }

  private:
    GameObject& owner_;
    std::string value_{kUntagged};
};

std::ostream& operator<<(std::ostream& out, const Tag& tag);

}  // namespace platform
