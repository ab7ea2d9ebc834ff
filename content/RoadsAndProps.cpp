/*
 * Stands the buildings, stations and rescue points of the map layout in the scene. For each place,
 * the directions already used by roads and placed points are gathered; each prop then takes the
 * widest gap left and adds its own direction to the list, so the order of the calls decides the
 * layout. What is drawn goes into meshes laid out in map coordinates, while collisions come from
 * separate undrawn boxes. Stations and rescue points are trigger spheres with a sign beside them,
 * and their objects are handed back in Built.
 */
#include "content/RoadsAndProps.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/ContentNames.h"
#include "content/GameContent.h"
#include "content/MeshBuilder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/math/Angles.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"

namespace loghaul::content {

using namespace platform;

namespace {

const glm::vec4 kWall(0.62f, 0.55f, 0.45f, 1), kPlank(0.47f, 0.33f, 0.20f, 1),
    kRoofRed(0.50f, 0.16f, 0.12f, 1);
const glm::vec4 kRoofGrey(0.30f, 0.32f, 0.34f, 1), kMetal(0.55f, 0.58f, 0.60f, 1),
    kDoor(0.22f, 0.20f, 0.18f, 1);
const glm::vec4 kLogEnd(0.80f, 0.64f, 0.42f, 1), kBark(0.38f, 0.27f, 0.17f, 1), kFuel(0.85f, 0.75f, 0.15f, 1);
const glm::vec4 kRepair(0.15f, 0.40f, 0.70f, 1), kRescue(0.95f, 0.45f, 0.08f, 1),
    kWhite(0.92f, 0.92f, 0.90f, 1);

// Measured in radians from +Z towards +X: (0, 1) gives 0 and (1, 0) a quarter turn. The swapped
// atan2 arguments keep it in step with the sine and cosine in padSpot.
float angleOf(glm::vec2 d) {
    return std::atan2(d.x, d.y);
}

// The shorter way round between two angles, from 0 to pi: 350 and 10 degrees are 340 apart one
// way, so the result is 20.
float angularGap(float a, float b) {
    float d = std::fmod(std::abs(a - b), 2.0f * 3.14159265f);
    return std::min(d, 2.0f * 3.14159265f - d);
}

// A building, solid: walls and a roof (local origin on the ground at its centre, door on +Z).
void building(MeshBuilder& b, const glm::mat4& at, const glm::vec3& size, const glm::vec4& wall,
              const glm::vec4& roofColour) {
    b.box(at * MeshBuilder::place({0, size.y / 2, 0}), size, wall);
    // The roof is turned a quarter about Y, so its width and length are passed swapped. The added
    // 0.6 makes it overhang the walls by 0.3 on each side.
    b.roof(at * MeshBuilder::place({0, size.y, 0}, glm::vec3(0, 90, 0)),
           {size.z + 0.6f, size.y * 0.35f, size.x + 0.6f}, roofColour);
    // The door's centre is 0.02 outside the wall face; flush with it, the two surfaces would
    // flicker.
    b.box(at * MeshBuilder::place({0, size.y * 0.35f, size.z / 2 + 0.02f}),
          {size.x * 0.4f, size.y * 0.7f, 0.05f}, kDoor);
}

// Logs lie along local Z, `base` of them at the bottom and one fewer in each row above: a base of
// 4 gives 4 + 3 + 2 + 1 = 10. This only draws them; the caller adds the collider.
void logPile(MeshBuilder& b, const glm::mat4& at, int base) {
    const float r = 0.22f, l = 4.0f;
    for (int row = 0; row < base; ++row)
        for (int k = 0; k < base - row; ++k) {
            // Centres each row on x = 0, so a row sits in the grooves of the one below. With four
            // logs x runs from -0.66 to 0.66 in steps of 0.44.
            const float x = (k - (base - row - 1) / 2.0f) * 2 * r;
            const glm::mat4 m = at * MeshBuilder::place({x, r + row * 1.7f * r, -l / 2}, glm::vec3(90, 0, 0));
            b.cylinder(m, r, l, 7, kBark);
            // A thinner cylinder that sticks out 0.01 at both ends shows as the cut wood inside
            // the bark.
            b.cylinder(m * MeshBuilder::place({0, -0.01f, 0}), r * 0.8f, l + 0.02f, 7, kLogEnd);
        }
}

// Takes a world position on the ground. The box centre is raised by half the height, so the
// collider stands on that point instead of being sunk halfway into it.
void solidBox(Scene& scene, Transform& parent, const std::string& name, const glm::vec3& position, float yaw,
              const glm::vec3& size) {
    GameObject& o = scene.create(name, &parent);
    o.layer = layers::Buildings;
    o.transform().setPosition(position);
    o.transform().setEulerAngles({0, yaw, 0});
    auto& c = o.addComponent<BoxCollider>();
    c.setSize(size);
    c.setCenter({0, size.y / 2, 0});
}

// The sphere is centred on the point itself and, as a trigger, reports what enters without
// stopping it.
GameObject& trigger(Scene& scene, Transform& parent, const std::string& name, const glm::vec3& position,
                    float radius) {
    GameObject& o = scene.create(name, &parent);
    o.layer = layers::IgnoreRaycast;
    o.transform().setPosition(position);
    auto& s = o.addComponent<SphereCollider>();
    s.setRadius(radius);
    s.setTrigger(true);
    return o;
}

// Directions from a place's centre that are taken: its road exits and the points placed on it.
std::vector<float> takenDirections(const MapLayout& map, int placeIndex) {
    // `placeIndex` must be the place's index in roads().places(), because the roads name their
    // ends by it.
    const RoadNetwork& roads = map.roads();
    const Place& p = roads.places()[placeIndex];
    std::vector<float> taken;
    for (const Road& r : roads.roads()) {
        if (r.from != placeIndex && r.to != placeIndex) continue;
        for (const glm::vec3& q : r.points) {
            const glm::vec2 d = glm::vec2(q.x, q.z) - p.centre;
            const float len = glm::length(d);
            // Road points near the centre say little about where the road leaves, and distant ones
            // may have curved away. With a pad radius of 20, points between 10 and 32 from the
            // centre count.
            if (len > p.padRadius * 0.5f && len < p.padRadius + 12) taken.push_back(angleOf(d));
        }
    }
    auto near = [&](const glm::vec3& q) {
        const glm::vec2 d = glm::vec2(q.x, q.z) - p.centre;
        // A point within 1 of the centre has no useful direction, so it blocks none.
        if (glm::length(d) < p.padRadius + 4 && glm::length(d) > 1) taken.push_back(angleOf(d));
    };
    for (const SpawnPoint& s : map.spawnPoints()) near(s.position);
    for (const LogSpawnSpot& s : map.logSpawnPoints()) near(s.position);
    for (const CheckPointSpot& c : map.checkPoints()) near(c.position);
    return taken;
}

// The free direction farthest (in angle) from everything taken.
float freeDirection(std::vector<float>& taken) {
    // Tries 72 directions, 5 degrees apart, and keeps the one whose nearest taken neighbour is
    // farthest away. If only 0 degrees is taken, the answer is 180.
    float best = 0, bestGap = -1;
    for (int k = 0; k < 72; ++k) {
        const float a = k * 5.0f * 3.14159265f / 180.0f;
        // Larger than any possible gap (at most pi), so with nothing taken the first candidate, 0,
        // wins.
        float gap = 10;
        for (float t : taken) gap = std::min(gap, angularGap(a, t));
        if (gap > bestGap) {
            bestGap = gap;
            best = a;
        }
    }
    // Recording the choice keeps the next prop on this pad away from it. Only angles are compared,
    // so the sizes of the props play no part.
    taken.push_back(best);
    return best;
}

// Puts a building of `size` on the pad at a free direction, facing the centre; returns its yaw.
glm::vec3 padSpot(const MapLayout& map, const Place& p, std::vector<float>& taken, float distance,
                  float& yaw) {
    // The ground position is the return value; the yaw comes back through the reference. A free
    // direction of 90 degrees puts the spot on the +X side with a yaw of 270, so local +Z looks
    // back at the centre.
    const float a = freeDirection(taken);
    const glm::vec2 d(std::sin(a), std::cos(a));
    const glm::vec2 at = p.centre + d * distance;
    yaw = glm::degrees(a) + 180.0f;
    return {at.x, map.groundHeight(at.x, at.y), at.y};
}

}  // namespace

RoadsAndProps::Built RoadsAndProps::build(Scene& scene, GameContent& content, Transform* parent) {
    const MapLayout& map = content.map();
    Built out;
    GameObject& places = scene.create("Places", parent);
    out.places = &places;
    // Collects the look of every place, to be drawn as a single mesh.
    MeshBuilder look;

    const auto& list = map.roads().places();
    for (size_t pi = 0; pi < list.size(); ++pi) {
        const Place& p = list[pi];
        std::vector<float> taken = takenDirections(map, static_cast<int>(pi));
        GameObject& group = scene.create(p.name, &places.transform());
        float yaw = 0;
        // Each call uses up a free direction, so swapping two calls for the same place moves both
        // props. The yaw is shared and overwritten every time.
        auto put = [&](const glm::vec3& size, float distance, const glm::vec4& wall,
                       const glm::vec4& roofColour, const std::string& name) {
            const glm::vec3 at = padSpot(map, p, taken, distance, yaw);
            // Drawn 0.3 lower and 0.3 taller than the collider, so uneven ground does not show a
            // gap under the walls. The 6.5 high hall is drawn 6.8 high from 0.3 below ground, and
            // its wall top still matches the box.
            building(look, MeshBuilder::place(at - glm::vec3(0, 0.3f, 0), glm::vec3(0, yaw, 0)),
                     size + glm::vec3(0, 0.3f, 0), wall, roofColour);
            solidBox(scene, group.transform(), name, at, yaw, size);
        };
        auto pile = [&](float distance, int base, const std::string& name) {
            const glm::vec3 at = padSpot(map, p, taken, distance, yaw);
            // The extra 90 degrees lays the logs across the line to the pad's centre. The collider
            // is one box round the whole stack: for a base of 4, 1.76 wide, 1.52 high and 4 long.
            logPile(look, MeshBuilder::place(at, glm::vec3(0, yaw + 90, 0)), base);
            solidBox(scene, group.transform(), name, at, yaw + 90, {base * 0.44f, base * 0.38f, 4.0f});
        };
        switch (p.kind) {
            case PlaceKind::Depot:
                put({16, 6.5f, 11}, p.padRadius * 0.7f, kWall, kRoofRed, "DepotHall");
                put({6, 3.2f, 5}, p.padRadius * 0.72f, {0.75f, 0.72f, 0.62f, 1}, kRoofGrey, "DepotOffice");
                pile(p.padRadius * 0.6f, 4, "DepotLogPile");
                break;
            case PlaceKind::Sawmill:
                put({26, 9, 15}, p.padRadius * 0.68f, {0.55f, 0.50f, 0.44f, 1}, kRoofGrey, "SawmillHall");
                {
                    const glm::vec3 at = padSpot(map, p, taken, p.padRadius * 0.75f, yaw);
                    look.cylinder(MeshBuilder::place(at), 0.9f, 18, 10, {0.45f, 0.30f, 0.25f, 1});
                    // The box is as wide as the chimney's diameter, 2 x 0.9, and since the chimney
                    // is round its yaw can stay 0.
                    solidBox(scene, group.transform(), "SawmillChimney", at, 0, {1.8f, 18, 1.8f});
                }
                pile(p.padRadius * 0.55f, 5, "SawmillLogPile1");
                pile(p.padRadius * 0.55f, 4, "SawmillLogPile2");
                break;
            case PlaceKind::LoggingSite:
                put({5, 3, 4}, p.padRadius * 0.75f, kPlank, kRoofGrey, "Cabin");
                pile(p.padRadius * 0.6f, 3, "StackedLogs");
                break;
            case PlaceKind::RefuelStation: {
                // The canopy, posts and pumps share one spot and one matrix, so the station turns
                // as a whole. Only the pumps get colliders.
                const glm::vec3 at = padSpot(map, p, taken, p.padRadius * 0.7f, yaw);
                const glm::mat4 m = MeshBuilder::place(at, glm::vec3(0, yaw, 0));
                look.box(m * MeshBuilder::place({0, 4.6f, 0}), {7, 0.35f, 5}, kFuel);
                for (float x : {-3.2f, 3.2f})
                    for (float z : {-2.2f, 2.2f})
                        look.box(m * MeshBuilder::place({x, 2.3f, z}), {0.25f, 4.6f, 0.25f}, kWhite);
                for (float x : {-1.4f, 1.4f}) {
                    look.box(m * MeshBuilder::place({x, 0.9f, 0}), {0.7f, 1.8f, 0.5f},
                             {0.85f, 0.15f, 0.1f, 1});
                    // solidBox wants a world position, so the pump's local offset goes through the
                    // station's matrix first.
                    solidBox(scene, group.transform(), "Pump", glm::vec3(m * glm::vec4(x, 0, 0, 1)), yaw,
                             {0.7f, 1.8f, 0.5f});
                }
                break;
            }
            case PlaceKind::RepairStation:
                put({9, 5, 8}, p.padRadius * 0.75f, {0.80f, 0.80f, 0.78f, 1}, kRepair, "Garage");
                break;
            case PlaceKind::Lookout: {
                const glm::vec3 at = padSpot(map, p, taken, p.padRadius * 0.6f, yaw);
                const glm::mat4 m = MeshBuilder::place(at, glm::vec3(0, yaw, 0));
                for (float x : {-1.5f, 1.5f})
                    for (float z : {-1.5f, 1.5f})
                        look.box(m * MeshBuilder::place({x, 3, z}), {0.25f, 6, 0.25f}, kPlank);
                look.box(m * MeshBuilder::place({0, 6, 0}), {3.6f, 0.25f, 3.6f}, kPlank);
                look.roof(m * MeshBuilder::place({0, 8, 0}), {4, 1.2f, 4}, kRoofRed);
                // One box fills the space between the posts up to the platform; the posts' outer
                // faces are 3.25 apart.
                solidBox(scene, group.transform(), "LookoutTower", at, yaw, {3.3f, 6, 3.3f});
                break;
            }
            case PlaceKind::Junction: {
                // The signpost stands 2 beyond the pad's edge and is drawn without a collider.
                const glm::vec3 at = padSpot(map, p, taken, p.padRadius + 2, yaw);
                const glm::mat4 m = MeshBuilder::place(at, glm::vec3(0, yaw, 0));
                look.box(m * MeshBuilder::place({0, 1.3f, 0}), {0.15f, 2.6f, 0.15f}, kPlank);
                look.box(m * MeshBuilder::place({0, 2.3f, 0}, glm::vec3(0, 35, 0)), {1.6f, 0.35f, 0.06f},
                         kWhite);
                look.box(m * MeshBuilder::place({0, 1.85f, 0}, glm::vec3(0, -40, 0)), {1.6f, 0.35f, 0.06f},
                         kWhite);
                break;
            }
        }
    }
    // The vertices are already in map coordinates, so "Places" has to stay at the origin,
    // unturned, for the drawing to line up with the colliders.
    places.addComponent<MeshRenderer>(look.build("Buildings"));

    // Stations: a trigger volume on the road where the offer is made.
    GameObject& stations = scene.create("Stations", parent);
    out.stations = &stations;
    // Each kind is numbered from 1 on its own, whatever order the layout lists them in.
    int refuel = 0, repair = 0;
    for (const Station& s : map.stations()) {
        const bool fuel = s.kind == StationKind::Refuel;
        const std::string name =
            fuel ? "RefuelStation" + std::to_string(++refuel) : "RepairStation" + std::to_string(++repair);
        GameObject& o = trigger(scene, stations.transform(), name, s.position, s.triggerRadius);
        o.transform().setEulerAngles({0, s.yawDegrees, 0});
        (fuel ? out.refuelStations : out.repairStations).emplace_back(o);
        // A sign over the lane: a tall post with a coloured board.
        MeshBuilder sign;
        // The station's local +X in the world: yaw 0 gives (1, 0, 0) and yaw 90 gives (0, 0, -1).
        // The post stands 7 along it, beside the trigger's centre.
        const glm::vec3 side =
            glm::vec3(std::cos(glm::radians(s.yawDegrees)), 0, -std::sin(glm::radians(s.yawDegrees)));
        const glm::vec3 foot = s.position + side * 7.0f;
        sign.box(MeshBuilder::place(foot + glm::vec3(0, 2.5f, 0)), {0.2f, 5, 0.2f}, kMetal);
        sign.box(MeshBuilder::place(foot + glm::vec3(0, 5.2f, 0), glm::vec3(0, s.yawDegrees, 0)),
                 {2.2f, 1.2f, 0.12f}, fuel ? kFuel : kRepair);
        GameObject& look2 = scene.create("Sign", &o.transform());
        look2.addComponent<MeshRenderer>(sign.build(name + "Sign"));
        // The sign's vertices are in world coordinates but its object hangs under the moved and
        // turned station. Resetting the world pose keeps that offset from being applied twice.
        look2.transform().setPosition(glm::vec3(0));
        look2.transform().setRotation(glm::quat(1, 0, 0, 0));
    }

    // Rescue points: where the tow service remembers the truck.
    GameObject& rescue = scene.create(names::RescuePoints, parent);
    out.rescuePoints = &rescue;
    // All rescue signs share one mesh. It hangs under the group and not under the single triggers,
    // so it needs no pose reset as the station signs do.
    MeshBuilder posts;
    int n = 0;
    for (const RescuePoint& r : map.rescuePoints()) {
        GameObject& o = trigger(scene, rescue.transform(), "RescuePoint" + std::to_string(++n), r.position,
                                r.triggerRadius);
        o.transform().setEulerAngles({0, r.yawDegrees, 0});
        out.rescuePointList.emplace_back(o);
        const glm::vec3 side =
            glm::vec3(std::cos(glm::radians(r.yawDegrees)), 0, -std::sin(glm::radians(r.yawDegrees)));
        const glm::vec3 foot = r.position + side * 6.0f;
        posts.box(MeshBuilder::place(foot + glm::vec3(0, 1.4f, 0)), {0.15f, 2.8f, 0.15f}, kWhite);
        // The 45 degrees about Z stand the square board on its corner, as a diamond.
        posts.box(MeshBuilder::place(foot + glm::vec3(0, 2.8f, 0), glm::vec3(0, r.yawDegrees, 45)),
                  {0.8f, 0.8f, 0.08f}, kRescue);
    }
    GameObject& rescueLook = scene.create("RescueSigns", &rescue.transform());
    rescueLook.addComponent<MeshRenderer>(posts.build("RescueSigns"));
    return out;
}

}  // namespace loghaul::content
