/*
 * Places a marker a fixed height above the player's car, leaving it where it was outside play.
 */
#include "ui/MinimapMaster.h"

#include "gameplay/GameMaster.h"

namespace loghaul {

void MinimapMaster::onFrame() {
    GameMaster* gm = GameMaster::instance;
    if (!gm || gm->gameState != GameState::Play || !gm->playerCarGO) return;
    carPoint->transform().setPosition(gm->playerCarGO->transform().position() + glm::vec3(0, height, 0));
}

}  // namespace loghaul
