/*
 * Gives the two game modes fixed values in a 32-bit integer.
 */
#pragma once

#include <cstdint>

namespace loghaul {

enum class GameModes : std::int32_t { CAREER = 0, FREERIDE = 1 };

}  // namespace loghaul
