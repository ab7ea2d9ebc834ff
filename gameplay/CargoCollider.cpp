/*
 * Turns a "Cargo" object leaving the trigger into one CargoLost call, in career mode with loadLogs
 * off only, and then removes itself from the bed.
 */
#include "gameplay/CargoCollider.h"

#include "data/DataContainer.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"

namespace loghaul {

void CargoCollider::onTriggerExit(platform::Collider& other) {
    if (reported || !other.gameObject().compareTag("Cargo") || GameMaster::current().loadLogs ||
        DataContainer::current().gameMode != GameModes::CAREER)
        return;
    reported = true;
    GameMaster::current().CargoLost();
    scene().destroy(*this);
}

}  // namespace loghaul
