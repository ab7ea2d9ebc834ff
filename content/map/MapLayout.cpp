/*
 * Builds the whole map from fixed plan tables and a seed: first relief, roads, mud and terrain,
 * then the things that stand on them. The tables name roads by text and places by PlaceId, and the
 * place... methods turn fractions of a road or metres from a pad into world positions and
 * headings. Later steps use the results of earlier ones: mud is planned on the finished roads,
 * terrain takes in both, and trees keep clear of the lamps. A road name that matches nothing stops
 * construction with an exception.
 */
#include "content/map/MapLayout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "content/map/SplitMix64.h"

namespace loghaul::content {

namespace {

using PlaceSpec = RoadNetwork::PlaceSpec;
using RoadSpec = RoadNetwork::RoadSpec;

// The designer's plan of the map: the places and the roads between them. Indices below refer to
// this table.
enum PlaceId {
    // Each value is the position of a row in placePlan, so the two lists must keep the same order:
    // kSawmill is 1 and names the second row. A place inserted in only one of them would shift the
    // roads, spawn points and stations that refer to later places.
    kDepot,
    kSawmill,
    kSouthJunction,
    kCentralJunction,
    kWestSite,
    kNorthSite,
    kEastSite,
    kPineHillFuel,
    kBirchCreekGarage,
    kEastRoadFuel,
    kWestRoadGarage,
    kRidgeLookout,
};

std::vector<PlaceSpec> placePlan() {
    return {
        {"Depot", PlaceKind::Depot, {-330.0f, -330.0f}, 38.0f},
        {"Sawmill", PlaceKind::Sawmill, {320.0f, -310.0f}, 42.0f},
        {"South junction", PlaceKind::Junction, {-20.0f, -270.0f}, 12.0f},
        {"Central junction", PlaceKind::Junction, {0.0f, -20.0f}, 12.0f},
        {"West logging site", PlaceKind::LoggingSite, {-340.0f, 140.0f}, 34.0f},
        {"North logging site", PlaceKind::LoggingSite, {-40.0f, 350.0f}, 34.0f},
        {"East logging site", PlaceKind::LoggingSite, {320.0f, 230.0f}, 34.0f},
        {"Pine Hill fuel", PlaceKind::RefuelStation, {-175.0f, -45.0f}, 16.0f},
        {"Birch Creek garage", PlaceKind::RepairStation, {170.0f, 95.0f}, 16.0f},
        {"East road fuel", PlaceKind::RefuelStation, {405.0f, -40.0f}, 16.0f},
        {"West road garage", PlaceKind::RepairStation, {-410.0f, -100.0f}, 16.0f},
        {"Ridge lookout", PlaceKind::Lookout, {240.0f, 390.0f}, 20.0f},
    };
}

// The names serve as keys: the plans below find their roads by this text, so a renamed road must
// be renamed there too.
std::vector<RoadSpec> roadPlan() {
    return {
        {"Depot road", kDepot, kSouthJunction, {{-230.0f, -300.0f}, {-120.0f, -290.0f}}},
        {"Sawmill road", kSouthJunction, kSawmill, {{90.0f, -255.0f}, {210.0f, -300.0f}}},
        {"Central road", kSouthJunction, kCentralJunction, {{-40.0f, -190.0f}, {20.0f, -100.0f}}},
        {"Pine Hill road", kCentralJunction, kPineHillFuel, {{-90.0f, -10.0f}}},
        {"West forest road", kPineHillFuel, kWestSite, {{-250.0f, -10.0f}, {-320.0f, 60.0f}}},
        {"Birch road", kCentralJunction, kBirchCreekGarage, {{90.0f, 25.0f}}},
        {"East forest road", kBirchCreekGarage, kEastSite, {{250.0f, 140.0f}}},
        {"North road", kCentralJunction, kNorthSite, {{-15.0f, 100.0f}, {-30.0f, 200.0f}, {-10.0f, 280.0f}}},
        {"West road south", kDepot, kWestRoadGarage, {{-400.0f, -230.0f}}},
        {"West road north", kWestRoadGarage, kWestSite, {{-420.0f, 20.0f}}},
        {"East road south", kSawmill, kEastRoadFuel, {{390.0f, -200.0f}}},
        {"East road north", kEastRoadFuel, kEastSite, {{400.0f, 100.0f}}},
        {"Ridge road", kNorthSite, kRidgeLookout, {{60.0f, 400.0f}, {160.0f, 410.0f}}},
        {"Old logging track", kWestSite, kNorthSite, {{-280.0f, 260.0f}, {-160.0f, 330.0f}}},
    };
}

// The road must touch the place. exitDirection takes a road that does not start at the place to
// end there, so an unrelated road would give a wrong heading without an error. As an example of
// the offsets, 4 along and -14 to the side is 4 m towards the road and 14 m to the left.
struct SpawnPlan {
    const char* name;
    int place;
    const char* road;  // the spawn point faces out along this road
    float along;       // metres from the pad centre towards that road
    float side;        // metres to the right of that line
};

// Entry k is spawn point k + 1. The fifth and seventh are logging sites (never delivery zones);
// the sixth is the freeride start.
const SpawnPlan kSpawnPlan[] = {
    {"Depot yard", kDepot, "Depot road", 24.0f, 0.0f},
    {"Sawmill log yard", kSawmill, "Sawmill road", 4.0f, -14.0f},
    {"Sawmill gate", kSawmill, "Sawmill road", 30.0f, 0.0f},
    {"North logging site", kNorthSite, "North road", 22.0f, 0.0f},
    {"West logging site", kWestSite, "West forest road", 22.0f, 0.0f},
    {"Sawmill parking", kSawmill, "East road south", 30.0f, 0.0f},
    {"East logging site", kEastSite, "East forest road", 22.0f, 0.0f},
    {"Ridge lookout", kRidgeLookout, "Ridge road", 4.0f, 0.0f},
    {"Depot west gate", kDepot, "West road south", 24.0f, 0.0f},
};

// With a road, `fraction` is the share of its length counted from the road's `from` end. With a
// null road it holds a PlaceId instead, stored as a float: kPineHillFuel becomes 7.0, which
// converts back exactly.
struct AlongPlan {
    const char* road;
    float fraction;
};

// Checkpoints in their fixed order; entries 18, 19, 23 and 24 stand at the stations instead.
const AlongPlan kCheckPointPlan[] = {
    {"Depot road", 0.35f},
    {"Depot road", 0.75f},
    {"Sawmill road", 0.30f},
    {"Sawmill road", 0.70f},
    {"Central road", 0.30f},
    {"Central road", 0.70f},
    {"Pine Hill road", 0.50f},
    {"West forest road", 0.35f},
    {"West forest road", 0.75f},
    {"Birch road", 0.50f},
    {"East forest road", 0.40f},
    {"East forest road", 0.80f},
    {"North road", 0.30f},
    {"North road", 0.65f},
    {"West road south", 0.50f},
    {"West road north", 0.50f},
    {"East road south", 0.50f},
    {"East road north", 0.50f},
    {nullptr, float(kPineHillFuel)},
    {nullptr, float(kBirchCreekGarage)},
    {"Old logging track", 0.33f},
    {"Old logging track", 0.66f},
    {"Ridge road", 0.50f},
    {nullptr, float(kEastRoadFuel)},
    {nullptr, float(kWestRoadGarage)},
};

// Every row here needs a road name, as placeRescuePoints does not handle the null-road form that
// checkpoints use.
const AlongPlan kRescuePlan[] = {
    {"Depot road", 0.55f},       {"Sawmill road", 0.50f},    {"Central road", 0.50f},
    {"West forest road", 0.15f}, {"Birch road", 0.25f},      {"East forest road", 0.20f},
    {"North road", 0.85f},       {"West road south", 0.25f}, {"West road north", 0.80f},
    {"East road south", 0.25f},  {"East road north", 0.80f}, {"Old logging track", 0.85f},
    {"Ridge road", 0.80f},
};

// The radius is in metres and sets both the size of the patch and the stretch over which its slope
// is measured.
struct MudPlan {
    const char* road;
    float fraction;
    float radius;
    float window;
};

// Each patch goes on the most level spot within `window` (a fraction of the road) of its plan.
const MudPlan kMudPlan[] = {
    {"West forest road", 0.55f, 9.0f, 0.08f},   {"East forest road", 0.60f, 8.0f, 0.08f},
    {"North road", 0.48f, 9.0f, 0.10f},         {"West road north", 0.28f, 8.0f, 0.12f},
    {"Old logging track", 0.50f, 10.0f, 0.08f}, {"Old logging track", 0.18f, 8.0f, 0.08f},
    {"East road north", 0.66f, 8.0f, 0.05f},    {"Ridge road", 0.33f, 8.0f, 0.10f},
    {"West road south", 0.72f, 7.0f, 0.08f},    {"East road south", 0.76f, 7.0f, 0.08f},
};

// The names come from the tables above, so a miss is a mistake in the plan and not in user data,
// hence logic_error.
int roadOrThrow(const RoadNetwork& roads, const char* name) {
    const int r = roads.roadIndex(name);
    if (r < 0) throw std::logic_error(std::string("map plan names an unknown road: ") + name);
    return r;
}

// Slides each planned patch along its road and keeps the position whose steepest stretch is
// gentlest. It runs before the terrain exists, so it takes heights from the road centrelines
// alone.
std::vector<MudPatch> planMud(const RoadNetwork& roads) {
    std::vector<MudPatch> mud;
    for (const MudPlan& m : kMudPlan) {
        // Mud gathers where the road is level: take the flattest spot near the planned one.
        const Road& road = roads.roads()[roadOrThrow(roads, m.road)];
        const float length = road.length();
        // The patch radius as a share of the road: 9 m on a 300 m road is 0.03.
        const float span = m.radius / length;
        // Keep clear of the pads and their level approaches.
        const float lo =
            (roads.places()[road.from].padRadius + RoadNetwork::kPadShoulder + m.radius + 10.0f) / length;
        // The same margin as `lo`, measured from the far end. The clamp below needs lo <= hi, so a
        // road with mud must be long enough for both pads, both shoulders, the patch's diameter
        // and 20 m more.
        const float hi =
            1.0f -
            (roads.places()[road.to].padRadius + RoadNetwork::kPadShoulder + m.radius + 10.0f) / length;
        // The clamped plan position is the fallback if the search range turns out empty, as when
        // the plan lies further outside lo..hi than its window. The huge starting grade lets the
        // first candidate win.
        float best = std::clamp(m.fraction, lo, hi), bestGrade = 1e9f;
        // A plan of 0.55 with a window of 0.08 tries 0.47 to 0.63 in steps of 0.005, cut short at
        // lo and hi.
        for (float f = std::max(lo, m.fraction - m.window); f <= std::min(hi, m.fraction + m.window);
             f += 0.005f) {
            float grade = 0.0f;
            // Measures the slope over stretches of half a radius across the patch and keeps the
            // steepest, so that one sharp bump is not averaged away. With a radius of 8 m, a rise
            // of 0.4 m over 4 m gives 0.1.
            for (float g = f - span; g < f + span; g += 0.5f * span)
                grade = std::max(
                    grade, std::abs(road.pointAt(g + 0.5f * span).y - road.pointAt(g).y) / (0.5f * m.radius));
            // The strict comparison keeps the earlier spot on a tie, the one nearer the start of
            // the road.
            if (grade < bestGrade) {
                bestGrade = grade;
                best = f;
            }
        }
        MudPatch patch;
        patch.centre = road.pointAt(best);
        patch.radius = m.radius;
        mud.push_back(patch);
    }
    return mud;
}

// Outward direction (x, z) of a road where it leaves a place.
glm::vec2 exitDirection(const RoadNetwork& roads, int place, int roadIndex) {
    const Road& road = roads.roads()[roadIndex];
    const Place& p = roads.places()[place];
    // Samples the road 8 m beyond the pad's edge, but never past its middle. A pad radius of 38 m
    // gives 46 m, unless the road is shorter than 92 m.
    const float reach = std::min(p.padRadius + 8.0f, 0.5f * road.length());
    const float f = reach / road.length();
    // pointAt counts from the `from` end, so for a road that arrives here the fraction is
    // mirrored.
    const glm::vec3 q = road.from == place ? road.pointAt(f) : road.pointAt(1.0f - f);
    // This is the straight line from the pad centre to the sample, not the road's own tangent
    // there.
    return glm::normalize(glm::vec2(q.x, q.z) - p.centre);
}

// Direction of travel through a place on a road: from its first road towards its last.
glm::vec2 throughDirection(const RoadNetwork& roads, int place) {
    // Exits are gathered in road index order, which decides what counts as first and last below.
    std::vector<glm::vec2> exits;
    for (size_t r = 0; r < roads.roads().size(); ++r) {
        const Road& road = roads.roads()[r];
        if (road.from == place || road.to == place) exits.push_back(exitDirection(roads, place, int(r)));
    }
    // A place without roads still needs a usable heading, so it gets +Z.
    if (exits.empty()) return {0.0f, 1.0f};
    if (exits.size() == 1) return exits[0];
    // Exits point outwards, so the last minus the first runs in by one road and out by the other:
    // (1, 0) and (-1, 0) give (-2, 0), normalised to (-1, 0).
    const glm::vec2 d = exits.back() - exits.front();
    // Two exits in nearly the same direction cancel out to a vector too short to normalise; the
    // last exit stands in for it.
    return glm::length(d) > 1e-3f ? glm::normalize(d) : exits.back();
}

}  // namespace

// Members are initialised in the order the class declares them, whatever the order written here.
// Each of these reads earlier ones, so the declarations must keep relief_, roads_, mud_, terrain_
// in that sequence.
MapLayout::MapLayout(std::uint64_t seed)
    : seed_(seed),
      relief_(seed),
      roads_(relief_, placePlan(), roadPlan(), seed),
      mud_(planMud(roads_)),
      terrain_(relief_, roads_, mud_) {
    // placeTrees must come after placeLamps, because it reads lamps_ to keep trees away from the
    // posts.
    placeSpawnPoints();
    placeStations();
    placeCheckPoints();
    placeRescuePoints();
    placeLogSpots();
    placeLamps();
    placeTrees();
}

// Returns the 1-based numbers that levels use, not indices. With the present plan these are 2, 3
// and 6.
std::vector<int> MapLayout::sawmillFinishPoints() const {
    std::vector<int> out;
    for (const SpawnPoint& s : spawnPoints_)
        if (s.sawmillZone) out.push_back(s.number);
    return out;
}

std::vector<int> MapLayout::deliveryPoints() const {
    std::vector<int> out;
    for (const SpawnPoint& s : spawnPoints_)
        if (s.deliveryZone) out.push_back(s.number);
    return out;
}

void MapLayout::placeSpawnPoints() {
    int k = 0;
    for (const SpawnPlan& plan : kSpawnPlan) {
        const glm::vec2 dir = exitDirection(roads_, plan.place, roadOrThrow(roads_, plan.road));
        // The right-hand side of the heading: facing +Z, (0, 1), gives (1, 0), which is +X. A
        // negative `side` therefore goes left.
        const glm::vec2 right(dir.y, -dir.x);
        const glm::vec2 p = roads_.places()[plan.place].centre + dir * plan.along + right * plan.side;
        SpawnPoint s;
        // Levels refer to this number, so a row inserted in the middle of the plan renumbers every
        // later spawn point; new rows belong at the end.
        s.number = k + 1;
        s.name = plan.name;
        s.position = {p.x, groundHeight(p.x, p.y) + kSpawnClearance, p.y};
        s.yawDegrees = yawFromDirection(dir);
        // Compared with the 0-based index and not the number: spawn point 5 is index 4.
        s.deliveryZone = k != kNoDeliveryIndices[0] && k != kNoDeliveryIndices[1];
        s.sawmillZone = plan.place == kSawmill;
        spawnPoints_.push_back(s);
        ++k;
    }
}

void MapLayout::placeStations() {
    for (const Place& p : roads_.places()) {
        if (p.kind != PlaceKind::RefuelStation && p.kind != PlaceKind::RepairStation) continue;
        Station s;
        s.kind = p.kind == PlaceKind::RefuelStation ? StationKind::Refuel : StationKind::Repair;
        s.name = p.name;
        s.position = {p.centre.x, groundHeight(p.centre.x, p.centre.y), p.centre.y};
        // The subtraction recovers the place's index and works only while p is a reference into
        // the vector; a copy would break it.
        s.yawDegrees = yawFromDirection(throughDirection(roads_, int(&p - roads_.places().data())));
        stations_.push_back(s);
    }
}

void MapLayout::placeCheckPoints() {
    int ind = 1;
    for (const AlongPlan& plan : kCheckPointPlan) {
        CheckPointSpot c;
        // Numbers follow the row order from 1 and are what route lists name, so reordering the
        // plan would change existing routes.
        c.ind = ind++;
        glm::vec2 p, dir;
        if (plan.road) {
            const Road& road = roads_.roads()[roadOrThrow(roads_, plan.road)];
            const glm::vec3 q = road.pointAt(plan.fraction);
            p = {q.x, q.z};
            dir = road.directionAt(plan.fraction);
            // Adding 0.5 rounds to the nearest whole percent, so 0.35 reads as 35% even if the
            // product falls just short of 35.
            c.name = std::string(plan.road) + " " + std::to_string(int(plan.fraction * 100.0f + 0.5f)) + "%";
        } else {
            // Without a road, the checkpoint stands at the centre of the place, and its heading
            // comes from the roads that meet there.
            const int pi = static_cast<int>(plan.fraction);
            const Place& place = roads_.places()[pi];
            p = place.centre;
            dir = throughDirection(roads_, pi);
            c.name = place.name;
        }
        c.position = {p.x, groundHeight(p.x, p.y) + kSpawnClearance, p.y};
        c.yawDegrees = yawFromDirection(dir);
        checkPoints_.push_back(c);
    }
}

void MapLayout::placeRescuePoints() {
    for (const AlongPlan& plan : kRescuePlan) {
        const Road& road = roads_.roads()[roadOrThrow(roads_, plan.road)];
        const glm::vec3 q = road.pointAt(plan.fraction);
        RescuePoint r;
        // Rescue points lie at ground height itself, without the clearance that spawn points and
        // checkpoints add.
        r.position = {q.x, groundHeight(q.x, q.z), q.z};
        r.yawDegrees = yawFromDirection(road.directionAt(plan.fraction));
        rescuePoints_.push_back(r);
    }
}

void MapLayout::placeLogSpots() {
    for (size_t pi = 0; pi < roads_.places().size(); ++pi) {
        const Place& place = roads_.places()[pi];
        if (place.kind != PlaceKind::LoggingSite) continue;
        // The log yard faces the widest gap between the roads that leave the site.
        std::vector<float> angles;
        for (size_t r = 0; r < roads_.roads().size(); ++r) {
            const Road& road = roads_.roads()[r];
            if (road.from != int(pi) && road.to != int(pi)) continue;
            const glm::vec2 d = exitDirection(roads_, int(pi), int(r));
            // This angle runs from +X towards +Z, unlike a yaw, which starts at +Z. The cos and
            // sin below undo it, and only then is a yaw taken.
            angles.push_back(std::atan2(d.y, d.x));
        }
        std::sort(angles.begin(), angles.end());
        // Any real gap beats -1, so one is picked as soon as a road exists. With no roads the yard
        // stays at angle 0, towards +X.
        float yard = 0.0f, widest = -1.0f;
        for (size_t k = 0; k < angles.size(); ++k) {
            const float a = angles[k];
            // The last gap wraps round to the first angle plus a full turn. For angles -1.5, 0 and
            // 1 the gaps are 1.5, 1 and about 3.78, so the yard faces the middle of the last,
            // about 2.89. A single road leaves a full turn, which puts the yard opposite it.
            const float b = k + 1 < angles.size() ? angles[k + 1] : angles[0] + 6.2831853f;
            if (b - a > widest) {
                widest = b - a;
                yard = 0.5f * (a + b);
            }
        }
        const glm::vec2 dir(std::cos(yard), std::sin(yard));
        const glm::vec2 across(dir.y, -dir.x);
        // Four spots in a row across the yard, 6 m apart, with the row 15 m out from the centre of
        // the pad.
        for (float offset : {-9.0f, -3.0f, 3.0f, 9.0f}) {
            const glm::vec2 p = place.centre + dir * 15.0f + across * offset;
            LogSpawnSpot s;
            s.position = {p.x, groundHeight(p.x, p.y), p.y};
            s.yawDegrees = yawFromDirection(dir);
            s.place = int(pi);
            logSpots_.push_back(s);
        }
    }
}

void MapLayout::placeLamps() {
    // The 4.5 equals the default half width of a road and 2.5 is the margin, so a lamp needs more
    // than 7 m. The nearest road counts, whichever it is, so a lamp meant for one road is also
    // dropped if it would stand on another.
    auto offRoad = [&](glm::vec2 p) { return roads_.nearest(p, 30.0f).distance > 4.5f + 2.5f; };
    auto facing = [&](glm::vec2 p, glm::vec2 target) {
        Lamp l;
        l.position = {p.x, groundHeight(p.x, p.y), p.y};
        l.yawDegrees = yawFromDirection(target - p);
        return l;
    };
    for (const Place& place : roads_.places()) {
        if (place.kind == PlaceKind::Junction || place.kind == PlaceKind::Lookout) continue;
        // A ring of lamps round the pad, leaving the road openings dark.
        const float r = place.padRadius + 2.0f;
        // One lamp for each full 26 m of the ring, but at least four. A pad radius of 38 m gives a
        // ring of about 251 m and 9 lamps; 16 m gives about 113 m and 4.
        const int count = std::max(4, static_cast<int>(6.2831853f * r / 26.0f));
        for (int k = 0; k < count; ++k) {
            const float a = 6.2831853f * k / count;
            const glm::vec2 p = place.centre + r * glm::vec2(std::cos(a), std::sin(a));
            if (offRoad(p)) lamps_.push_back(facing(p, place.centre));
        }
    }
    // Lamps beside the roads out of the depot and the sawmill, on alternate sides.
    for (const Road& road : roads_.roads()) {
        // Each end is tested separately, so a road joining the depot to the sawmill would be lit
        // from both.
        for (int end = 0; end < 2; ++end) {
            const Place& place = roads_.places()[end == 0 ? road.from : road.to];
            if (place.kind != PlaceKind::Depot && place.kind != PlaceKind::Sawmill) continue;
            int side = 1;
            // Lamps stand 20, 50, 80 and 110 m beyond the pad's edge, four at most. Stopping at
            // half the length keeps the rows from the two ends from overlapping.
            for (float s = place.padRadius + 20.0f; s < place.padRadius + 130.0f && s < 0.5f * road.length();
                 s += 30.0f) {
                // Distances from the far end are mirrored, since fractions count from `from`.
                const float f = end == 0 ? s / road.length() : 1.0f - s / road.length();
                const glm::vec3 q = road.pointAt(f);
                const glm::vec2 d = road.directionAt(f);
                const glm::vec2 c(q.x, q.z);
                const glm::vec2 p = c + glm::vec2(d.y, -d.x) * (road.halfWidth + 3.0f) * float(side);
                // The side changes even when the lamp is then dropped, so the alternation stays
                // tied to the distance along the road.
                side = -side;
                if (offRoad(p)) lamps_.push_back(facing(p, c));
            }
        }
    }
}

void MapLayout::placeTrees() {
    // One candidate per cell of a jittered grid, kept where the forest is thick enough and
    // clear of the roads, the pads and the steep banks.
    SplitMix64 rng(seed_ * 7919ull + 17ull);
    const float cell = 7.0f;
    // Jitter can add up to one cell beyond the last grid line, so trees still end about 7 m inside
    // the edge of the relief.
    const float limit = Relief::kHalfExtent - 14.0f;
    for (float z = -limit; z < limit; z += cell) {
        for (float x = -limit; x < limit; x += cell) {
            // All random values of a cell are drawn before the first test, so a rejected tree uses
            // up as many as a planted one. Moving a draw below a `continue` would change the trees
            // in the cells that follow.
            const float px = x + rng.range(0.0f, cell), pz = z + rng.range(0.0f, cell);
            const float keep = rng.unit(), yaw = rng.range(0.0f, 360.0f), scale = rng.range(0.8f, 1.3f);
            const float pick = rng.unit();
            const float density = relief_.forestDensity(px, pz);
            // Squaring thins the forest quickly towards its edges: a density of 1 keeps about 95%
            // of the candidates, 0.5 only about 24%.
            if (keep > 0.95f * density * density) continue;
            const glm::vec2 p(px, pz);
            // No trunk stands within 9 m of a road: the 4.5 m half width and as much again beside
            // it.
            if (roads_.nearest(p, 20.0f).distance < 4.5f + 4.5f) continue;
            bool nearPad = false;
            for (const Place& place : roads_.places())
                if (glm::length(p - place.centre) < place.padRadius + 6.0f) nearPad = true;
            if (nearPad) continue;
            // The y of a unit normal is the cosine of the slope, so 0.82 turns away ground steeper
            // than about 35 degrees.
            if (terrain_.normal(px, pz).y < 0.82f) continue;
            bool nearLamp = false;
            // Only the horizontal distance counts here; heights are ignored.
            for (const Lamp& l : lamps_)
                if (glm::length(p - glm::vec2(l.position.x, l.position.z)) < 3.0f) nearLamp = true;
            if (nearLamp) continue;
            TreeSpot t;
            t.position = {px, groundHeight(px, pz), pz};
            t.yawDegrees = yaw;
            t.scale = scale;
            // One draw splits the kinds into about 50% spruce, 30% pine and 20% birch.
            t.kind = pick < 0.5f ? 0 : (pick < 0.8f ? 1 : 2);
            trees_.push_back(t);
        }
    }
}

}  // namespace loghaul::content
