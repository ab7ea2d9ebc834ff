#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace loghaul::nrbf {

std::string encodeBase64(std::span<const std::uint8_t> bytes);
// Standard alphabet with padding; nullopt on any other character or a bad length.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);

}  // namespace loghaul::nrbf
