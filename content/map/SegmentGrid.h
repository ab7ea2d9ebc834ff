#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace loghaul::content {

// A uniform grid over 2-D line segments, so "which segments are near this point" does not scan
// every road. Each segment carries an owner id (the road) and an index (within the road).
class SegmentGrid {
  public:
    struct Hit {
        int owner = -1;
        int index = -1;
        float t = 0.0f;  // 0..1 along the segment
        float distance = 0.0f;
    };

    SegmentGrid(glm::vec2 minCorner, glm::vec2 maxCorner, float cellSize);

    void add(glm::vec2 a, glm::vec2 b, int owner, int index);
    // The nearest segment of each owner within `radius`, appended to `out` (cleared first).
    void nearestPerOwner(glm::vec2 p, float radius, std::vector<Hit>& out) const;
    // The nearest segment within `radius`; owner -1 when there is none.
    Hit nearest(glm::vec2 p, float radius) const;

  private:
    struct Segment {
        glm::vec2 a, b;
        int owner, index;
    };
    template <typename F>
    void visit(glm::vec2 p, float radius, F&& f) const;
    int cellIndex(int cx, int cz) const { return cz * cellsX_ + cx; }

    glm::vec2 min_;
    float cell_;
    int cellsX_, cellsZ_;
    std::vector<Segment> segments_;
    std::vector<std::vector<int>> cells_;
    mutable std::vector<std::uint32_t> stamp_;
    mutable std::uint32_t visit_ = 0;
};

}  // namespace loghaul::content
