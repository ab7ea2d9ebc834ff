/*
 * Records where the car, trailer and loaded logs stand at a rescue point and moves them back there
 * on a paid call. AddPlayerPosintion fills respInfo, and RespawnPlayer reads it once canSpawn is
 * set, finishing with RespawnLog. ShowPopup stops time, and both popup buttons start it again, the
 * call button after charging the price and running the tow. Recording and towing both find the car
 * through carTransform, so the pose is read from and written to the same kind of transform.
 */
#include "services/RescueMaster.h"

#include <string>

#include <glm/common.hpp>

#include "data/DataContainer.h"
#include "data/Wallet.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul {

using platform::Log;

RescueMaster* RescueMaster::instance = nullptr;

void RescueMaster::onAwake() {
    instance = this;
}

void RescueMaster::onDestroy() {
    // Clears the pointer only if it is this object's own, so destroying another RescueMaster
    // leaves the registered one in place.
    if (instance == this) instance = nullptr;
}

void RescueMaster::singleton() {
    if (!instance)
        instance = this;
    else if (instance != this)
        scene().destroy(gameObject());
}

void RescueMaster::setTimeScale(float scale) {
    engine().time().timeScale = scale;
}

// The transform the vehicle controller sits on: the car as the physics moves it.
platform::Transform* RescueMaster::carTransform() const {
    GameMaster* gm = GameMaster::instance;
    if (!gm || !gm->playerCarGO) return nullptr;
    platform::GameObject& car = *gm->playerCarGO;
    if (auto* vc = car.getComponentInChildren<platform::VehicleController>(true)) return &vc->transform();
    return &car.transform();
}

void RescueMaster::AddPlayerPosintion() {
    platform::Transform* car = carTransform();
    if (!car) {
        Log::error("RescueMaster: no player car to record at the rescue point");
        return;
    }
    // carTransform returns a transform only when GameMaster exists, so a non-null car is enough to
    // dereference the instance here.
    GameMaster& gm = *GameMaster::instance;
    const glm::vec3 p = car->position();
    const glm::quat q = car->rotation();

    if (gm.trailer) {
        // Stored in the trailer's local space; RespawnPlayer writes it back with the local
        // setters, and the two must stay in the same space.
        respInfo.trailerPos = gm.trailer->transform().localPosition();
        respInfo.trailerRot = gm.trailer->transform().localRotation();
    }
    // The car's pose and canSpawn are set before the load-bed checks, so a missing bed collider or
    // physics world costs the log records but not the tow.
    respInfo.playerPos = p;
    respInfo.playerRot = q;
    respInfo.canSpawn = true;

    platform::BoxCollider* bed =
        gm.cargoSpawnPoint ? gm.cargoSpawnPoint->getComponent<platform::BoxCollider>() : nullptr;
    if (!bed) {
        Log::error("RescueMaster: cargoSpawnPoint has no box collider; no logs recorded");
        return;
    }
    auto* physics = engine().find<platform::PhysicsWorld>();
    if (!physics) {
        Log::error("RescueMaster: no physics world for the load-bed query");
        return;
    }
    // The bed's own box where the bed stands: an offset from the car in world axes fits one heading
    // of one truck and elsewhere misses the bed and catches what lies beside the truck.
    const platform::Transform& bedAt = bed->transform();
    const glm::vec3 centre = bedAt.transformPoint(bed->center());
    // Half the box size, scaled to world units; abs keeps the extents positive under a mirrored
    // scale. A size of 4 with a scale of -1.5 gives 4 * 0.5 * 1.5 = 3.
    const glm::vec3 halfExtents = bed->size() * 0.5f * glm::abs(bedAt.lossyScale());
    // With a distance of 0 the box is not swept along the car's forward direction but tested where
    // the bed stands, turned with the bed.
    const auto hits = physics->boxCastAll(centre, halfExtents, car->forward(), bedAt.rotation(), 0.0f);
    for (const platform::RaycastHit& hit : hits) {
        if (!hit.collider || !hit.collider->gameObject().compareTag("Cargo")) continue;
        // The record holds the collider's own object and its world pose, the same object and space
        // RespawnLog later writes to.
        const platform::Transform& t = hit.collider->transform();
        AddLog(t.position(), t.rotation(), hit.collider->gameObject());
    }
}

void RescueMaster::AddLog(const glm::vec3& pos, const glm::quat& rot, platform::GameObject& go) {
    respInfo.logsInfo.emplace_back(platform::Ref<platform::GameObject>(go), pos, rot);
}

void RescueMaster::RespawnPlayer() {
    if (!respInfo.canSpawn) return;
    setTimeScale(0);
    GameMaster* gm = GameMaster::instance;
    platform::Transform* car = carTransform();
    if (!car) {
        Log::error("RescueMaster: no player car to tow back");
        setTimeScale(1);
        return;
    }
    // Finds the controller when carTransform returned its transform; on the fallback to the car's
    // root there is none to reset.
    if (auto* vc = car->gameObject().getComponent<platform::VehicleController>()) {
        vc->changingGear = false;
        vc->currentGear = 0;
        vc->steerInput = 0;
    }
    if (gm && gm->seam) gm->seam->towedBack();
    car->setPositionAndRotation(respInfo.playerPos, respInfo.playerRot);
    if (gm->trailer) {
        gm->trailer->transform().setLocalPosition(respInfo.trailerPos);
        gm->trailer->transform().setLocalRotation(respInfo.trailerRot);
    }
    RespawnLog();
    setTimeScale(1);
}

void RescueMaster::RespawnLog() {
    // Records are appended, so one log may appear several times; going in recording order leaves
    // it at its latest recorded pose.
    for (const RespawnInfo::LogsInfo& info : respInfo.logsInfo) {
        platform::GameObject* log = info.logGO.get();
        if (!log || log->destroyPending() || !log->activeInHierarchy()) continue;
        log->transform().setPositionAndRotation(info.logPos, info.logRot);
    }
}

void RescueMaster::ShowPopup() {
    if (rescuePriceText) rescuePriceText->text = std::to_string(rescuePrice);
    if (rescuePopup) rescuePopup->setActive(true);
    setTimeScale(0);
}

void RescueMaster::CallBtnClick() {
    if (rescuePopup) rescuePopup->setActive(false);
    if (DataContainer::instance)
        Wallet(*DataContainer::instance).spend(rescuePrice);
    else
        Log::error("RescueMaster: no DataContainer to take the rescue price from");
    RespawnPlayer();
    // RespawnPlayer returns before touching the time scale when nothing is recorded, so the pause
    // from ShowPopup has to be lifted here as well.
    setTimeScale(1);
}

void RescueMaster::CancelBtnClick() {
    if (rescuePopup) rescuePopup->setActive(false);
    setTimeScale(1);
}

}  // namespace loghaul
