/*
 * Turns a disable into destruction of the whole object, not just this component.
 */
#include "gameplay/LogDestroy.h"

#include "platform/core/Scene.h"

namespace loghaul {

void LogDestroy::onDisable() {
    scene().destroy(gameObject());
}

}  // namespace loghaul
