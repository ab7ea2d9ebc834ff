/*
 * Expands a seed into four words of state and draws everything from next(). A float takes one
 * draw; an int takes one or more, or none when its bounds are equal, so a repeatable run needs the
 * same calls in the same order. Nothing here locks, so threads that use shared() must take turns
 * by their own means.
 */
#include "platform/util/Random.h"

#include <random>

namespace platform {
namespace {

// Advances x through the reference, so repeated calls in setSeed() give a different word each
// time.
std::uint64_t splitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) {
    // k must be from 1 to 63: with 0 the right shift would be by 64 bits, which is undefined.
    return (x << k) | (x >> (64 - k));
}

}  // namespace

Random::Random(std::uint64_t seed) {
    setSeed(seed);
}

void Random::setSeed(std::uint64_t seed) {
    // SplitMix spreads any seed (0 included) over the whole state, which must not be all zero.
    for (auto& s : state_) s = splitMix(seed);
}

std::uint64_t Random::next() {
    // The result comes from the state as it was before this step changes it.
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

float Random::value() {
    // 2^24 evenly spaced steps from 0 to 1 inclusive: each is exact in a float.
    return static_cast<float>(next() >> 40) * (1.0f / 16777215.0f);
}

int Random::range(int minInclusive, int maxExclusive) {
    if (minInclusive == maxExclusive) return minInclusive;
    const bool up = minInclusive < maxExclusive;
    // Reversed bounds count up from just above the lower one: range(5, 2) gives low 3 and span 3,
    // so 3, 4 or 5. The 64-bit sums hold even the full int range.
    const std::int64_t low = up ? minInclusive : std::int64_t(maxExclusive) + 1;
    const std::uint64_t span = static_cast<std::uint64_t>(up ? std::int64_t(maxExclusive) - minInclusive
                                                             : std::int64_t(minInclusive) - maxExclusive);
    // Rejection keeps every outcome equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // limit is a multiple of span, so each remainder has equally many values of r below it. With
    // span 3 only the value UINT64_MAX is drawn again.
    std::uint64_t r;
    do r = next();
    while (r >= limit);
    return static_cast<int>(low + static_cast<std::int64_t>(r % span));
}

float Random::range(float minInclusive, float maxInclusive) {
    // Working in double keeps the difference of two huge floats from overflowing.
    const double t = value();
    const double v = double(minInclusive) + (double(maxInclusive) - double(minInclusive)) * t;
    return static_cast<float>(v);
}

Random& Random::shared() {
    static Random r{(std::uint64_t(std::random_device{}()) << 32) ^ std::random_device{}()};
    return r;
}

void Random::state(std::uint64_t out[4]) const {
    for (int k = 0; k < 4; ++k) out[k] = state_[k];
}

void Random::setState(const std::uint64_t in[4]) {
    for (int k = 0; k < 4; ++k) state_[k] = in[k];
}

}  // namespace platform
