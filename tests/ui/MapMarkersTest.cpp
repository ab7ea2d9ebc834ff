// The map screen's and the minimap's markers on the shipped game: where they stand, and that
// they follow the run (a checkpoint passed, a log loaded).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/FogMap.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/ShippedGame.h"
#include "ui/MapMarkers.h"
#include "ui/MapView.h"

namespace loghaul::test {
namespace {

// How far, in screen pixels, a marker's pivot may be from the place worked out for it.
constexpr float kTolerancePx = 3;
constexpr float kMinimapSide = 210;  // reference units, as the HUD lays it out

// The active markers of a kind on one map ("Map" or "Mini").
std::vector<platform::RectTransform*> shown(ShippedGame& g, const std::string& map, MarkerKind kind) {
    // Marker objects are named by map, kind and a number from 0, and the search ends at the first
    // number without an object, so the numbering must have no gaps. A hidden marker is skipped but
    // does not end the search: with 0 and 2 active and 1 hidden, two are returned.
    std::vector<platform::RectTransform*> out;
    for (int i = 0;; ++i) {
        platform::GameObject* o = g.object(map + markerKindName(kind) + std::to_string(i));
        if (!o) break;
        if (o->activeInHierarchy()) out.push_back(o->getComponent<platform::RectTransform>());
    }
    return out;
}

MapView& mapView(ShippedGame& g) {
    return *g.object("MapScreen")->getComponent<MapView>();
}

// Where the map screen shows a world position, in screen pixels.
glm::vec2 onMapScreen(ShippedGame& g, const glm::vec3& world) {
    MapView& v = mapView(g);
    // toMap gives an offset from the picture's pivot, which zoom and then the screen scale turn
    // into pixels: an offset of 10 at zoom 2 and scale 1.5 is 30 pixels. Panning is covered by the
    // pivot, which moves with the picture.
    return v.picture->screenPivot() + v.toMap(world) * v.zoom() * v.picture->screenScale();
}

glm::vec2 onMinimap(ShippedGame& g, const glm::vec3& world) {
    auto& mini = *g.object("Minimap")->getComponent<platform::RectTransform>();
    const platform::FogMap& fog = *g.gm->fogMap;
    // Puts the world position on a scale from 0 to 1 across the area of the fog map, with world z
    // as the vertical axis.
    const glm::vec2 n = (glm::vec2(world.x, world.z) - fog.worldMin) / fog.worldSize;
    const auto c = mini.screenCorners();
    // The mean of two opposite corners is the minimap's centre, and n - 0.5 measures from there. A
    // point three quarters of the way along x has n.x = 0.75, so it stands 0.25 * 210 = 52.5 units
    // from the centre before the screen scale.
    return (c[0] + c[2]) * 0.5f + (n - 0.5f) * kMinimapSide * mini.screenScale();
}

// Every marker of the kind stands at one of the places, and every place has one.
void expectAt(ShippedGame& g, const std::string& map, MarkerKind kind, const std::vector<glm::vec3>& places) {
    const auto markers = shown(g, map, kind);
    // The search below goes from places to markers and would not notice a surplus marker, so the
    // counts are compared first. With no places given, this demands that no marker is shown. A
    // failure here leaves this helper only; the calling test goes on.
    ASSERT_EQ(markers.size(), places.size()) << map << markerKindName(kind);
    for (const glm::vec3& p : places) {
        const glm::vec2 want = map == "Map" ? onMapScreen(g, p) : onMinimap(g, p);
        float nearest = 1e9f;
        for (platform::RectTransform* m : markers)
            nearest = std::min(nearest, glm::distance(m->screenPivot(), want));
        EXPECT_LT(nearest, kTolerancePx)
            << map << markerKindName(kind) << " for (" << p.x << ", " << p.z << ")";
    }
}

std::vector<glm::vec3> positions(const std::vector<platform::Ref<platform::GameObject>>& list) {
    std::vector<glm::vec3> out;
    for (const auto& o : list) out.push_back(o->transform().position());
    return out;
}

void openMap(ShippedGame& g) {
    g.press("MapBtn");
    // Gives the map screen time to open and place its markers before they are read.
    g.frames(2);
}

void closeMap(ShippedGame& g) {
    g.press("MapClose");
    g.frames(2);
}

TEST(MapMarkers, RouteCheckpointAndFinishStandWhereTheMapPutsThemAndFollowTheRoute) {
    ShippedGame g;
    g.startCareer(0);
    g.run(0.5f);
    const glm::vec3 finish = g.gm->finishPoint()->transform().position();
    const auto& route = g.gm->ls->checkPoints;
    // Runs one round more than there are checkpoints. In that last round next stays empty, so the
    // checkpoint markers must be gone while the finish keeps its own, and the loop ends before
    // trying to pass anything.
    for (size_t passed = 0; passed <= route.size(); ++passed) {
        SCOPED_TRACE("checkpoints passed: " + std::to_string(passed));
        const bool onRoute = passed < route.size();
        std::vector<glm::vec3> next;
        if (onRoute) next.push_back(g.gm->target->transform().position());
        expectAt(g, "Mini", MarkerKind::CheckPoint, next);
        expectAt(g, "Mini", MarkerKind::Finish, {finish});
        openMap(g);
        expectAt(g, "Map", MarkerKind::CheckPoint, next);
        expectAt(g, "Map", MarkerKind::Finish, {finish});
        EXPECT_TRUE(shown(g, "Map", MarkerKind::Rescue).empty()) << "rescue points are freeride's";
        // Zoomed and panned, the markers go with the picture.
        mapView(g).zoomBy(2.25f);
        mapView(g).panBy({60, -40});
        // The markers are placed again during a frame, so their positions are not read straight
        // after the zoom and pan.
        g.frames(1);
        expectAt(g, "Map", MarkerKind::CheckPoint, next);
        expectAt(g, "Map", MarkerKind::Finish, {finish});
        closeMap(g);
        if (!onRoute) break;
        // Remembered so that the change of target can be seen after the truck has gone through.
        platform::GameObject* passing = g.gm->target.get();
        // The truck is set down one unit above the checkpoint and turned the checkpoint's way.
        g.teleport(passing->transform().position() + glm::vec3(0, 1, 0), passing->transform().rotation());
        g.run(0.5f);
        // Without a new target the next round would examine the same checkpoint again under a
        // wrong count.
        ASSERT_NE(g.gm->target.get(), passing) << "the checkpoint was not passed";
    }
}

TEST(MapMarkers, FreerideMarksStationsAndRescuePointsOnBothMaps) {
    ShippedGame g;
    g.startFreeride();
    g.run(0.5f);
    const auto& props = g.parts->props;
    // With empty lists the position checks below would pass without looking at a single marker.
    ASSERT_FALSE(props.refuelStations.empty());
    ASSERT_FALSE(props.rescuePointList.empty());
    for (const std::string map : {"Mini", "Map"}) {
        // The minimap is read first, while the map screen is still closed; the map is then opened
        // for the second round and stays open.
        if (map == "Map") openMap(g);
        expectAt(g, map, MarkerKind::Refuel, positions(props.refuelStations));
        expectAt(g, map, MarkerKind::Repair, positions(props.repairStations));
        expectAt(g, map, MarkerKind::Rescue, positions(props.rescuePointList));
        EXPECT_TRUE(shown(g, map, MarkerKind::CheckPoint).empty());
        EXPECT_TRUE(shown(g, map, MarkerKind::Finish).empty());
        EXPECT_FALSE(shown(g, map, MarkerKind::Log).empty()) << "freeride's logs lie at the log sites";
    }
}

TEST(MapMarkers, ALoadedLogLosesItsMarker) {
    ShippedGame g;
    g.startCareer(2);
    ASSERT_TRUE(g.gm->loadLogs);
    g.run(1.0f);
    std::vector<platform::GameObject*> logs;
    for (platform::GameObject* o : g.cargoObjects())
        if (o->getComponent<Log>()) logs.push_back(o);
    // One log is loaded later, and at least one more must remain to show that the other markers
    // stay.
    ASSERT_GE(logs.size(), 2u);
    // Worked out anew at each call, because logs move as they settle. A log counts as loaded once
    // its transform is a child of the bed, and it then drops out of the list.
    auto places = [&] {
        std::vector<glm::vec3> out;
        for (platform::GameObject* o : logs)
            if (!o->transform().isChildOf(g.loadBed->transform())) out.push_back(o->transform().position());
        return out;
    };
    expectAt(g, "Mini", MarkerKind::Log, places());
    EXPECT_TRUE(shown(g, "Mini", MarkerKind::CheckPoint).empty()) << "a loading level has no route";

    // One log put on the bed, as the crane would.
    const platform::Transform& bed = g.loadBed->transform();
    // The log starts 0.6 above the bed and gets a second to fall. Being placed there is not
    // enough: the game has to attach it to the bed, which the assertion below confirms before the
    // markers are counted.
    logs.front()->transform().setPositionAndRotation(bed.position() + glm::vec3(0, 0.6f, 0), bed.rotation());
    g.run(1.0f);
    ASSERT_TRUE(logs.front()->transform().isChildOf(bed)) << "the log did not land on the bed";
    EXPECT_EQ(shown(g, "Mini", MarkerKind::Log).size(), logs.size() - 1);
    expectAt(g, "Mini", MarkerKind::Log, places());
    // The map screen is opened after the loading, so it has to show the current logs and not those
    // from the start of the level.
    openMap(g);
    expectAt(g, "Map", MarkerKind::Log, places());
}

}  // namespace
}  // namespace loghaul::test
