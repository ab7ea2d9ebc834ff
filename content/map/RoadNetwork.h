#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "content/map/MapFeatures.h"
#include "content/map/SegmentGrid.h"

namespace loghaul::content {

class Relief;

// The dirt roads between the places, with a height profile that a heavy truck can climb.
class RoadNetwork {
  public:
    // Steepest grade the profile allows (rise over run); the bilinear terrain adds a little.
    static constexpr float kMaxGrade = 0.10f;
    static constexpr float kPointSpacing = 2.0f;
    // Width of the band beside the road over which the ground blends back to the natural relief.
    static constexpr float kShoulder = 10.0f;
    // Width over which a pad blends back to the relief; the roads stay level across it.
    static constexpr float kPadShoulder = 16.0f;

    struct PlaceSpec {
        std::string name;
        PlaceKind kind;
        glm::vec2 centre;
        float padRadius;
    };
    struct RoadSpec {
        std::string name;
        int from, to;
        std::vector<glm::vec2> via;  // interior control points, from -> to
    };
    struct Hit {
        int road = -1;
        int segment = -1;  // between points[segment] and points[segment + 1]
        float t = 0.0f;
        float distance = 0.0f;  // horizontal, from the centreline
        float height = 0.0f;    // of the road surface at the closest point
    };

    RoadNetwork(const Relief& relief, std::vector<PlaceSpec> places, const std::vector<RoadSpec>& roads,
                std::uint64_t seed);

    const std::vector<Place>& places() const { return places_; }
    const std::vector<Road>& roads() const { return roads_; }
    int placeIndex(const std::string& name) const;  // -1 when there is none
    int roadIndex(const std::string& name) const;

    // The nearest point of each road within `radius` of p (x, z), ordered by road.
    void nearestPerRoad(glm::vec2 p, float radius, std::vector<Hit>& out) const;
    // The nearest road point within `radius`; road -1 when none.
    Hit nearest(glm::vec2 p, float radius = 2000.0f) const;
    // Shortest way from a to b along the roads, plus the straight legs onto the nearest roads.
    float travelDistance(glm::vec2 a, glm::vec2 b) const;

  private:
    void buildCentreline(Road& road, const RoadSpec& spec, std::uint64_t seed) const;
    void balancePlaceHeights();
    void buildProfile(Road& road, const Relief& relief) const;

    std::vector<Place> places_;
    std::vector<Road> roads_;
    SegmentGrid grid_;
    // Travel graph: each road point is a vertex; places join the ends of their roads.
    std::vector<int> vertexOffset_;
    std::vector<std::vector<std::pair<int, float>>> adjacency_;
};

}  // namespace loghaul::content
