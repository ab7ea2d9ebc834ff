#pragma once

// Seedable pseudo-random numbers in the way game code asks for them: a value in [0, 1] and
// ranges of ints and floats. The same seed gives the same sequence on every machine and build
// (own generator, xoshiro256**, no standard-library distributions). Not for secrets.

#include <cstdint>

namespace platform {

class Random {
  public:
    explicit Random(std::uint64_t seed = 0);

    void setSeed(std::uint64_t seed);

    // Uniform in [0, 1], both ends included.
    float value();
    // Uniform in [minInclusive, maxExclusive); min when the two are equal. With min above max
    // the range is (max, min]: min is still the bound that can come out.
    int range(int minInclusive, int maxExclusive);
    // Uniform in [min, max], both ends included; either order.
    float range(float minInclusive, float maxInclusive);
    // The whole generator, to put it back where it was (a replay's start).
    void state(std::uint64_t out[4]) const;
    void setState(const std::uint64_t in[4]);

    // The next raw 64 bits.
    std::uint64_t next();

    // The application's stream, seeded from the system at start; setSeed() makes a run repeatable.
    static Random& shared();

  private:
    std::uint64_t state_[4];
};

}  // namespace platform
