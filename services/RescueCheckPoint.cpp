/*
 * Passes the player's car entering the trigger on to the RescueMaster, which records it; without a
 * RescueMaster it logs an error and records nothing.
 */
#include "services/RescueCheckPoint.h"

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "services/RescueMaster.h"

namespace loghaul {

void RescueCheckPoint::onTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    if (!RescueMaster::instance) {
        platform::Log::error("RescueCheckPoint: no RescueMaster to record the car");
        return;
    }
    RescueMaster::current().AddPlayerPosintion();
}

}  // namespace loghaul
