/*
 * Numbers the vehicle kinds from 0 to 8 in a fixed 32-bit type.
 */
#pragma once

#include <cstdint>

namespace loghaul {

enum class CarType : std::int32_t {
    TimberHarvester = 0,
    LoggingTruck = 1,
    TowTruck = 2,
    Kirovets = 3,
    UAZ = 4,
    KRAZ = 5,
    FuelTruck = 6,
    LoggingTractor = 7,
    MAZLoggingTrack = 8,
};

}  // namespace loghaul
