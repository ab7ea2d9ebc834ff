#pragma once

#include <cstdint>

namespace loghaul {

// The kind of a service station.
enum class CarStats : std::int32_t { Fuel = 0, Breaking = 1 };

}  // namespace loghaul
