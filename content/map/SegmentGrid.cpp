/*
 * Answers nearest-segment queries by looking only at the grid cells around a point. add() lists a
 * segment's id in the cells its bounding box touches; both queries go through visit(), which
 * measures exact distances and passes hits within the radius to a callback. The queries are const
 * but write the shared stamps and visit counter, so one grid must not serve two threads at once.
 */
#include "content/map/SegmentGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace loghaul::content {

namespace {

SegmentGrid::Hit closest(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A zero-length segment takes t = 0, which avoids dividing by zero. For a = (0, 0), b = (10,
    // 0), the point (4, 3) gives t = 0.4 and distance 3, while (13, 4) clamps to t = 1 and
    // distance 5.
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    SegmentGrid::Hit h;
    h.t = t;
    h.distance = glm::length(p - (a + ab * t));
    return h;
}

}  // namespace

SegmentGrid::SegmentGrid(glm::vec2 minCorner, glm::vec2 maxCorner, float cellSize)
    : min_(minCorner), cell_(cellSize) {
    cellsX_ = std::max(1, static_cast<int>(std::ceil((maxCorner.x - minCorner.x) / cellSize)));
    cellsZ_ = std::max(1, static_cast<int>(std::ceil((maxCorner.y - minCorner.y) / cellSize)));
    cells_.resize(static_cast<size_t>(cellsX_) * cellsZ_);
}

void SegmentGrid::add(glm::vec2 a, glm::vec2 b, int owner, int index) {
    const int id = static_cast<int>(segments_.size());
    segments_.push_back({a, b, owner, index});
    // Zero means not yet visited, because visit() skips 0 as a query number.
    stamp_.push_back(0);
    const glm::vec2 lo = glm::min(a, b) - min_, hi = glm::max(a, b) - min_;
    // Ends outside the grid land in the edge cells. visit() clamps the same way, so such segments
    // are still found.
    const int x0 = std::clamp(static_cast<int>(std::floor(lo.x / cell_)), 0, cellsX_ - 1);
    const int x1 = std::clamp(static_cast<int>(std::floor(hi.x / cell_)), 0, cellsX_ - 1);
    const int z0 = std::clamp(static_cast<int>(std::floor(lo.y / cell_)), 0, cellsZ_ - 1);
    const int z1 = std::clamp(static_cast<int>(std::floor(hi.y / cell_)), 0, cellsZ_ - 1);
    for (int cz = z0; cz <= z1; ++cz)
        for (int cx = x0; cx <= x1; ++cx) cells_[cellIndex(cx, cz)].push_back(id);
}

template <typename F>
void SegmentGrid::visit(glm::vec2 p, float radius, F&& f) const {
    // When the counter wraps to 0, old stamps could match new query numbers, so they are cleared
    // and counting restarts at 1.
    if (++visit_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        visit_ = 1;
    }
    const glm::vec2 q = p - min_;
    const int x0 = std::clamp(static_cast<int>(std::floor((q.x - radius) / cell_)), 0, cellsX_ - 1);
    const int x1 = std::clamp(static_cast<int>(std::floor((q.x + radius) / cell_)), 0, cellsX_ - 1);
    const int z0 = std::clamp(static_cast<int>(std::floor((q.y - radius) / cell_)), 0, cellsZ_ - 1);
    const int z1 = std::clamp(static_cast<int>(std::floor((q.y + radius) / cell_)), 0, cellsZ_ - 1);
    for (int cz = z0; cz <= z1; ++cz) {
        for (int cx = x0; cx <= x1; ++cx) {
            for (int id : cells_[cellIndex(cx, cz)]) {
                // A segment listed in several cells is measured once per query.
                if (stamp_[id] == visit_) continue;
                stamp_[id] = visit_;
                const Segment& s = segments_[id];
                // Cheap box test before the exact distance.
                const glm::vec2 lo = glm::min(s.a, s.b) - radius, hi = glm::max(s.a, s.b) + radius;
                if (p.x < lo.x || p.y < lo.y || p.x > hi.x || p.y > hi.y) continue;
                Hit h = closest(p, s.a, s.b);
                if (h.distance > radius) continue;
                h.owner = s.owner;
                h.index = s.index;
                f(h);
            }
        }
    }
}

void SegmentGrid::nearestPerOwner(glm::vec2 p, float radius, std::vector<Hit>& out) const {
    out.clear();
    visit(p, radius, [&](const Hit& h) {
        for (Hit& o : out) {
            if (o.owner != h.owner) continue;
            // Ties are common where two segments share an end point; the lower index wins,
            // whatever the cell order.
            if (h.distance < o.distance || (h.distance == o.distance && h.index < o.index)) o = h;
            return;
        }
        out.push_back(h);
    });
    // Order must not depend on the grid's visiting order.
    std::sort(out.begin(), out.end(), [](const Hit& a, const Hit& b) { return a.owner < b.owner; });
}

SegmentGrid::Hit SegmentGrid::nearest(glm::vec2 p, float radius) const {
    Hit best;
    best.distance = std::numeric_limits<float>::max();
    visit(p, radius, [&](const Hit& h) {
        if (h.distance < best.distance ||
            (h.distance == best.distance &&
             (h.owner < best.owner || (h.owner == best.owner && h.index < best.index))))
            best = h;
    });
    if (best.owner < 0) best.distance = std::numeric_limits<float>::infinity();
    return best;
}

}  // namespace loghaul::content
