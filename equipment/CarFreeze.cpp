/*
 * Switches the game master's current car, and its trailer if there is one, between kinematic and
 * simulated; the caller's name only serves to label the errors.
 */
#include "equipment/CarFreeze.h"

#include <string>

#include "gameplay/GameMaster.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"

namespace loghaul {

void setCurrentCarFrozen(bool frozen, const char* caller) {
    GameMaster* gm = GameMaster::instance;
    if (!gm || !gm->playerCarGO) {
        platform::Log::error(std::string(caller) + ": no game controller with a current car");
        return;
    }
    for (platform::GameObject* o : {gm->playerCarGO.get(), gm->trailer.get()}) {
        // Having no trailer is normal and is passed over silently, whereas a vehicle without a
        // rigid body is logged and the other one is still switched.
        if (!o) continue;
        if (auto* rb = o->getComponent<platform::Rigidbody>())
            rb->setKinematic(frozen);
        else
            platform::Log::error(std::string(caller) + ": '" + o->name + "' has no rigid body to freeze");
    }
}

}  // namespace loghaul
