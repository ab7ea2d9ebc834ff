#include "gameplay/LogTrigger.h"

#include "gameplay/GameMaster.h"
#include "platform/physics/Collider.h"

namespace loghaul {

void LogTrigger::onTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().compareTag("Cargo")) return;
    other.transform().setParent(&transform(), true);
}

void LogTrigger::onTriggerExit(platform::Collider& other) {
    if (!other.gameObject().compareTag("Cargo")) return;
    // Back into the world beside the car, so the log stays where it fell.
    other.transform().setParent(GameMaster::current().playerCarGO->transform().parent(), true);
}

}  // namespace loghaul
