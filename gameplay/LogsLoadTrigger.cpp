/*
 * Reacts only to colliders tagged "Cargo": entry plays the sound in any level, while entry and
 * exit change the game master's log count only when loadLogs is set.
 */
#include "gameplay/LogsLoadTrigger.h"

#include "gameplay/GameMaster.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"

namespace loghaul {

void LogsLoadTrigger::onStart() {
    // Created here, so the object needs no audio source of its own beforehand.
    source = &gameObject().addComponent<platform::AudioSource>();
}

void LogsLoadTrigger::onTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().compareTag("Cargo")) return;
    source->playOneShot(fallSound);
    if (GameMaster::current().loadLogs) GameMaster::current().AddLog();
}

void LogsLoadTrigger::onTriggerExit(platform::Collider& other) {
    if (!other.gameObject().compareTag("Cargo")) return;
    if (GameMaster::current().loadLogs) GameMaster::current().RemoveLog();
}

}  // namespace loghaul
