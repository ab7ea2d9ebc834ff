#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace loghaul::content {

class RoadNetwork;

// Ways along the map's roads: each road's centreline points are the graph's vertices, and the places
// join the ends of the roads that meet there. A way starts with a straight leg from where the truck
// is onto the nearest road and ends with one off the road to the goal.
class RoadRoute {
  public:
    explicit RoadRoute(const RoadNetwork& roads);

    const RoadNetwork& roads() const { return roads_; }

    // From `from` to `to` (world points; their heights are kept for the legs off the road). When
    // `heading` (x, z) is given, roads that start behind it cost a turn-around more, so the way
    // prefers to go on in the direction the truck faces.
    std::vector<glm::vec3> path(const glm::vec3& from, const glm::vec3& to, glm::vec2 heading = {0, 0}) const;

    // Metres along a polyline.
    static float length(const std::vector<glm::vec3>& points);

    // What a turn-around costs, in metres of road.
    static constexpr float kTurnAroundCost = 400;

  private:
    struct Edge {
        int to;
        float cost;
    };
    int vertexOf(int road, int point) const { return offset_[static_cast<size_t>(road)] + point; }
    // Vertices where a way may join the roads near `p`, with the cost of getting there.
    std::vector<Edge> joins(const glm::vec3& p, glm::vec2 heading) const;

    const RoadNetwork& roads_;
    std::vector<int> offset_;
    std::vector<glm::vec3> vertices_;
    std::vector<std::vector<Edge>> adjacency_;
};

}  // namespace loghaul::content
