/*
 * Sets the GameMaster's mud flag while a collider tagged Player is inside the trigger, and on
 * entry starts the dirt spray of that object's Deformer, if it has one.
 */
#include "services/DirtTrigger.h"

#include "gameplay/GameMaster.h"
#include "platform/core/Log.h"
#include "platform/graphics/ParticleEmitter.h"
#include "platform/physics/Collider.h"
#include "services/Deformer.h"

namespace loghaul {

namespace {

GameMaster* loggedGameMaster() {
    if (!GameMaster::instance) platform::Log::error("DirtTrigger: no GameMaster to set the mud flag on");
    return GameMaster::instance;
}

}  // namespace

void DirtTrigger::onTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    if (GameMaster* gm = loggedGameMaster()) gm->inDirt = true;
    if (auto* deformer = other.gameObject().getComponent<Deformer>(); deformer && deformer->dirt)
        deformer->dirt->play();
}

// Sets the flag again on each stay call, so it comes back after something else cleared it, such as
// leaving a second mud area that overlaps this one.
void DirtTrigger::onTriggerStay(platform::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    if (GameMaster* gm = loggedGameMaster()) gm->inDirt = true;
}

void DirtTrigger::onTriggerExit(platform::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    if (GameMaster* gm = loggedGameMaster()) gm->inDirt = false;
}

}  // namespace loghaul
