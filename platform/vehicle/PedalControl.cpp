/*
 * Ramps the pedal's input linearly between 0 and 1 on unscaled time; at 5 per second, full travel
 * takes 0.2 s.
 */
#include "platform/vehicle/PedalControl.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace platform {

void PedalControl::onFrame() {
    const float dt = engine().time().unscaledDeltaTime;
    if (pressing)
        input = std::min(1.0f, input + sensitivity * dt);
    else
        input = std::max(0.0f, input - gravity * dt);
}

void PedalControl::onDisable() {
    pressing = false;
    input = 0;
}

}  // namespace platform
