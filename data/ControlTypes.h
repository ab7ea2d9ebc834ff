#pragma once

#include <cstdint>

namespace loghaul {

// The steering scheme: on-screen wheel, left/right buttons, or tilt.
enum class ControlTypes : std::int32_t { WHEEL = 0, ARROW = 1, GYRO = 2 };

}  // namespace loghaul
