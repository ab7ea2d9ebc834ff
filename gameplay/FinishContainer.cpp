/*
 * Bobs the marker each frame in career and decides what an object entering the zone causes.
 * onStart records the marker's resting position, which the bobbing measures from and StartGame
 * restores before it removes the component. Entries count only during Play, so a car still in the
 * zone after the win changes nothing.
 */
#include "gameplay/FinishContainer.h"

#include <glm/glm.hpp>

#include "data/DataContainer.h"
#include "data/Wallet.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace loghaul {

void FinishContainer::onStart() {
    platform::GameObject* marker = gameObject().findChild("ArrowGO");
    if (!marker)
        throw platform::MissingObjectError("finish zone '" + gameObject().name + "' has no child 'ArrowGO'");
    arrow = marker;
    arrow->setActive(true);
    defPos = arrow->transform().position();
}

void FinishContainer::onFrame() {
    if (!arrow) return;
    if (DataContainer::current().gameMode == GameModes::FREERIDE) {
        arrow->setActive(false);
        return;
    }
    platform::Transform& t = arrow->transform();
    const glm::vec3 current = t.position();
    const float r = defPos.y - current.y;
    const glm::vec3 goal{defPos.x, defPos.y + movementDistance * multiplier, defPos.z};
    // At a frame time of 0.02 s the marker covers 6% of the remaining way. The clamp keeps a long
    // frame from overshooting the goal.
    const float k = glm::clamp(3.0f * engine().time().deltaTime, 0.0f, 1.0f);
    t.setPosition(glm::mix(current, goal, k));

    // The easing only creeps towards its goal, so the turn comes at 90% of the way: with 0.3, once
    // the marker is over 0.27 above defPos. Going down, it turns as soon as it is below defPos.
    const float h = 0.9f * movementDistance;
    const float u = -r;
    if (r < 0 && h * multiplier < u) multiplier = -1;
    if (r > 0 && h * multiplier < u) multiplier = 1;
}

void FinishContainer::onTriggerEnter(platform::Collider& other) {
    GameMaster& gm = GameMaster::current();
    DataContainer& dc = DataContainer::current();
    if (gm.gameState != GameState::Play) return;
    if (other.gameObject().compareTag("Player") && dc.gameMode == GameModes::CAREER) {
        if (arrow) arrow->setActive(false);
        gm.ChangeGameState(GameState::Win);
    } else if (other.gameObject().compareTag("Cargo") && dc.gameMode == GameModes::FREERIDE) {
        scene().destroy(other.gameObject());
        // Deliveries pay only outside freeride, which this branch never is: loads go unpaid.
        if (!gm.isFreeRide) {
            Wallet(dc).earn(100);
        }
    }
}

}  // namespace loghaul
