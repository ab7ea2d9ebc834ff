#pragma once

// The process environment. Set variables at start-up, before any worker thread (HTTP) runs:
// libraries read the environment without a lock.

#include <optional>
#include <string>

namespace platform {

class Environment {
  public:
    // The variable's value, or nullopt when it is not set (an empty value is a value).
    static std::optional<std::string> get(const std::string& name);
    // False (and logged) when the name is empty or holds '=' or a NUL.
    static bool set(const std::string& name, const std::string& value);
    static bool unset(const std::string& name);
};

}  // namespace platform
