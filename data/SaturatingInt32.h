#pragma once

// A 32-bit amount whose += and -= stop at the ends of the range instead of wrapping: a balance
// near the top (a hand-edited save, years of play) plus a payout stays the top, never a debt.
// It reads and assigns as a plain int32.

#include <cstdint>
#include <limits>

namespace loghaul {

class SaturatingInt32 {
  public:
    constexpr SaturatingInt32(std::int32_t v = 0) : value_(v) {}
    constexpr operator std::int32_t() const { return value_; }

    constexpr SaturatingInt32& operator+=(std::int64_t d) { return set(std::int64_t{value_} + d); }
    constexpr SaturatingInt32& operator-=(std::int64_t d) { return set(std::int64_t{value_} - d); }

  private:
    constexpr SaturatingInt32& set(std::int64_t v) {
        constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
        value_ = static_cast<std::int32_t>(v < lo ? lo : v > hi ? hi : v);
        return *this;
    }

    std::int32_t value_;
};

}  // namespace loghaul
