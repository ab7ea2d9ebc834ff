/*
 * Hands itself to the game controller's NextCheckPoint when a "Player" object enters; other tags
 * are ignored.
 */
#include "gameplay/CheckPoint.h"

#include "gameplay/GameMaster.h"
#include "platform/physics/Collider.h"

namespace loghaul {

void CheckPoint::onTriggerEnter(platform::Collider& other) {
    if (other.gameObject().compareTag("Player")) GameMaster::current().NextCheckPoint(*this);
}

}  // namespace loghaul
