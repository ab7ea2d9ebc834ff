// Loads (career cargo, log loading, freeride logs) and the route's checkpoints.
#include "gameplay/GameMaster.h"

#include "data/DataContainer.h"
#include "gameplay/CargoCollider.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/LogsSpawnPoint.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"

namespace loghaul {

void GameMaster::SpawnLogs() {
    _spawnLogsTimer = freerideSpawnLogsTimeout;
    platform::PhysicsWorld& physics = engine().get<platform::PhysicsWorld>();
    for (auto& spRef : freerideCargoSpawnPoints) {
        platform::GameObject& sp = *spRef;
        platform::Transform& spT = sp.transform();
        auto* box = sp.getComponent<platform::BoxCollider>();
        auto* where = sp.getComponent<LogsSpawnPoint>();
        if (!box || !where)
            throw platform::MissingObjectError("log spawn point '" + sp.name +
                                               "' needs a BoxCollider and a LogsSpawnPoint");
        for (platform::Collider* c : physics.overlapBox(spT.position(), box->size() * 0.5f, spT.rotation()))
            if (c->gameObject().compareTag("Cargo")) scene().destroy(c->gameObject());

        platform::GameObject& log = scene().instantiate(logFreerideTemplate, spT.position(), spT.rotation());
        platform::Transform& logT = log.transform();
        logT.setParent(&spT, true);
        logT.setLocalPosition(where->spawnPos);
        logT.setLocalEulerAngles(where->spawnRot);
        platform::Transform* parent = spT.parent();
        logT.setParent(parent ? parent->parent() : nullptr, true);
    }
}

platform::Routine GameMaster::SpawnCargo() {
    co_await platform::wait::seconds(1);
    const platform::Prefab& load =
        ls->cargoType == LevelSettings::CargoType::BARRELS ? barrelsTemplate : logsTemplate;
    platform::Transform& bed = cargoSpawnPoint->transform();
    platform::GameObject& copy = scene().instantiate(load, bed.position(), bed.rotation());
    cargo = &copy;
    copy.transform().setParent(&bed, true);
    startRoutine(DisableTopCollider());
    cargoSpawnPoint->addComponent<CargoCollider>();
}

platform::Routine GameMaster::DisableTopCollider() {
    co_await platform::wait::seconds(1);
    topCollider->setActive(false);
}

void GameMaster::AddLog() {
    logsCount += 1;
    if (logsCount >= ls->logsCount) startRoutine(LogsWin());
}

void GameMaster::RemoveLog() {
    logsCount = logsCount - 1 < 0 ? 0 : logsCount - 1;
}

void GameMaster::NextCheckPoint(CheckPoint& oldCP) {
    oldCP.gameObject().setActive(false);
    const std::vector<int>& route = ls->checkPoints;
    for (size_t i = 0; i < route.size(); ++i) {
        if (route[i] != oldCP.ind) continue;
        if (i + 1 == route.size()) {
            target = finishTransform;
            continue;
        }
        for (auto& c : checkPoints) {
            if (c->ind != route[i + 1]) continue;
            target = &c->gameObject();
            c->gameObject().setActive(true);
        }
    }
}

}  // namespace loghaul
