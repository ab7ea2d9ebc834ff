/*
 * Builds a directed graph of the roads once, in the constructor, and answers path queries on it
 * with Dijkstra's search. The constructor copies the road points into one list and links them by
 * distance; path asks joins for the ways onto and off the roads at both ends, searches between
 * them and turns the cheapest chain of states back into points. Distances ignore height
 * throughout. Since joins reads the network again on later calls, the network must outlive this
 * object and keep the points the graph was built from.
 */
#include "drivers/autopilot/RoadRoute.h"

#include <algorithm>
#include <limits>
#include <queue>

#include <glm/glm.hpp>

#include "content/map/RoadNetwork.h"

namespace loghaul::content {

namespace {

// Distance on the ground plane (x and z), so a slope costs no more than level road.
float flat(const glm::vec3& a, const glm::vec3& b) {
    return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

// Within a place's pad (where a truck can turn round) or not.
bool onPad(const RoadNetwork& roads, const glm::vec3& p) {
    // The edge of the pad does not count: at exactly padRadius from the centre the truck is off
    // it.
    for (const Place& place : roads.places())
        if (glm::distance(place.centre, glm::vec2(p.x, p.z)) < place.padRadius) return true;
    return false;
}

}  // namespace

// The search runs over states "at this road point, moving this way along its road" (two per
// point), so that a way cannot turn round on a road for free; turning round at a place's pad costs
// what driving round the pad does.
RoadRoute::RoadRoute(const RoadNetwork& roads) : roads_(roads) {
    // Running count of points, and so the offset of the next road. Roads of 3 and 4 points get
    // offsets 0 and 3, and n ends at 7, which makes 14 states.
    int n = 0;
    for (const Road& r : roads.roads()) {
        offset_.push_back(n);
        for (const glm::vec3& p : r.points) vertices_.push_back(p);
        n += static_cast<int>(r.points.size());
    }
    // States: 2 per road point (even: toward the road's end, odd: toward its start), then one per
    // (place, road end arriving there).
    adjacency_.assign(static_cast<size_t>(2 * n), {});
    // Vertex 7 gives state 14 forward and 15 backward. The rest of the code relies on this
    // packing: s / 2 is the vertex and s ^ 1 the same point facing the other way.
    auto state = [](int vertex, bool forward) { return 2 * vertex + (forward ? 0 : 1); };
    const auto& rs = roads.roads();
    for (size_t k = 0; k < rs.size(); ++k) {
        const Road& r = rs[k];
        const int last = static_cast<int>(r.points.size()) - 1;
        for (int i = 0; i < last; ++i) {
            const float d = flat(r.points[static_cast<size_t>(i)], r.points[static_cast<size_t>(i) + 1]);
            // The next point is a + 1 because a road's points lie side by side in vertices_.
            const int a = vertexOf(static_cast<int>(k), i), b = a + 1;
            adjacency_[static_cast<size_t>(state(a, true))].push_back({state(b, true), d});
            adjacency_[static_cast<size_t>(state(b, false))].push_back({state(a, false), d});
        }
        for (int i = 0; i <= last; ++i) {
            const int v = vertexOf(static_cast<int>(k), i);
            // Turning round is possible at any road point, but at 400 metres a time, so a detour
            // shorter than that wins.
            adjacency_[static_cast<size_t>(state(v, true))].push_back({state(v, false), kTurnAroundCost});
            adjacency_[static_cast<size_t>(state(v, false))].push_back({state(v, true), kTurnAroundCost});
        }
    }
    // Places: arriving by one road end, leaving by any; leaving by the same road is a turn round.
    for (size_t p = 0; p < roads.places().size(); ++p) {
        const Place& place = roads.places()[p];
        struct End {
            int arrive, leave;
            int road;
        };
        std::vector<End> ends;
        for (size_t k = 0; k < rs.size(); ++k) {
            const int last = static_cast<int>(rs[k].points.size()) - 1;
            // A road that ends here is entered at its last point moving forward and left moving
            // backward; one that starts here is the mirror image. The two tests are separate so
            // that a road with both ends at this place gives two ends.
            if (rs[k].to == static_cast<int>(p)) {
                const int v = vertexOf(static_cast<int>(k), last);
                ends.push_back({state(v, true), state(v, false), static_cast<int>(k)});
            }
            if (rs[k].from == static_cast<int>(p)) {
                const int v = vertexOf(static_cast<int>(k), 0);
                ends.push_back({state(v, false), state(v, true), static_cast<int>(k)});
            }
        }
        // A pad of radius 25 or more costs its diameter to turn on: 50 metres for 25, 80 for 40. A
        // smaller one costs as much as turning on the road.
        const float padTurn = place.padRadius >= 25 ? 2 * place.padRadius : kTurnAroundCost;
        // Each pair is linked directly from arriving state to leaving state, so the place needs no
        // node of its own. An end is paired with itself too, which is the turn round on the pad.
        for (const End& in : ends)
            for (const End& out : ends) {
                const glm::vec3 a = vertices_[static_cast<size_t>(in.arrive / 2)];
                const glm::vec3 b = vertices_[static_cast<size_t>(out.leave / 2)];
                const float d = flat(a, b) + (in.road == out.road ? padTurn : 0.0f);
                adjacency_[static_cast<size_t>(in.arrive)].push_back({out.leave, d});
            }
    }
}

std::vector<RoadRoute::Edge> RoadRoute::joins(const glm::vec3& p, glm::vec2 heading) const {
    std::vector<RoadNetwork::Hit> hits;
    roads_.nearestPerRoad({p.x, p.z}, 40, hits);
    // With no road within 40 metres, the nearest one at any distance is used; a negative road
    // index means there is none, and the result stays empty.
    if (hits.empty()) {
        const RoadNetwork::Hit h = roads_.nearest({p.x, p.z});
        if (h.road >= 0) hits.push_back(h);
    }
    // A truck on a pad can leave either way, and a heading of zero length has no direction. Both
    // go without penalties, which also keeps the zero vector away from normalize.
    const bool free = glm::length(heading) < 1e-3f || onPad(roads_, p);
    const glm::vec2 dir = free ? glm::vec2(0) : glm::normalize(heading);
    std::vector<Edge> out;
    for (const RoadNetwork::Hit& h : hits) {
        const Road& r = roads_.roads()[static_cast<size_t>(h.road)];
        const glm::vec3 a = r.points[static_cast<size_t>(h.segment)];
        const glm::vec3 b = r.points[static_cast<size_t>(h.segment) + 1];
        glm::vec2 along(b.x - a.x, b.z - a.z);
        // Two points in the same spot give no direction; along then stays near zero instead of
        // being divided by zero.
        if (glm::length(along) > 1e-4f) along = glm::normalize(along);
        const int va = vertexOf(h.road, h.segment), vb = va + 1;
        // Joining ahead (toward the road's end) or behind (toward its start).
        const float aheadPenalty = !free && glm::dot(along, dir) < 0 ? kTurnAroundCost : 0.0f;
        // With the truck facing (0, 1) on a road running (0, -1), joining ahead has a dot product
        // of -1 and costs 400 more, while joining behind is free. At right angles both products
        // are 0 and neither is penalised.
        const float behindPenalty = !free && glm::dot(-along, dir) < 0 ? kTurnAroundCost : 0.0f;
        out.push_back({2 * vb, flat(p, b) + aheadPenalty});
        out.push_back({2 * va + 1, flat(p, a) + behindPenalty});
    }
    return out;
}

// Dijkstra's search from all the start joins at once; the result always begins with `from` and
// ends with `to`.
std::vector<glm::vec3> RoadRoute::path(const glm::vec3& from, const glm::vec3& to, glm::vec2 heading) const {
    const size_t n = adjacency_.size();
    std::vector<float> cost(n, std::numeric_limits<float>::infinity());
    std::vector<int> previous(n, -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    for (const Edge& e : joins(from, heading)) {
        // Neighbouring roads can offer the same state twice, so the cheaper join is kept.
        if (e.cost < cost[static_cast<size_t>(e.to)]) {
            cost[static_cast<size_t>(e.to)] = e.cost;
            open.push({e.cost, e.to});
        }
    }
    // The goal's joins, by state, with the cost of the leg off the road (either way along it).
    std::vector<std::pair<int, float>> exits;
    // No heading is given for the goal, so no turn penalty applies there. The ^ 1 adds the
    // opposite direction at the same point, as the truck may arrive either way.
    for (const Edge& e : joins(to, {0, 0})) {
        exits.push_back({e.to, e.cost});
        exits.push_back({e.to ^ 1, e.cost});
    }
    float best = std::numeric_limits<float>::infinity();
    int bestState = -1;
    while (!open.empty()) {
        const auto [c, s] = open.top();
        open.pop();
        // The queue has no way to lower a cost in place, so a better one is pushed as a new entry
        // and the older, dearer entry is dropped here.
        if (c > cost[static_cast<size_t>(s)]) continue;
        // Entries come out in rising cost and the last leg is never negative, so nothing still
        // queued can beat best.
        if (c >= best) break;
        for (const auto& [state, leg] : exits)
            if (state == s && c + leg < best) {
                best = c + leg;
                bestState = s;
            }
        for (const Edge& e : adjacency_[static_cast<size_t>(s)]) {
            const float nc = c + e.cost;
            if (nc < cost[static_cast<size_t>(e.to)]) {
                cost[static_cast<size_t>(e.to)] = nc;
                previous[static_cast<size_t>(e.to)] = s;
                open.push({nc, e.to});
            }
        }
    }
    std::vector<glm::vec3> way{from};
    if (bestState >= 0) {
        std::vector<int> states;
        // Walks back from the goal to a start join, whose previous is still -1, then reverses the
        // order.
        for (int s = bestState; s >= 0; s = previous[static_cast<size_t>(s)]) states.push_back(s);
        std::reverse(states.begin(), states.end());
        for (int s : states) {
            const glm::vec3& v = vertices_[static_cast<size_t>(s / 2)];
            // Skips points within half a metre of the last one kept, such as the second state of a
            // turn round on the same vertex.
            if (flat(way.back(), v) > 0.5f) way.push_back(v);
        }
    }
    // When the search found no way, this leaves the straight line from `from` to `to`.
    way.push_back(to);
    return way;
}

float RoadRoute::length(const std::vector<glm::vec3>& points) {
    float d = 0;
    // Starting at 1 makes an empty list or a single point measure 0.
    for (size_t i = 1; i < points.size(); ++i) d += flat(points[i - 1], points[i]);
    return d;
}

}  // namespace loghaul::content
