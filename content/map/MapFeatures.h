#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

// Plain records of what stands on the map. Positions are world metres (Y up, Z forward, X right);
// headings are yaw angles in degrees about Y, 0 facing +Z and 90 facing +X.
namespace loghaul::content {

inline glm::vec3 forwardFromYaw(float yawDegrees) {
    const float r = glm::radians(yawDegrees);
    return {std::sin(r), 0.0f, std::cos(r)};
}

// The yaw in [0, 360) that faces along a horizontal direction.
inline float yawFromDirection(glm::vec2 xz) {
    float yaw = glm::degrees(std::atan2(xz.x, xz.y));
    if (yaw < 0.0f) yaw += 360.0f;
    if (yaw >= 360.0f) yaw -= 360.0f;
    return yaw;
}

enum class PlaceKind { Depot, Sawmill, LoggingSite, Junction, RefuelStation, RepairStation, Lookout };

// A node of the road network with its flat pad.
struct Place {
    std::string name;
    PlaceKind kind = PlaceKind::Junction;
    glm::vec2 centre{0.0f};  // x, z
    float padRadius = 0.0f;
    float height = 0.0f;  // of the flat pad
};

// A dirt road between two places: its centreline, resampled about every 2 m, with the height of
// the road surface in y.
struct Road {
    std::string name;
    int from = 0;  // index into the places
    int to = 0;
    float halfWidth = 4.5f;
    std::vector<glm::vec3> points;
    std::vector<float> distance;  // along the road to each point, from `from`

    float length() const { return distance.empty() ? 0.0f : distance.back(); }
    // Point and horizontal direction of travel (from -> to) at a fraction of the length.
    glm::vec3 pointAt(float fraction) const;
    glm::vec2 directionAt(float fraction) const;
};

struct SpawnPoint {
    int number = 0;  // 1-based, as levels name it
    std::string name;
    glm::vec3 position{0.0f};  // kept a little above the ground
    float yawDegrees = 0.0f;
    bool deliveryZone = false;  // loads carried into it in freeride are taken away
    bool sawmillZone = false;
};

struct CheckPointSpot {
    int ind = 0;  // the number route lists use
    std::string name;
    glm::vec3 position{0.0f};  // a little above the road, where a reset puts the car
    float yawDegrees = 0.0f;   // along the road
};

enum class StationKind { Refuel, Repair };

struct Station {
    StationKind kind = StationKind::Refuel;
    std::string name;
    glm::vec3 position{0.0f};  // centre of the trigger volume, on the road
    float yawDegrees = 0.0f;
    float triggerRadius = 9.0f;
};

struct RescuePoint {
    glm::vec3 position{0.0f};
    float yawDegrees = 0.0f;
    float triggerRadius = 6.0f;
};

// Soft ground: the terrain below is hollowed by `depth` so the mud mesh on top can be pressed in.
struct MudPatch {
    glm::vec3 centre{0.0f};  // y: the mud surface
    float radius = 8.0f;
    float depth = 0.5f;
};

struct TreeSpot {
    glm::vec3 position{0.0f};  // foot of the trunk
    float yawDegrees = 0.0f;
    float scale = 1.0f;
    int kind = 0;  // 0 spruce, 1 pine, 2 birch
};

// Where freeride logs appear; the box is the area cleared before a new log is placed.
struct LogSpawnSpot {
    glm::vec3 position{0.0f};
    float yawDegrees = 0.0f;
    glm::vec3 boxSize{4.0f, 2.0f, 8.0f};
    int place = 0;  // the logging site
};

struct Lamp {
    glm::vec3 position{0.0f};  // foot of the post
    float yawDegrees = 0.0f;   // facing the road
    float height = 6.0f;
};

}  // namespace loghaul::content
