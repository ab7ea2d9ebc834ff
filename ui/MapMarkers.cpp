/*
 * Collects the world positions worth marking on a map and keeps one pooled widget on each. The
 * source builds a fresh list from its own references, the game controller and the scene; the layer
 * stores that list, hands out widgets per kind and places them through a projection supplied from
 * outside. The list is rebuilt at an interval, the placement repeated every late frame. A refresh
 * has to size the pools before the layout may index them.
 */
#include "ui/MapMarkers.h"

#include "gameplay/CheckPoint.h"
#include "gameplay/GameMaster.h"
#include "gameplay/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/RectTransform.h"

namespace loghaul {

const char* markerKindName(MarkerKind kind) {
    switch (kind) {
        case MarkerKind::CheckPoint:
            return "CheckPoint";
        case MarkerKind::Finish:
            return "Finish";
        case MarkerKind::Refuel:
            return "Refuel";
        case MarkerKind::Repair:
            return "Repair";
        case MarkerKind::Rescue:
            return "Rescue";
        case MarkerKind::Log:
            return "Log";
    }
    return "Marker";
}

std::vector<MapMarker> MapMarkerSource::current() const {
    std::vector<MapMarker> out;
    auto add = [&out](MarkerKind kind, const std::vector<platform::Ref<platform::GameObject>>& list) {
        for (const auto& o : list)
            if (o && o->activeInHierarchy()) out.push_back({kind, o->transform().position()});
    };
    // Stations need no game controller, so they are added before the early return and are listed
    // even without one.
    add(MarkerKind::Refuel, refuelStations);
    add(MarkerKind::Repair, repairStations);
    const GameMaster* gm = GameMaster::instance;
    if (!gm || !gm->ls) return out;
    if (gm->isFreeRide) add(MarkerKind::Rescue, rescuePoints);
    // With loadLogs set outside freeride, neither checkpoints nor finish are listed, only stations
    // and logs.
    if (!gm->isFreeRide && !gm->loadLogs) {
        for (const auto& cp : gm->checkPoints)
            if (cp && cp->gameObject().activeInHierarchy())
                out.push_back({MarkerKind::CheckPoint, cp->transform().position()});
        if (const platform::GameObject* finish = gm->finishPoint())
            out.push_back({MarkerKind::Finish, finish->transform().position()});
    }
    if (gm->isFreeRide || gm->loadLogs) {
        for (platform::GameObject* o : scene().findAllWithTag("Cargo")) {
            if (!o->activeInHierarchy() || !o->getComponent<Log>()) continue;
            // With no loadBed set, nothing counts as loaded and every active log is listed.
            if (loadBed && o->transform().isChildOf(loadBed->transform())) continue;
            out.push_back({MarkerKind::Log, o->transform().position()});
        }
    }
    return out;
}

void MapMarkerLayer::refresh() {
    since_ = 0;
    markers_ = source ? source->current() : std::vector<MapMarker>{};
    std::array<int, kMarkerKinds> used{};
    for (const MapMarker& m : markers_) {
        auto& pool = pools_[static_cast<int>(m.kind)];
        int& n = used[static_cast<int>(m.kind)];
        // Here n is the next free index of this kind, so the pool grows only when all its widgets
        // are taken: with 2 pooled, the third marker finds n == 2 and makes index 2.
        if (n == static_cast<int>(pool.size())) pool.emplace_back(&make(m.kind, n));
        pool[n]->gameObject().setActive(true);
        ++n;
    }
    // Surplus widgets are hidden and kept for reuse: when 5 logs become 3, indices 3 and 4 go
    // inactive.
    for (int k = 0; k < kMarkerKinds; ++k)
        for (size_t i = used[k]; i < pools_[k].size(); ++i) pools_[k][i]->gameObject().setActive(false);
    layout();
}

void MapMarkerLayer::layout() {
    std::array<int, kMarkerKinds> used{};
    for (const MapMarker& m : markers_) {
        const int k = static_cast<int>(m.kind);
        // No bounds check is needed: refresh counted the same list in the same order, so each
        // marker meets the widget activated for it.
        pools_[k][used[k]++]->setAnchoredPosition(place(m.at));
    }
}

void MapMarkerLayer::onEnable() {
    refresh();
}

void MapMarkerLayer::onLateFrame() {
    since_ += engine().time().unscaledDeltaTime;
    if (since_ >= refreshEvery)
        refresh();
    else
        layout();
}

}  // namespace loghaul
