#pragma once

#include <string>
#include <typeinfo>

namespace platform {
// Readable C++ type name for log lines.
std::string typeName(const std::type_info& type);
}  // namespace platform
