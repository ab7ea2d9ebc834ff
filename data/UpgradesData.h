#pragma once

#include <cstdint>

namespace loghaul {

// The three garage upgrade levels; 0 is not upgraded.
class UpgradesData {
  public:
    std::int32_t engine = 0;
    std::int32_t brakes = 0;
    std::int32_t tires = 0;

    bool operator==(const UpgradesData&) const = default;
};

}  // namespace loghaul
