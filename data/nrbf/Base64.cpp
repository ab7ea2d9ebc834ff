/*
 * Converts bytes to base64 text and back; the JSON conversion uses it for byte arrays. Both
 * directions pass each group of three bytes or four characters through one 24-bit value. They
 * share a single alphabet, from which the decode table is computed at compile time, so the two
 * cannot disagree.
 */
#include "data/nrbf/Base64.h"

#include <array>

namespace loghaul::nrbf {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a character code to its 6-bit value, or -1 outside the alphabet. '=' maps to -1 too, so
// padding must be handled before the lookup.
constexpr std::array<std::int8_t, 256> decodeTable() {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return t;
}
constexpr auto kDecode = decodeTable();

}  // namespace

std::string encodeBase64(std::span<const std::uint8_t> b) {
    std::string out;
    out.resize((b.size() + 2) / 3 * 4);
    std::size_t o = 0, i = 0;
    for (; i + 3 <= b.size(); i += 3) {
        const std::uint32_t v = b[i] << 16 | b[i + 1] << 8 | b[i + 2];
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    // One or two bytes remain; the absent ones count as zero bits. The single byte 0x4D splits
    // into 19 and 16, giving "TQ==".
    if (i < b.size()) {
        const bool two = i + 1 < b.size();
        const std::uint32_t v = b[i] << 16 | (two ? b[i + 1] << 8 : 0);
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = two ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view t) {
    if (t.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    if (!t.empty() && t.back() == '=') pad = (t.size() >= 2 && t[t.size() - 2] == '=') ? 2 : 1;
    std::vector<std::uint8_t> out;
    out.reserve(t.size() / 4 * 3);
    for (std::size_t i = 0; i < t.size(); i += 4) {
        const bool last = i + 4 == t.size();
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = t[i + k];
            // Padding counts only at the end of the last group. It shifts in zeros so that the
            // real bytes keep their positions in v.
            if (last && c == '=' && k >= 4 - pad) {
                v <<= 6;
                continue;
            }
            const int d = kDecode[static_cast<unsigned char>(c)];
            if (d < 0) return std::nullopt;
            v = v << 6 | static_cast<std::uint32_t>(d);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (!(last && pad == 2)) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (!(last && pad >= 1)) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

}  // namespace loghaul::nrbf
