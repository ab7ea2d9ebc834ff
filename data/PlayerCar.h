/*
 * Holds one vehicle's upgrade levels, tank, wear, price and ownership as plain public values. The
 * short constructor makes a new roster entry, the long one rebuilds a recorded entry, and sameAs
 * compares two entries field by field. Both maxima are const, so one car cannot be assigned over
 * another and a different maximum needs a new object.
 */
#pragma once

#include <cstdint>

#include "data/CarType.h"

namespace loghaul {

// One roster vehicle with its tank and wear.
class PlayerCar {
  public:
    // The upgrade levels start at 1, both maxima at 100 and current at false, from the member
    // initialisers below.
    PlayerCar(CarType type, std::int32_t price, bool bought, float tankVolume, float durability)
        : type(type), tankVolume(tankVolume), durability(durability), price(price), bought(bought) {}
    // Every field as a profile file records it.
    PlayerCar(CarType type, std::int32_t engineUpgrade, std::int32_t brakeUpgrade, std::int32_t steerUpgrade,
              float tankVolume, float maxTankVolume, float durability, float maxDurability,
              std::int32_t price, bool bought, bool current)
        : type(type),
          engineUpgrade(engineUpgrade),
          brakeUpgrade(brakeUpgrade),
          steerUpgrade(steerUpgrade),
          tankVolume(tankVolume),
          MAXTANKVOLUME(maxTankVolume),
          durability(durability),
          MAXDURABILITY(maxDurability),
          price(price),
          bought(bought),
          current(current) {}

    CarType type;
    std::int32_t engineUpgrade = 1;
    std::int32_t brakeUpgrade = 1;
    std::int32_t steerUpgrade = 1;
    float tankVolume;
    const float MAXTANKVOLUME = 100;
    float durability;
    const float MAXDURABILITY = 100;
    std::int32_t price;
    bool bought;
    bool current = false;

    // Floats are compared exactly, so a car with a NaN in its tank is not even the same as itself.
    bool sameAs(const PlayerCar& o) const {
        return type == o.type && engineUpgrade == o.engineUpgrade && brakeUpgrade == o.brakeUpgrade &&
               steerUpgrade == o.steerUpgrade && tankVolume == o.tankVolume &&
               MAXTANKVOLUME == o.MAXTANKVOLUME && durability == o.durability &&
               MAXDURABILITY == o.MAXDURABILITY && price == o.price && bought == o.bought &&
               current == o.current;
    }
};

}  // namespace loghaul
