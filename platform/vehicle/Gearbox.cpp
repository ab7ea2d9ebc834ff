/*
 * Runs gear changes as a timed state: shiftTo() switches the gear at once and starts the timer,
 * and step() counts it down, choosing no new gear until it runs out. The caller keeps the current
 * gear and the changing flag and must pass the same ones each time; the timer is kept here.
 */
#include "platform/vehicle/Gearbox.h"

#include <algorithm>

namespace platform {

float Gearbox::ratio(int gear, bool reverse) const {
    if (reverse) return reverseRatio;
    if (ratios.empty()) return 1.0f;
    return ratios[std::clamp(gear, 0, gearCount() - 1)];
}

void Gearbox::shiftTo(int& currentGear, bool& changingGear, int gear) {
    gear = std::clamp(gear, 0, std::max(0, gearCount() - 1));
    // A request beyond the first or last gear clamps to the current one and ends here, costing no
    // shift time.
    if (gear == currentGear) return;
    currentGear = gear;
    changingGear = true;
    timer_ = shiftTime;
}

bool Gearbox::step(int& currentGear, bool& changingGear, const Input& in) {
    if (changingGear) {
        timer_ -= in.dt;
        if (timer_ > 0) return false;
        changingGear = false;
    }
    timer_ = 0;
    if (gearCount() == 0) return false;
    currentGear = std::clamp(currentGear, 0, gearCount() - 1);
    const int before = currentGear;
    if (in.reverse) {
        // Reverse has one ratio; the forward gear waits in first for the way back.
        if (in.automatic) currentGear = 0;
        return false;
    }
    if (in.automatic) {
        if (in.engineRPM > upshiftRPM && currentGear + 1 < gearCount())
            shiftTo(currentGear, changingGear, currentGear + 1);
        else if (in.engineRPM < downshiftRPM && currentGear > 0) {
            // Straight down to the gear that brings the rpm back into range (first when stopped).
            int target = currentGear - 1;
            // Wheel speed stays fixed while gears are compared. If downshiftRPM is 900, 500 rpm at
            // ratio 1 gives 750 at ratio 1.5, still too low, then 1000 at ratio 2, which is taken.
            const float wheelRPM = in.engineRPM / ratio(currentGear, false);
            while (target > 0 && wheelRPM * ratio(target, false) < downshiftRPM) --target;
            shiftTo(currentGear, changingGear, target);
        }
    } else if (in.request != 0) {
        shiftTo(currentGear, changingGear, currentGear + (in.request > 0 ? 1 : -1));
    }
    return currentGear != before;
}

}  // namespace platform
