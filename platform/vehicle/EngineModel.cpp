/*
 * Models torque as straight lines between set speeds: flat up to idle, rising to the peak, easing
 * off to maxRPM, then fading to zero.
 */
#include "platform/vehicle/EngineModel.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
float lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}
}  // namespace

float EngineModel::torqueShare(float rpm) const {
    if (rpm <= idleRPM) return idleTorqueShare;
    if (rpm <= peakTorqueRPM) return lerp(idleTorqueShare, 1.0f, (rpm - idleRPM) / (peakTorqueRPM - idleRPM));
    if (rpm <= maxRPM) return lerp(1.0f, maxRPMTorqueShare, (rpm - peakTorqueRPM) / (maxRPM - peakTorqueRPM));
    if (cutoffRPM <= 0) return 0;
    // With the default values, 2200 rpm is halfway through the cutoff and gives 0.375.
    return lerp(maxRPMTorqueShare, 0.0f, (rpm - maxRPM) / cutoffRPM);
}

float EngineModel::rpmFor(float wheelRPM, float ratio) const {
    // Dropping the sign lets a negative ratio or a backward-turning wheel give a positive engine
    // speed.
    return std::max(idleRPM, std::fabs(wheelRPM * ratio));
}

}  // namespace platform
