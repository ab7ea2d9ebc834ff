/*
 * Damages a byte stream at random, so that a parser can be tried on input that is nearly valid.
 * The function edits its own copy and draws its choices from the caller's generator, so a run
 * repeats with the same seed, call order and standard library. Edits build on one another, and a
 * cut may leave nothing, which ends the loop early.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

namespace loghaul::test {

// One to four random edits of a stream: bits flipped, bytes set, ints planted, cuts, inserts,
// deletions and copied stretches.
inline std::vector<std::uint8_t> mutate(std::vector<std::uint8_t> b, std::mt19937& rng) {
    // Gives an index from 0 to n - 1. Zero is handled apart because n - 1 would wrap round to the
    // largest size_t.
    auto pick = [&](std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    static const std::int32_t interesting[] = {0,   1,   -1,    2,  0x7fffffff, INT32_MIN,
                                               255, 256, 65536, -2, 0x40000000};
    const int ops = 1 + static_cast<int>(pick(4));
    for (int k = 0; k < ops && !b.empty(); ++k) {
        switch (pick(7)) {
            case 0:
                b[pick(b.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
                break;
            case 1:
                b[pick(b.size())] = static_cast<std::uint8_t>(pick(256));
                break;
            case 2: {
                if (b.size() < 4) break;
                // A plant needs four bytes, so the last start is size - 4: a stream of 4 bytes has
                // the one choice 0.
                const std::size_t at = pick(b.size() - 3);
                const auto v = static_cast<std::uint32_t>(interesting[pick(std::size(interesting))]);
                // Low byte first: 256 is planted as 00 01 00 00.
                for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
                break;
            }
            case 3:
                b.resize(pick(b.size()));
                break;
            case 4: {
                // One more than the last index is allowed here, which appends.
                const std::size_t at = pick(b.size() + 1);
                const std::size_t n = 1 + pick(8);
                for (std::size_t i = 0; i < n; ++i)
                    b.insert(b.begin() + static_cast<long>(at), static_cast<std::uint8_t>(pick(256)));
                break;
            }
            case 5: {
                const std::size_t at = pick(b.size());
                const std::size_t n = std::min(b.size() - at, 1 + pick(32));
                b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
                break;
            }
            case 6: {
                // A copy of one stretch of records over another: ids, references and layouts collide.
                const std::size_t from = pick(b.size());
                const std::size_t n = std::min(b.size() - from, 1 + pick(64));
                // The stretch is copied out first, because a vector may not insert a range of its
                // own elements.
                const std::vector<std::uint8_t> chunk(b.begin() + static_cast<long>(from),
                                                      b.begin() + static_cast<long>(from + n));
                const std::size_t to = pick(b.size() + 1);
                b.insert(b.begin() + static_cast<long>(to), chunk.begin(), chunk.end());
                break;
            }
        }
    }
    return b;
}

}  // namespace loghaul::test
