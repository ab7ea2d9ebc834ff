#pragma once

#include <functional>

#include "data/CarStats.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class AudioSource;
}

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

    // The button actions, shared by every station: fill up, take the price (no balance test) and
    // play the service's sound.
    static const std::function<void()>& refuelAction();
    static const std::function<void()>& repairAction();
    // The sounds the shared actions play, configured once for all stations; unset is silent.
    static platform::Ref<platform::AudioSource> refuelSound;
    static platform::Ref<platform::AudioSource> repairSound;

    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
};

}  // namespace loghaul
