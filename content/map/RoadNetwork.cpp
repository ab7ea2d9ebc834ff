/*
 * Lays out the roads between places, gives them drivable heights and answers nearest-road and
 * travel-distance queries. Construction runs in a fixed order: pad heights from the relief,
 * centrelines in plan, balancing of the pad heights, which needs road lengths, then height
 * profiles, which need the balanced pads. The finished roads feed a segment grid for nearest-road
 * lookups and a graph for shortest paths. Both refer to roads and points by index, so the roads
 * must not be reordered or resampled afterwards.
 */
#include "content/map/RoadNetwork.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "content/map/Relief.h"
#include "content/map/SplitMix64.h"

namespace loghaul::content {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The curve passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the tangents there.
glm::vec2 catmullRom(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

// Mean of the relief over a disc, so a pad sits at the height that needs the least earthwork.
float meanHeight(const Relief& relief, glm::vec2 c, float radius) {
    float sum = relief.height(c.x, c.y);
    int n = 1;
    for (int ring = 1; ring <= 4; ++ring) {
        const float r = radius * ring / 4.0f;
        // Outer rings get more samples in step with their length, so each sample stands for a
        // similar area: 1 + 8 + 16 + 24 + 32 = 81 in all.
        const int count = 8 * ring;
        for (int k = 0; k < count; ++k) {
            const float a = 6.2831853f * k / count;
            sum += relief.height(c.x + r * std::cos(a), c.y + r * std::sin(a));
            ++n;
        }
    }
    return sum / n;
}

}  // namespace

glm::vec3 Road::pointAt(float fraction) const {
    if (points.empty()) return glm::vec3(0.0f);
    // The fraction is of length, not of point count. With distances 0, 2, 4 and fraction 0.75, s
    // is 3, the search stops at index 2 and t is 0.5.
    const float s = std::clamp(fraction, 0.0f, 1.0f) * length();
    const auto it = std::lower_bound(distance.begin(), distance.end(), s);
    const size_t i = static_cast<size_t>(std::distance(distance.begin(), it));
    if (i == 0) return points.front();
    if (i >= points.size()) return points.back();
    const float span = distance[i] - distance[i - 1];
    const float t = span > 0.0f ? (s - distance[i - 1]) / span : 0.0f;
    return glm::mix(points[i - 1], points[i], t);
}

glm::vec2 Road::directionAt(float fraction) const {
    if (points.size() < 2) return {0.0f, 1.0f};
    const float s = std::clamp(fraction, 0.0f, 1.0f) * length();
    const auto it = std::lower_bound(distance.begin(), distance.end(), s);
    size_t i = static_cast<size_t>(std::distance(distance.begin(), it));
    // Index 0 has no segment before it, so the start of the road takes the direction of the first
    // segment.
    i = std::clamp<size_t>(i, 1, points.size() - 1);
    const glm::vec3 d = points[i] - points[i - 1];
    return glm::normalize(glm::vec2(d.x, d.z));
}

RoadNetwork::RoadNetwork(const Relief& relief, std::vector<PlaceSpec> places,
                         const std::vector<RoadSpec>& roads, std::uint64_t seed)
    : grid_({-Relief::kHalfExtent - 64.0f, -Relief::kHalfExtent - 64.0f},
            {Relief::kHalfExtent + 64.0f, Relief::kHalfExtent + 64.0f}, 32.0f) {
    for (const PlaceSpec& p : places) {
        Place place;
        place.name = p.name;
        place.kind = p.kind;
        place.centre = p.centre;
        place.padRadius = p.padRadius;
        place.height = meanHeight(relief, p.centre, p.padRadius);
        places_.push_back(place);
    }
    for (size_t r = 0; r < roads.size(); ++r) {
        Road road;
        road.name = roads[r].name;
        road.from = roads[r].from;
        road.to = roads[r].to;
        // Each road gets its own seed from its position in the list, so appending a road leaves
        // the wobble of the earlier ones as it was.
        buildCentreline(road, roads[r], seed * 1000003ull + r);
        roads_.push_back(std::move(road));
    }
    balancePlaceHeights();
    for (Road& road : roads_) buildProfile(road, relief);

    int vertices = 0;
    for (const Road& road : roads_) {
        vertexOffset_.push_back(vertices);
        vertices += static_cast<int>(road.points.size());
    }
    // Graph vertices are numbered road by road, then places. Roads of 100 and 50 points start at 0
    // and 100, and the places start at 150.
    const int placeBase = vertices;
    adjacency_.resize(static_cast<size_t>(vertices) + places_.size());
    for (size_t r = 0; r < roads_.size(); ++r) {
        const Road& road = roads_[r];
        const int base = vertexOffset_[r];
        for (size_t i = 0; i + 1 < road.points.size(); ++i) {
            const glm::vec2 a(road.points[i].x, road.points[i].z),
                b(road.points[i + 1].x, road.points[i + 1].z);
            grid_.add(a, b, static_cast<int>(r), static_cast<int>(i));
            const float w = road.distance[i + 1] - road.distance[i];
            adjacency_[base + i].push_back({base + static_cast<int>(i) + 1, w});
            adjacency_[base + i + 1].push_back({base + static_cast<int>(i), w});
        }
        const int last = base + static_cast<int>(road.points.size()) - 1;
        // A road's end points lie on its place centres, so these links cost nothing. They are what
        // joins different roads: a route changes road only through a shared place.
        adjacency_[base].push_back({placeBase + road.from, 0.0f});
        adjacency_[placeBase + road.from].push_back({base, 0.0f});
        adjacency_[last].push_back({placeBase + road.to, 0.0f});
        adjacency_[placeBase + road.to].push_back({last, 0.0f});
    }
}

int RoadNetwork::placeIndex(const std::string& name) const {
    // Names are compared exactly and the first match wins; -1 means there is none.
    for (size_t i = 0; i < places_.size(); ++i)
        if (places_[i].name == name) return static_cast<int>(i);
    return -1;
}

int RoadNetwork::roadIndex(const std::string& name) const {
    for (size_t i = 0; i < roads_.size(); ++i)
        if (roads_[i].name == name) return static_cast<int>(i);
    return -1;
}

void RoadNetwork::buildCentreline(Road& road, const RoadSpec& spec, std::uint64_t seed) const {
    std::vector<glm::vec2> ctrl;
    ctrl.push_back(places_[spec.from].centre);
    ctrl.insert(ctrl.end(), spec.via.begin(), spec.via.end());
    ctrl.push_back(places_[spec.to].centre);
    // A seeded sideways wobble of the interior control points, so roads are not drawn by ruler.
    SplitMix64 rng(seed);
    // The end points stay on the place centres. Each direction is taken after the previous point
    // has moved, so the order of this loop affects the shape.
    for (size_t i = 1; i + 1 < ctrl.size(); ++i) {
        const glm::vec2 along = glm::normalize(ctrl[i + 1] - ctrl[i - 1]);
        const glm::vec2 side(-along.y, along.x);
        ctrl[i] += side * rng.range(-10.0f, 10.0f);
    }
    std::vector<glm::vec2> fine;
    for (size_t i = 0; i + 1 < ctrl.size(); ++i) {
        // At either end of the road the missing neighbour is replaced by the end point itself.
        const glm::vec2 p0 = i == 0 ? ctrl[0] : ctrl[i - 1];
        const glm::vec2 p3 = i + 2 < ctrl.size() ? ctrl[i + 2] : ctrl[i + 1];
        const int steps = std::max(8, static_cast<int>(glm::length(ctrl[i + 1] - ctrl[i]) / 0.5f));
        // Stops short of t = 1 because the next span starts at that point; the very last point is
        // added after the loop.
        for (int s = 0; s < steps; ++s)
            fine.push_back(catmullRom(p0, ctrl[i], ctrl[i + 1], p3, float(s) / steps));
    }
    fine.push_back(ctrl.back());
    std::vector<float> acc(fine.size(), 0.0f);
    for (size_t i = 1; i < fine.size(); ++i) acc[i] = acc[i - 1] + glm::length(fine[i] - fine[i - 1]);
    const float total = acc.back();
    // Rounding up keeps the gaps at or below kPointSpacing while they fill the length exactly.
    // With a spacing of 2, a length of 101 would give 52 points and 51 gaps of about 1.98.
    const int n = std::max(2, static_cast<int>(std::ceil(total / kPointSpacing)) + 1);
    size_t j = 1;
    for (int k = 0; k < n; ++k) {
        const float s = total * k / (n - 1);
        while (j + 1 < fine.size() && acc[j] < s) ++j;
        const float span = acc[j] - acc[j - 1];
        const float t = span > 0.0f ? std::clamp((s - acc[j - 1]) / span, 0.0f, 1.0f) : 0.0f;
        const glm::vec2 p = glm::mix(fine[j - 1], fine[j], t);
        // Height stays 0 until buildProfile fills it in. The distance stored next is measured
        // along the fine curve in plan, which keeps the steps even for the smoothing there.
        road.points.push_back({p.x, 0.0f, p.y});
        road.distance.push_back(s);
    }
}

void RoadNetwork::balancePlaceHeights() {
    // Each road must be able to climb from one pad to the other well within the grade limit.
    for (int pass = 0; pass < 200; ++pass) {
        bool changed = false;
        // Moving a pad can upset another road that shares it, so the passes repeat until none
        // changes anything, or 200 have run.
        for (const Road& road : roads_) {
            Place& a = places_[road.from];
            Place& b = places_[road.to];
            // Only the stretch between the two level pads and their shoulders can climb; the floor
            // of 1 m covers pads that meet or overlap.
            const float free =
                std::max(1.0f, road.length() - a.padRadius - b.padRadius - 2.0f * kPadShoulder);
            const float limit = 0.6f * kMaxGrade * free;
            const float diff = b.height - a.height;
            if (std::abs(diff) <= limit) continue;
            // Half the excess goes to each end, signed so the lower pad rises and the higher one
            // sinks. With a limit of 6 and a difference of 10, each moves 2, and the sum of the
            // heights is kept.
            const float excess = (std::abs(diff) - limit) * 0.5f * (diff > 0.0f ? 1.0f : -1.0f);
            a.height += excess;
            b.height -= excess;
            changed = true;
        }
        if (!changed) break;
    }
}

// Starts from the natural ground, holds the road level across both pads, limits the slope between
// them and then smooths the result. The place heights must already be balanced.
void RoadNetwork::buildProfile(Road& road, const Relief& relief) const {
    const size_t n = road.points.size();
    const float g = kMaxGrade;
    const float pinA = places_[road.from].padRadius + kPadShoulder;
    const float pinB = places_[road.to].padRadius + kPadShoulder;
    const float hA = places_[road.from].height, hB = places_[road.to].height;
    // Points off the pads start with no limits; a pinned point has lo equal to hi, which leaves it
    // a single height.
    std::vector<float> h(n), lo(n, -kInf), hi(n, kInf);
    std::vector<char> pinned(n, 0);
    for (size_t i = 0; i < n; ++i) {
        h[i] = relief.height(road.points[i].x, road.points[i].z);
        if (road.distance[i] <= pinA) {
            pinned[i] = 1;
            h[i] = lo[i] = hi[i] = hA;
        } else if (road.length() - road.distance[i] <= pinB) {
            pinned[i] = 1;
            h[i] = lo[i] = hi[i] = hB;
        }
    }
    auto step = [&](size_t i, size_t k) { return g * std::abs(road.distance[i] - road.distance[k]); };
    // The band the pads allow; clamping into it keeps the pads exact through the envelopes below.
    for (size_t i = 1; i < n; ++i) {
        // Each limit spreads outwards from the pads by one allowed step per point. The forward
        // pass carries it from the start, the backward pass from the end, and the tighter one
        // stays.
        hi[i] = std::min(hi[i], hi[i - 1] + step(i, i - 1));
        lo[i] = std::max(lo[i], lo[i - 1] - step(i, i - 1));
    }
    // Testing before decrementing lets the unsigned index count down to 0; the first body run has
    // i = n - 2, so i + 1 is valid.
    for (size_t i = n - 1; i-- > 0;) {
        hi[i] = std::min(hi[i], hi[i + 1] + step(i, i + 1));
        lo[i] = std::max(lo[i], lo[i + 1] - step(i, i + 1));
    }
    for (size_t i = 0; i < n; ++i)
        h[i] = lo[i] <= hi[i] ? std::clamp(h[i], lo[i], hi[i]) : 0.5f * (lo[i] + hi[i]);
    // The mean of the lower and upper grade-limited envelopes: half cut, half fill, never too steep.
    std::vector<float> down = h, up = h;
    // Down shaves humps and up fills hollows. For heights 0, 3, 0 and a step of 1, down becomes 0,
    // 1, 0 and up becomes 2, 3, 2, so their mean is 1, 2, 1.
    for (size_t i = 1; i < n; ++i) {
        down[i] = std::min(down[i], down[i - 1] + step(i, i - 1));
        up[i] = std::max(up[i], up[i - 1] - step(i, i - 1));
    }
    for (size_t i = n - 1; i-- > 0;) {
        down[i] = std::min(down[i], down[i + 1] + step(i, i + 1));
        up[i] = std::max(up[i], up[i + 1] - step(i, i + 1));
    }
    for (size_t i = 0; i < n; ++i) h[i] = 0.5f * (down[i] + up[i]);
    // Smoothing with a fixed kernel on evenly spaced points cannot steepen the profile.
    std::vector<float> next(n);
    for (int pass = 0; pass < 80; ++pass) {
        for (size_t i = 0; i < n; ++i)
            next[i] =
                (pinned[i] || i == 0 || i + 1 == n) ? h[i] : 0.25f * (h[i - 1] + 2.0f * h[i] + h[i + 1]);
        // Each pass reads only the previous one's heights, so the result does not depend on the
        // direction of the loop. Pinned points and both ends keep their height throughout.
        h.swap(next);
    }
    for (size_t i = 0; i < n; ++i) road.points[i].y = h[i];
}

void RoadNetwork::nearestPerRoad(glm::vec2 p, float radius, std::vector<Hit>& out) const {
    // Keeps its storage between calls, one buffer per thread, so repeated queries need not
    // allocate and threads do not share it.
    thread_local std::vector<SegmentGrid::Hit> hits;
    grid_.nearestPerOwner(p, radius, hits);
    out.clear();
    for (const SegmentGrid::Hit& s : hits) {
        // The owner and index are those given to the grid in the constructor: the road, and the
        // first point of the segment.
        const Road& road = roads_[s.owner];
        Hit h;
        h.road = s.owner;
        h.segment = s.index;
        h.t = s.t;
        h.distance = s.distance;
        h.height = glm::mix(road.points[s.index].y, road.points[s.index + 1].y, s.t);
        out.push_back(h);
    }
}

RoadNetwork::Hit RoadNetwork::nearest(glm::vec2 p, float radius) const {
    const SegmentGrid::Hit s = grid_.nearest(p, radius);
    Hit h;
    // With no road in range the distance is infinite and the other fields keep their defaults;
    // travelDistance relies on the default road being negative.
    if (s.owner < 0) {
        h.distance = kInf;
        return h;
    }
    const Road& road = roads_[s.owner];
    h.road = s.owner;
    h.segment = s.index;
    h.t = s.t;
    h.distance = s.distance;
    h.height = glm::mix(road.points[s.index].y, road.points[s.index + 1].y, s.t);
    return h;
}

// Shortest way by road, plus the straight distances from a and b to their nearest roads. It is
// infinite when either has no road in reach or no route joins them. Road lengths are measured in
// plan, without the climb.
float RoadNetwork::travelDistance(glm::vec2 a, glm::vec2 b) const {
    const Hit ha = nearest(a), hb = nearest(b);
    if (ha.road < 0 || hb.road < 0) return kInf;
    // Along the road from a hit's closest point to each end of its segment.
    auto legs = [&](const Hit& h, float& toStart, float& toEnd) {
        const Road& r = roads_[h.road];
        const float len = r.distance[h.segment + 1] - r.distance[h.segment];
        toStart = h.t * len;
        toEnd = (1.0f - h.t) * len;
    };
    float aStart, aEnd, bStart, bEnd;
    legs(ha, aStart, aEnd);
    legs(hb, bStart, bEnd);
    float best = kInf;
    // Two points on one road can go straight along it. The search still runs, since a way round by
    // other roads may be shorter, and this value bounds it.
    if (ha.road == hb.road) {
        const Road& r = roads_[ha.road];
        const float sa = r.distance[ha.segment] + aStart, sb = r.distance[hb.segment] + bStart;
        best = std::abs(sa - sb);
    }
    std::vector<float> dist(adjacency_.size(), kInf);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    const int va = vertexOffset_[ha.road] + ha.segment;
    dist[va] = aStart;
    dist[va + 1] = aEnd;
    // The search starts from both ends of a's segment, each already charged with the distance from
    // a's closest point.
    queue.push({aStart, va});
    queue.push({aEnd, va + 1});
    const int vb = vertexOffset_[hb.road] + hb.segment;
    while (!queue.empty()) {
        const auto [d, v] = queue.top();
        queue.pop();
        // A vertex is pushed again whenever a shorter way is found, so older, longer entries are
        // skipped here.
        if (d > dist[v]) continue;
        // Entries come out in rising order, so nothing still queued can beat the best route.
        if (d >= best) break;
        // The target lies inside a segment, so reaching either of its ends completes a route once
        // the remaining leg is added.
        if (v == vb) best = std::min(best, d + bStart);
        if (v == vb + 1) best = std::min(best, d + bEnd);
        for (const auto& [w, len] : adjacency_[v]) {
            if (d + len < dist[w]) {
                dist[w] = d + len;
                queue.push({dist[w], w});
            }
        }
    }
    return ha.distance + best + hb.distance;
}

}  // namespace loghaul::content
