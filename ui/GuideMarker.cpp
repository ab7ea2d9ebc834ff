/*
 * Chooses a target every frame of play and turns the object towards it. pick works from the car's
 * position and splits by game mode: freeride looks through the station lists, while a log-loading
 * level looks for loose logs and then falls back to the finish. With no target the renderer is
 * switched off and the rotation stays as it was.
 */
#include "ui/GuideMarker.h"

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "data/DataContainer.h"
#include "data/PlayerData.h"
#include "gameplay/GameMaster.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/math/Angles.h"
#include "platform/physics/BoxCollider.h"

namespace loghaul {

namespace {

// Takes and updates `best`, so a second call with the same variable finds only something strictly
// nearer than the first result. Empty references are skipped, and null means nothing beat `best`.
platform::GameObject* nearest(const std::vector<platform::Ref<platform::GameObject>>& list,
                              const glm::vec3& from, float& best) {
    platform::GameObject* found = nullptr;
    for (const auto& o : list) {
        if (!o) continue;
        const float d = glm::distance(o->transform().position(), from);
        if (d < best) {
            best = d;
            found = o.get();
        }
    }
    return found;
}

}  // namespace

void GuideMarker::onStart() {
    mr_ = gameObject().getComponentInChildren<platform::MeshRenderer>(true);
}

bool GuideMarker::onBed(const platform::GameObject& log) const {
    if (!loadBed) return false;
    auto* box = loadBed->getComponent<platform::BoxCollider>();
    if (!box) return false;
    // Measured in the bed's own space, so the test holds however the truck is turned or tilted.
    const glm::vec3 p =
        loadBed->transform().inverseTransformPoint(log.transform().position()) - box->center();
    // Half a unit of slack on each side: a box 2 wide accepts a log centre up to 1.5 from the
    // middle.
    const glm::vec3 half = box->size() * 0.5f + glm::vec3(0.5f);
    return std::abs(p.x) <= half.x && std::abs(p.y) <= half.y && std::abs(p.z) <= half.z;
}

platform::GameObject* GuideMarker::nearestLog(const glm::vec3& from) const {
    platform::GameObject* found = nullptr;
    float best = std::numeric_limits<float>::max();
    for (platform::GameObject* log : scene().findAllWithTag("Cargo")) {
        if (onBed(*log)) continue;
        const float d = glm::distance(log->transform().position(), from);
        if (d < best) {
            best = d;
            found = log;
        }
    }
    return found;
}

platform::GameObject* GuideMarker::pick() const {
    GameMaster& gm = GameMaster::current();
    if (!gm.playerCarGO) return nullptr;
    const glm::vec3 from = gm.playerCarGO->transform().position();
    if (DataContainer::current().gameMode == GameModes::FREERIDE) {
        const bool dry = PlayerData::Fuel() < lowShare * PlayerData::MaxFuel;
        const bool worn = PlayerData::Durability() < lowShare * PlayerData::MaxDurability;
        float best = std::numeric_limits<float>::max();
        platform::GameObject* found = nullptr;
        // If both are low, the nearer station wins. With fuel at 80 and repair at 50 the repair
        // station is shown; with repair at 90 the second call returns null and the fuel station
        // stays.
        if (dry) found = nearest(refuelStations, from, best);
        if (worn)
            if (platform::GameObject* r = nearest(repairStations, from, best)) found = r;
        return found;
    }
    if (!gm.loadLogs || !gm.ls) return nullptr;
    // If logs are still owed but none lies off the bed, the finish is shown instead.
    if (gm.loggedCount() < gm.ls->logsCount)
        if (platform::GameObject* log = nearestLog(from)) return log;
    return gm.finishPoint();
}

void GuideMarker::onFrame() {
    GameMaster* gm = GameMaster::instance;
    // Outside play nothing is updated, so the last target and visibility remain.
    if (!gm || gm->gameState != GameState::Play) return;
    target_ = pick();
    if (mr_ && mr_->enabled() != bool(target_)) mr_->setEnabled(bool(target_));
    if (!target_) return;
    glm::vec3 to = target_->transform().position() - transform().position();
    to.y = 0;
    // With the height removed, a target directly above or below leaves almost no direction, and
    // normalizing a zero vector would give no usable rotation.
    if (glm::length(to) > 1e-3f) transform().setRotation(platform::angles::lookRotation(glm::normalize(to)));
}

}  // namespace loghaul
