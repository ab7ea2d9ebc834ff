#pragma once

#include <functional>

#include "data/CarStats.h"
#include "platform/core/Component.h"

namespace loghaul {

// A refuel or repair station: the car driving in below 80 % of its tank (or condition) gets a HUD
// button that fills it up for a flat price; driving out withdraws the offer.
class RefillStat : public platform::Component {
  public:
    static constexpr int refillValue = 100;  // price of a refuel
    static constexpr int repairValue = 100;  // price of a repair
    static constexpr const char* playerTag = "Player";
    // Below this share of the maximum a station makes its offer.
    static constexpr float kOfferThreshold = 0.8f;

    CarStats carStat = CarStats::Fuel;

    // The button actions, shared by every station: fill up, then take the price (no balance test).
    static const std::function<void()>& refuelAction();
    static const std::function<void()>& repairAction();

    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
};

}  // namespace loghaul
