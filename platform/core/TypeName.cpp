/*
 * Turns a type's mangled name into readable text, or returns the raw name when demangling fails.
 */
#include "platform/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace platform {
std::string typeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates with malloc, hence free as deleter.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                             std::free);
    return status == 0 && d ? std::string(d.get()) : std::string(type.name());
}
}  // namespace platform
