/*
 * Caches the log's Rigidbody at start, throwing if there is none, and sets its sleep threshold.
 */
#include "gameplay/Log.h"

#include "platform/physics/Rigidbody.h"

namespace loghaul {

void Log::onStart() {
    rigid = getComponent<platform::Rigidbody>();
    if (!rigid) throw platform::MissingObjectError("log '" + gameObject().name + "' has no Rigidbody");
    rigid->setSleepThreshold(0.1f);
}

}  // namespace loghaul
