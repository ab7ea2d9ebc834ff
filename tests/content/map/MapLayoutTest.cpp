/*
 * Checks the generated map against the rules that levels and free play rest on: roads that join
 * the places without crossing, points that stand on the road or a pad, and scenery that keeps its
 * distance. Most tests only read one shared layout, while the two seed tests build a second one to
 * compare with it. The helpers drop heights and work on the ground plane, so clearances there are
 * horizontal distances in metres.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "content/map/MapLayout.h"

using namespace loghaul::content;

namespace {

// The layout is built on the first call and then kept until the program ends, so pointers and
// references into it stay valid across helpers and tests.
const MapLayout& map() {
    static const MapLayout layout;
    return layout;
}

// The result's y holds the world's z.
glm::vec2 xz(glm::vec3 p) {
    return {p.x, p.z};
}

// On the carriageway of a road, or on a pad.
bool onRoadOrPad(glm::vec3 p) {
    // The road index is checked before it is used, as it is negative when there is no road to
    // report. The distance is measured from the road's middle line, hence the comparison with half
    // its width.
    const RoadNetwork::Hit h = map().roads().nearest(xz(p));
    if (h.road >= 0 && h.distance <= map().roads().roads()[h.road].halfWidth) return true;
    // The outer 2 m of a pad do not count here, so a point there passes only if it is also on a
    // road. placeAt takes the full radius.
    for (const Place& place : map().roads().places())
        if (glm::length(xz(p) - place.centre) <= place.padRadius - 2.0f) return true;
    return false;
}

float distanceToRoad(glm::vec2 p) {
    return map().roads().nearest(p).distance;
}

// Returns the first place whose pad holds the point, edge included, or null when it lies on none.
const Place* placeAt(glm::vec3 p) {
    for (const Place& place : map().roads().places())
        if (glm::length(xz(p) - place.centre) <= place.padRadius) return &place;
    return nullptr;
}

bool segmentsCross(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
    auto cross = [](glm::vec2 u, glm::vec2 v) { return u.x * v.y - u.y * v.x; };
    // The segments cross when each one's ends lie on opposite sides of the other. For (0,0)-(2,2)
    // and (0,2)-(2,0), d1 = 4 and d2 = -4, then d3 = -4 and d4 = 4, so both pairs differ and they
    // cross. A zero counts with the negative side, so four points on one line give no crossing.
    const float d1 = cross(b - a, c - a), d2 = cross(b - a, d - a);
    const float d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

}  // namespace

TEST(MapLayout, SameSeedPlacesEverythingIdentically) {
    const MapLayout again(map().seed());
    ASSERT_EQ(again.trees().size(), map().trees().size());
    for (size_t k = 0; k < again.trees().size(); ++k) {
        // Exact equality is meant: the same seed must repeat the same floats, not merely nearby
        // ones.
        ASSERT_EQ(again.trees()[k].position, map().trees()[k].position);
        ASSERT_EQ(again.trees()[k].kind, map().trees()[k].kind);
    }
    ASSERT_EQ(again.spawnPoints().size(), map().spawnPoints().size());
    for (size_t k = 0; k < again.spawnPoints().size(); ++k)
        EXPECT_EQ(again.spawnPoints()[k].position, map().spawnPoints()[k].position);
    for (size_t k = 0; k < again.checkPoints().size(); ++k)
        EXPECT_EQ(again.checkPoints()[k].position, map().checkPoints()[k].position);
}

TEST(MapLayout, AnotherSeedGrowsAnotherForest) {
    const MapLayout other(map().seed() + 99);
    size_t same = 0;
    for (size_t k = 0; k < std::min(other.trees().size(), map().trees().size()); ++k)
        if (other.trees()[k].position == map().trees()[k].position) ++same;
    // Trees are matched by their index in both lists, and a few chance matches are allowed, up to
    // just under a tenth of the shared layout's trees.
    EXPECT_LT(same, map().trees().size() / 10);
}

TEST(MapLayout, HasADepotASawmillAndThreeLoggingSitesJoinedByRoads) {
    int depots = 0, sawmills = 0, sites = 0;
    for (const Place& p : map().roads().places()) {
        // Each comparison adds 1 or 0, so one pass counts the three kinds.
        depots += p.kind == PlaceKind::Depot;
        sawmills += p.kind == PlaceKind::Sawmill;
        sites += p.kind == PlaceKind::LoggingSite;
    }
    EXPECT_EQ(depots, 1);
    EXPECT_EQ(sawmills, 1);
    EXPECT_GE(sites, 3);
    // Every place can be reached from the depot along the roads.
    const glm::vec2 depot = map().roads().places()[0].centre;
    for (const Place& p : map().roads().places()) {
        const float d = map().roads().travelDistance(depot, p.centre);
        EXPECT_TRUE(std::isfinite(d)) << p.name;
        // A way along the roads cannot be shorter than the straight line; the 1 m is slack for the
        // measurement.
        EXPECT_GE(d, glm::length(p.centre - depot) - 1.0f) << p.name;
    }
}

TEST(MapLayout, RoadsMeetOnlyAtTheirPlaces) {
    const auto& roads = map().roads().roads();
    for (size_t r = 0; r < roads.size(); ++r) {
        // Starting q after r tests each pair of roads once and leaves out a road against itself.
        for (size_t q = r + 1; q < roads.size(); ++q) {
            for (size_t i = 0; i + 1 < roads[r].points.size(); ++i) {
                const glm::vec2 a = xz(roads[r].points[i]), b = xz(roads[r].points[i + 1]);
                // Roads may meet on a pad, so a segment of the first road that starts on one is
                // skipped.
                if (placeAt(roads[r].points[i])) continue;
                for (size_t k = 0; k + 1 < roads[q].points.size(); ++k) {
                    const glm::vec2 c = xz(roads[q].points[k]), d = xz(roads[q].points[k + 1]);
                    ASSERT_FALSE(segmentsCross(a, b, c, d)) << roads[r].name << " x " << roads[q].name;
                }
            }
        }
    }
    // Away from the pads no two roads come close enough for their banks to merge.
    for (size_t r = 0; r < roads.size(); ++r) {
        for (const glm::vec3& p : roads[r].points) {
            bool nearPad = false;
            for (const Place& place : map().roads().places())
                if (glm::length(xz(p) - place.centre) < place.padRadius + RoadNetwork::kPadShoulder + 20.0f)
                    nearPad = true;
            // Roads draw together as they near a place, so the spacing rule starts only 20 m
            // beyond the pad's shoulder.
            if (nearPad) continue;
            for (size_t q = 0; q < roads.size(); ++q) {
                if (q == r) continue;
                float nearest = 1e9f;
                for (const glm::vec3& o : roads[q].points)
                    nearest = std::min(nearest, glm::length(xz(o) - xz(p)));
                // The bound gives each of the two roads its own strip of 4.5 m plus shoulder, side
                // by side.
                EXPECT_GT(nearest, 2.0f * (4.5f + RoadNetwork::kShoulder))
                    << roads[r].name << " near " << roads[q].name;
            }
        }
    }
}

TEST(MapLayout, SpawnPointsAreNumberedOnTheRoadsAndAboveTheGround) {
    const auto& spawns = map().spawnPoints();
    ASSERT_GE(spawns.size(), 7u);
    for (size_t k = 0; k < spawns.size(); ++k) {
        const SpawnPoint& s = spawns[k];
        // Numbers start at 1 while the list starts at 0, so point n is found at index n - 1.
        EXPECT_EQ(s.number, int(k) + 1);
        EXPECT_TRUE(onRoadOrPad(s.position)) << s.name;
        const float ground = map().terrain().height(s.position.x, s.position.z);
        EXPECT_GT(s.position.y, ground) << s.name;
        EXPECT_LT(s.position.y, ground + 1.0f) << s.name;
        EXPECT_GE(s.yawDegrees, 0.0f);
        // A full turn must be stored as 0, not 360.
        EXPECT_LT(s.yawDegrees, 360.0f);
        // Room for the truck and its trailer behind it (about 16 m) on level ground.
        const glm::vec3 back = s.position - forwardFromYaw(s.yawDegrees) * 16.0f;
        EXPECT_TRUE(onRoadOrPad(back)) << s.name;
        // 1.6 m over the 16 m behind the point is a slope of at most one in ten.
        EXPECT_NEAR(map().terrain().height(back.x, back.z), ground, 1.6f) << s.name;
        // Facing along a road out of the place: a few metres ahead is still road or pad.
        EXPECT_TRUE(onRoadOrPad(s.position + forwardFromYaw(s.yawDegrees) * 12.0f)) << s.name;
    }
}

TEST(MapLayout, FreerideUsesTheSixthSpawnPointAndSkipsTheFifthAndSeventhAsDeliveries) {
    const auto& spawns = map().spawnPoints();
    // The start index is used to pick from this list, so it must lie inside it.
    ASSERT_GT(spawns.size(), size_t(MapLayout::kFreerideStartIndex));
    for (size_t k = 0; k < spawns.size(); ++k)
        EXPECT_EQ(spawns[k].deliveryZone, k != 4 && k != 6) << spawns[k].name;
    // The fifth and seventh are where logs are picked up, so they are logging sites.
    for (int k : {4, 6}) {
        // Indices 4 and 6 are the fifth and seventh points, numbered 5 and 7.
        const Place* p = placeAt(spawns[k].position);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->kind, PlaceKind::LoggingSite) << spawns[k].name;
    }
    const std::vector<int> delivery = map().deliveryPoints();
    // With seven spawn points this leaves five deliveries.
    EXPECT_EQ(delivery.size(), spawns.size() - 2);
}

TEST(MapLayout, SawmillFinishZonesAreDeliveryPointsInTheSawmillYard) {
    const std::vector<int> zones = map().sawmillFinishPoints();
    ASSERT_GE(zones.size(), 2u);
    for (int n : zones) {
        // The zones are given as spawn point numbers, so 1 is taken off to index the list.
        const SpawnPoint& s = map().spawnPoints()[n - 1];
        const Place* p = placeAt(s.position);
        ASSERT_NE(p, nullptr) << s.name;
        EXPECT_EQ(p->kind, PlaceKind::Sawmill) << s.name;
        EXPECT_TRUE(s.deliveryZone);
    }
    // Zones do not overlap each other.
    for (int a : zones) {
        for (int b : zones) {
            // Keeps each pair once and drops a zone paired with itself.
            if (a >= b) continue;
            const float d =
                glm::length(map().spawnPoints()[a - 1].position - map().spawnPoints()[b - 1].position);
            // Two circles of equal radius are apart once their centres are more than twice that
            // radius from each other.
            EXPECT_GT(d, 2.0f * MapLayout::kFinishZoneRadius);
        }
    }
}

TEST(MapLayout, TwentyOrMoreCheckpointsAlongTheRoadsWithDistinctInds) {
    const auto& cps = map().checkPoints();
    ASSERT_GE(cps.size(), 20u);
    std::set<int> inds;
    for (const CheckPointSpot& c : cps) {
        // insert reports false for a value already in the set, which is how a repeated ind shows
        // up.
        EXPECT_TRUE(inds.insert(c.ind).second) << c.ind;
        EXPECT_LE(distanceToRoad(xz(c.position)), 1.0f) << c.name;
        const float ground = map().terrain().height(c.position.x, c.position.z);
        EXPECT_GT(c.position.y, ground) << c.name;
        EXPECT_LT(c.position.y, ground + 1.0f) << c.name;
        // Heading along the road: a point 6 m ahead is still on it (or on the station's pad).
        const glm::vec3 ahead = c.position + forwardFromYaw(c.yawDegrees) * 6.0f;
        if (placeAt(c.position)) {
            EXPECT_TRUE(onRoadOrPad(ahead)) << c.name;
        } else {
            EXPECT_LE(distanceToRoad(xz(ahead)), 2.0f) << c.name;
        }
    }
    // Spread out over the map, not bunched.
    for (size_t a = 0; a < cps.size(); ++a)
        for (size_t b = a + 1; b < cps.size(); ++b)
            EXPECT_GT(glm::length(cps[a].position - cps[b].position), 30.0f)
                << cps[a].name << " / " << cps[b].name;
}

TEST(MapLayout, ResetCheckpointsEighteenAndNineteenStandInARefuelAndARepairStation) {
    const auto& cps = map().checkPoints();
    ASSERT_GE(cps.size(), 20u);
    // The return type is spelled out because the two returns, a pointer and nullptr, would not
    // deduce to one type. The 2 m taken off the radius asks for a spot well inside the trigger,
    // not on its rim.
    auto stationAt = [](glm::vec3 p) -> const Station* {
        for (const Station& s : map().stations())
            if (glm::length(xz(p) - xz(s.position)) < s.triggerRadius - 2.0f) return &s;
        return nullptr;
    };
    // 18 and 19 are positions in the list, counted from 0, and not values of ind; the size check
    // above covers both.
    const Station* fuel = stationAt(cps[18].position);
    const Station* repair = stationAt(cps[19].position);
    ASSERT_NE(fuel, nullptr);
    ASSERT_NE(repair, nullptr);
    EXPECT_EQ(fuel->kind, StationKind::Refuel);
    EXPECT_EQ(repair->kind, StationKind::Repair);
}

TEST(MapLayout, StationsOfBothKindsStandOnTheRoads) {
    int fuel = 0, repair = 0;
    // The conditional below chooses the counter itself, so one increment serves both, and any
    // station that is not Refuel is counted as repair.
    for (const Station& s : map().stations()) {
        (s.kind == StationKind::Refuel ? fuel : repair)++;
        EXPECT_LE(distanceToRoad(xz(s.position)), 1.0f) << s.name;
        EXPECT_NEAR(s.position.y, map().terrain().height(s.position.x, s.position.z), 1e-3f);
        EXPECT_GE(s.triggerRadius, 5.0f);
    }
    EXPECT_GE(fuel, 1);
    EXPECT_GE(repair, 1);
}

TEST(MapLayout, RescuePointsLieOnRoadsAcrossTheMap) {
    ASSERT_GE(map().rescuePoints().size(), 8u);
    std::set<int> roadsCovered;
    for (const RescuePoint& r : map().rescuePoints()) {
        const RoadNetwork::Hit h = map().roads().nearest(xz(r.position));
        EXPECT_LE(h.distance, 1.0f);
        roadsCovered.insert(h.road);
    }
    // At most two roads may go without a rescue point: with nine roads, at least seven must have
    // one.
    EXPECT_GE(roadsCovered.size(), map().roads().roads().size() - 2);
}

TEST(MapLayout, MudPatchesLieOnRoadsClearOfEverythingThePlayerMustStopAt) {
    ASSERT_GE(map().mudPatches().size(), 6u);
    for (const MudPatch& m : map().mudPatches()) {
        EXPECT_LE(distanceToRoad(xz(m.centre)), 1.0f);
        EXPECT_EQ(placeAt(m.centre), nullptr);
        // Measured from the patch's centre, so its radius is added: a patch of radius 4 must have
        // nothing within 14 m.
        const float clear = m.radius + 10.0f;
        for (const CheckPointSpot& c : map().checkPoints())
            EXPECT_GT(glm::length(xz(c.position - m.centre)), clear);
        for (const SpawnPoint& s : map().spawnPoints())
            EXPECT_GT(glm::length(xz(s.position - m.centre)), clear);
        for (const Station& s : map().stations()) EXPECT_GT(glm::length(xz(s.position - m.centre)), clear);
        for (const RescuePoint& r : map().rescuePoints())
            EXPECT_GT(glm::length(xz(r.position - m.centre)), clear);
    }
}

TEST(MapLayout, ThousandsOfTreesBesideButNeverOnTheRoads) {
    const auto& trees = map().trees();
    EXPECT_GE(trees.size(), 2000u);
    EXPECT_LE(trees.size(), 12000u);
    int close = 0;
    for (const TreeSpot& t : trees) {
        const float d = distanceToRoad(xz(t.position));
        // Trees keep more than 7.5 m from the road's middle line.
        EXPECT_GT(d, 4.5f + 3.0f);
        if (d < 30.0f) ++close;
        EXPECT_EQ(placeAt(t.position), nullptr);
        EXPECT_LT(std::abs(t.position.x), Relief::kHalfExtent);
        EXPECT_LT(std::abs(t.position.z), Relief::kHalfExtent);
        // The trunk's foot must sit on the terrain to within float rounding.
        EXPECT_FLOAT_EQ(t.position.y, map().terrain().height(t.position.x, t.position.z));
        EXPECT_GE(t.kind, 0);
        EXPECT_LE(t.kind, 2);
    }
    // Forest lines the roads: a good share of the trees stand within 30 m of one.
    EXPECT_GT(close, 300);
}

TEST(MapLayout, FreerideLogSpotsLieInLoggingSitesAwayFromDeliveryZones) {
    const auto& spots = map().logSpawnPoints();
    std::set<int> sites;
    for (const LogSpawnSpot& s : spots) {
        const Place* p = placeAt(s.position);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->kind, PlaceKind::LoggingSite);
        // Several spots share a site, so the set counts the different sites they cover.
        sites.insert(s.place);
        for (const SpawnPoint& sp : map().spawnPoints()) {
            if (!sp.deliveryZone) continue;
            // The pile's centre stays 12 m outside the finish circle, and points that take no
            // deliveries are skipped above, since logs are picked up there.
            EXPECT_GT(glm::length(xz(sp.position - s.position)), MapLayout::kFinishZoneRadius + 12.0f)
                << sp.name;
        }
        // Not in the way of a road through the site.
        EXPECT_GT(distanceToRoad(xz(s.position)), 4.5f + 0.5f * s.boxSize.x);
    }
    EXPECT_GE(sites.size(), 3u);
    EXPECT_GE(spots.size(), 9u);
    // Piles do not overlap.
    for (size_t a = 0; a < spots.size(); ++a)
        for (size_t b = a + 1; b < spots.size(); ++b)
            EXPECT_GE(glm::length(spots[a].position - spots[b].position), spots[a].boxSize.x);
}

TEST(MapLayout, NightLampsStandOffTheRoadNearThePlaces) {
    ASSERT_GE(map().lamps().size(), 20u);
    for (const Lamp& l : map().lamps()) {
        const float d = distanceToRoad(xz(l.position));
        EXPECT_GT(d, 4.5f + 1.5f);
        float nearestPlace = 1e9f;
        for (const Place& p : map().roads().places())
            nearestPlace = std::min(nearestPlace, glm::length(xz(l.position) - p.centre) - p.padRadius);
        // A lamp passes by being near either a road or a place. The distance to a place is taken
        // to the pad's edge, so 25 m from the centre of a 20 m pad counts as 5, and a lamp on the
        // pad gives a negative value.
        EXPECT_LT(std::min(d, nearestPlace), 12.0f);
        for (const TreeSpot& t : map().trees()) ASSERT_GT(glm::length(xz(t.position - l.position)), 2.0f);
    }
}

TEST(MapLayout, TravelDistanceFollowsTheRoads) {
    const RoadNetwork& roads = map().roads();
    const Road& road = roads.roads()[0];
    const glm::vec3 a = road.pointAt(0.2f), b = road.pointAt(0.8f);
    // The points lie at 20% and 80% of the road, so 60% of its length is between them: about 300 m
    // on a road of 500 m.
    EXPECT_NEAR(roads.travelDistance(xz(a), xz(b)), 0.6f * road.length(), 3.0f);
    EXPECT_NEAR(roads.travelDistance(xz(a), xz(a)), 0.0f, 1e-3f);
    // Symmetric, and never shorter than the straight line.
    const glm::vec2 p = roads.places()[4].centre, q = roads.places()[1].centre;
    // The two directions may differ slightly, so they are compared with a tolerance and not for
    // equality.
    EXPECT_NEAR(roads.travelDistance(p, q), roads.travelDistance(q, p), 2.5f);
    EXPECT_GT(roads.travelDistance(p, q), glm::length(p - q));
}

TEST(MapLayout, YawHelpersAgree) {
    struct Case {
        float yaw;
        glm::vec3 forward;
    };
    // Yaw 0 faces +z and grows towards +x, so 90 faces +x. The quarter turns would show a swapped
    // axis or a wrong sign.
    const Case cases[] = {{0.0f, {0, 0, 1}}, {90.0f, {1, 0, 0}}, {180.0f, {0, 0, -1}}, {270.0f, {-1, 0, 0}}};
    for (const Case& c : cases) {
        const glm::vec3 f = forwardFromYaw(c.yaw);
        EXPECT_NEAR(f.x, c.forward.x, 1e-6f);
        EXPECT_NEAR(f.z, c.forward.z, 1e-6f);
        // The way back must give an angle from 0 up to 360: the direction (-1, 0) is 270, not -90.
        EXPECT_NEAR(yawFromDirection({c.forward.x, c.forward.z}), c.yaw, 1e-4f);
    }
}
