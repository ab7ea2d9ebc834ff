/*
 * Finds malformed UTF-8 in a string and converts between single sequences and code points.
 * firstInvalidUtf8() skips ASCII in blocks, takes the length of any other sequence from
 * utf8SequenceLength() and then checks its bytes. decodeUtf8() and appendUtf8() check nothing: one
 * relies on a well-formed sequence, the other on a code point in range.
 */
#include "data/nrbf/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace loghaul::nrbf {

int utf8SequenceLength(std::uint8_t lead) {
    if (lead < 0x80) return 1;
    // 0xc0 and 0xc1 are left out because they could only start overlong forms: c0 80 would spell
    // U+0000 in two bytes.
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

std::size_t firstInvalidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII are the common case.
#if defined(__SSE2__)
        while (i + 16 <= n) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            // One byte with its top bit set ends the block loop; the loops below find where it is.
            if (_mm_movemask_epi8(w) != 0) break;
            i += 16;
        }
#endif
        while (i + 8 <= n) {
            std::uint64_t w;
            __builtin_memcpy(&w, p + i, 8);
            if (w & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        const std::uint8_t b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        const int len = utf8SequenceLength(b);
        // A sequence cut off by the end of the string counts as malformed, and returning here
        // keeps p[i + k] inside it.
        if (len == 0 || i + static_cast<std::size_t>(len) > n) return i;
        for (int k = 1; k < len; ++k)
            if ((p[i + k] & 0xc0) != 0x80) return i;
        const std::uint8_t c = p[i + 1];
        if (b == 0xe0 && c < 0xa0) return i;   // overlong
        if (b == 0xed && c >= 0xa0) return i;  // surrogate
        if (b == 0xf0 && c < 0x90) return i;   // overlong
        if (b == 0xf4 && c >= 0x90) return i;  // beyond U+10FFFF
        i += static_cast<std::size_t>(len);
    }
    return std::string_view::npos;
}

std::uint32_t decodeUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    switch (s.size()) {
        case 1:
            return p[0];
        case 2:
            // c3 a9 gives 3 << 6 | 0x29, which is 0xe9.
            return (p[0] & 0x1fu) << 6 | (p[1] & 0x3fu);
        case 3:
            return (p[0] & 0x0fu) << 12 | (p[1] & 0x3fu) << 6 | (p[2] & 0x3fu);
        // Any other size is read as four bytes, so an empty view must not come here.
        default:
            return (p[0] & 0x07u) << 18 | (p[1] & 0x3fu) << 12 | (p[2] & 0x3fu) << 6 | (p[3] & 0x3fu);
    }
}

void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        // U+20AC becomes e2 82 ac.
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

}  // namespace loghaul::nrbf
