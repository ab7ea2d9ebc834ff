// Loads (career cargo, log loading, freeride logs) and the route's checkpoints.
#include "gameplay/CargoRun.h"

#include "data/DataContainer.h"
#include "gameplay/CargoCollider.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/FinishContainer.h"
#include "gameplay/GameMaster.h"
#include "gameplay/LogsSpawnPoint.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"

namespace loghaul {

// Empties the bed by its children as well as by the stored reference, so anything else parented to
// cargoSpawnPoint goes too.
void CargoRun::clearCargo() {
    if (cargo) gm.scene().destroy(*cargo);
    for (platform::Transform* child : gm.cargoSpawnPoint->transform().children())
        gm.scene().destroy(child->gameObject());
}

void CargoRun::onPlayFrame(float dt) {
    _spawnLogsTimer -= dt;
    // The timer starts at 0, so the first freeride frame with a positive dt spawns logs at once,
    // unless SpawnLogs was called before. Outside freeride it only sinks further below zero.
    if (_spawnLogsTimer < 0 && DataContainer::current().gameMode == GameModes::FREERIDE) SpawnLogs();
}

void CargoRun::SpawnLogs() {
    // Reset ahead of the loop: if a point throws below, the next try comes a full timeout later
    // and not on the next frame.
    _spawnLogsTimer = gm.freerideSpawnLogsTimeout;
    platform::Scene& scene = gm.scene();
    platform::PhysicsWorld& physics = gm.engine().get<platform::PhysicsWorld>();
    for (auto& spRef : gm.freerideCargoSpawnPoints) {
        platform::GameObject& sp = *spRef;
        platform::Transform& spT = sp.transform();
        auto* box = sp.getComponent<platform::BoxCollider>();
        auto* where = sp.getComponent<LogsSpawnPoint>();
        if (!box || !where)
            throw platform::MissingObjectError("log spawn point '" + sp.name +
                                               "' needs a BoxCollider and a LogsSpawnPoint");
        // The query takes half extents, so a box 4 long reaches 2 to each side of the point.
        // Clearing the old log first keeps the new one from appearing inside it; logs already
        // hauled out of the box stay.
        for (platform::Collider* c : physics.overlapBox(spT.position(), box->size() * 0.5f, spT.rotation()))
            if (c->gameObject().compareTag("Cargo")) scene.destroy(c->gameObject());

        platform::GameObject& log = scene.instantiate(gm.logFreerideTemplate, spT.position(), spT.rotation());
        platform::Transform& logT = log.transform();
        // Parented to the spawn point first, because spawnPos and spawnRot are given in its local
        // frame.
        logT.setParent(&spT, true);
        logT.setLocalPosition(where->spawnPos);
        logT.setLocalEulerAngles(where->spawnRot);
        // Once posed, the log moves two levels up the hierarchy, so it no longer hangs on the
        // spawn point.
        platform::Transform* parent = spT.parent();
        logT.setParent(parent ? parent->parent() : nullptr, true);
    }
}

platform::Routine CargoRun::SpawnCargo() {
    co_await platform::wait::seconds(1);
    // The level is read after the wait, and any cargo type other than BARRELS gets logs.
    const platform::Prefab& load =
        gm.ls->cargoType == LevelSettings::CargoType::BARRELS ? gm.barrelsTemplate : gm.logsTemplate;
    platform::Transform& bed = gm.cargoSpawnPoint->transform();
    platform::GameObject& copy = gm.scene().instantiate(load, bed.position(), bed.rotation());
    cargo = &copy;
    copy.transform().setParent(&bed, true);
    // Runs as its own routine, so the loss trigger below is added now and not a second later. The
    // top collider goes off about two seconds after SpawnCargo began.
    gm.startRoutine(DisableTopCollider());
    gm.cargoSpawnPoint->addComponent<CargoCollider>();
}

platform::Routine CargoRun::DisableTopCollider() {
    co_await platform::wait::seconds(1);
    gm.topCollider->setActive(false);
}

void CargoRun::AddLog() {
    logsCount += 1;
    // Checked after the increment: with a goal of 3, the third log starts the win routine.
    if (logsCount >= gm.ls->logsCount) gm.startRoutine(gm.rules.LogsWin());
}

void CargoRun::RemoveLog() {
    logsCount = logsCount - 1 < 0 ? 0 : logsCount - 1;
}

void CargoRun::setupRoute() {
    // finishPointNum counts from 1, so 1 picks spawnPoints[0]. A 0 wraps to a huge index, which
    // at() answers with an exception.
    finishTransform = &*gm.spawnPoints.at(static_cast<size_t>(gm.ls->finishPointNum - 1));
    finishTransform->addComponent<FinishContainer>();
    for (auto& cpRef : gm.checkPoints) {
        CheckPoint& cp = *cpRef;
        cp.gameObject().setActive(false);
        // A route with fewer than two entries activates no checkpoint and leaves gm.target as it
        // was.
        if (gm.ls->checkPoints.size() > 1 && cp.ind == gm.ls->checkPoints[0]) {
            gm.target = &cp.gameObject();
            cp.gameObject().setActive(true);
        }
    }
}

// Moves the target one step along the route. With the route 4, 7, 2, passing 7 switches on 2, and
// passing 2 aims at the finish. A checkpoint that is not on the route is just switched off.
void CargoRun::NextCheckPoint(CheckPoint& oldCP) {
    oldCP.gameObject().setActive(false);
    const std::vector<int>& route = gm.ls->checkPoints;
    for (size_t i = 0; i < route.size(); ++i) {
        if (route[i] != oldCP.ind) continue;
        if (i + 1 == route.size()) {
            gm.target = finishTransform;
            continue;
        }
        for (auto& c : gm.checkPoints) {
            if (c->ind != route[i + 1]) continue;
            gm.target = &c->gameObject();
            c->gameObject().setActive(true);
        }
    }
}

}  // namespace loghaul
