/*
 * Helpers that turn a vector name from a fixed list into a path under LOGHAUL_VECTORS_DIR and read
 * that file whole, as bytes or as text.
 */
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace loghaul::test {

// A file that cannot be opened gives an empty result, just as an empty file does.
inline std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline std::string readText(const std::string& path) {
    // Binary mode keeps line endings exactly as stored.
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline std::string vectorPath(const std::string& name) {
    return std::string(LOGHAUL_VECTORS_DIR) + "/" + name;
}

inline const std::vector<std::string>& vectorNames() {
    static const std::vector<std::string> names{"gamedata-0", "gamedata-1", "profile-0", "profile-1"};
    return names;
}

}  // namespace loghaul::test
