/*
 * Wraps the C environment calls with name checks and one mutex shared by get, set and unset, so
 * these three never overlap one another. Code that calls getenv or setenv directly does not take
 * that mutex.
 */
#include "platform/util/Environment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/core/Log.h"

namespace platform {
namespace {

// The static is built on first use, so the mutex is ready even for a call made during static
// initialisation.
std::mutex& lock() {
    static std::mutex m;
    return m;
}

bool validName(const std::string& name) {
    // An '=' would end the name early in a "name=value" entry, and a NUL would cut it short at
    // c_str().
    return !name.empty() && name.find('=') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

std::optional<std::string> Environment::get(const std::string& name) {
    if (!validName(name)) return std::nullopt;
    std::lock_guard guard(lock());
    const char* v = std::getenv(name.c_str());
    // The string is copied while the guard is still held, since a later setenv or unsetenv may
    // invalidate v.
    return v ? std::optional<std::string>(v) : std::nullopt;
}

bool Environment::set(const std::string& name, const std::string& value) {
    if (!validName(name) || value.find('\0') != std::string::npos) {
        Log::error("Cannot set the environment variable \"" + name + "\": invalid name or value");
        return false;
    }
    std::lock_guard guard(lock());
    if (::setenv(name.c_str(), value.c_str(), 1) != 0) {
        Log::error("Cannot set the environment variable " + name + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

bool Environment::unset(const std::string& name) {
    if (!validName(name)) {
        Log::error("Cannot unset the environment variable \"" + name + "\": invalid name");
        return false;
    }
    std::lock_guard guard(lock());
    // Removing a variable that is not set also counts as success.
    return ::unsetenv(name.c_str()) == 0;
}

}  // namespace platform
