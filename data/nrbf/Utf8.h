#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace loghaul::nrbf {

// Length of the UTF-8 sequence that starts with `lead`, or 0 when it cannot start one.
int utf8SequenceLength(std::uint8_t lead);
// Byte index of the first malformed sequence (overlong forms and surrogates included), or npos.
std::size_t firstInvalidUtf8(std::string_view s);
// The code point of one well-formed sequence.
std::uint32_t decodeUtf8(std::string_view s);
void appendUtf8(std::string& out, std::uint32_t codePoint);

}  // namespace loghaul::nrbf
