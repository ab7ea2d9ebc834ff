#include "gameplay/TargetArrow.h"

#include <glm/gtc/quaternion.hpp>

#include "data/DataContainer.h"
#include "gameplay/GameMaster.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/math/Angles.h"

namespace loghaul {

void TargetArrow::onStart() {
    mr = gameObject().getComponentInChildren<platform::MeshRenderer>(true);
}

void TargetArrow::onFrame() {
    GameMaster& gm = GameMaster::current();
    if (gm.gameState != GameState::Play) return;
    DataContainer& dc = DataContainer::current();
    const bool hidden = dc.gameMode == GameModes::FREERIDE ||
                        dc.levelSettings.at(static_cast<size_t>(dc.currentLevel))->loadLogs;
    if (hidden) {
        if (mr && mr->enabled()) mr->setEnabled(false);
        return;
    }
    if (mr && !mr->enabled()) mr->setEnabled(true);
    if (target != gm.target) target = gm.target;
    if (!target) return;

    const glm::vec3 away = transform().position() - target->transform().position();
    const glm::quat q = platform::angles::lookRotation(away, {0, -1, 0});
    const glm::quat yawOnly(q.w, 0, q.y, 0);
    const float len = glm::length(yawOnly);
    if (len > 1e-4f) {
        transform().setRotation(yawOnly / len);
        return;
    }
    // Level with the arrow the reduced rotation vanishes; point along the ground at the target
    // instead, as it does everywhere else. Straight above or below, keep the last heading.
    const glm::vec3 flat{-away.x, 0, -away.z};
    if (glm::length(flat) > 1e-6f) transform().setRotation(platform::angles::lookRotation(flat));
}

}  // namespace loghaul
