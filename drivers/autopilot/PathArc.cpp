/*
 * Replaces a sharp corner of a path by points on a circle that touches both legs, worked out in
 * the ground plane (x, z).
 */
#include "drivers/autopilot/PathArc.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

namespace loghaul::content {

namespace {

glm::vec2 flat(const glm::vec3& v) {
    return {v.x, v.z};
}

}  // namespace

std::vector<glm::vec3> roundedCorner(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float radius,
                                     float least) {
    glm::vec2 d1 = flat(b - a), d2 = flat(c - b);
    const float l1 = glm::length(d1), l2 = glm::length(d2);
    if (l1 < 1e-3f || l2 < 1e-3f) return {a, b, c};
    d1 /= l1;
    d2 /= l2;
    const float turn = std::atan2(d1.x * d2.y - d1.y * d2.x, glm::dot(d1, d2));
    // The arc begins radius * half before b: for a right angle half is 1, so a 10 m radius starts
    // 10 m before it. Nearly straight corners need no arc, and near a U-turn half grows without
    // bound.
    const float half = std::tan(std::abs(turn) / 2);
    if (std::abs(turn) < 0.05f || half > 20) return {a, b, c};
    // The arc's ends stay a metre off the start and 4 m off the end, to run straight onto the line.
    const float r = std::min(radius, std::min(l1 - 1, l2 - 4) / half);
    if (r < least) return {a, b, c};
    const glm::vec2 start = flat(b) - d1 * (r * half);
    // Points to the inside of the turn, where the circle's centre lies.
    const glm::vec2 normal = turn > 0 ? glm::vec2(-d1.y, d1.x) : glm::vec2(d1.y, -d1.x);
    const glm::vec2 centre = start + normal * r;
    const float from = std::atan2(start.y - centre.y, start.x - centre.x);
    std::vector<glm::vec3> out{a};
    // About one step per metre of arc: a right angle at 10 m is 15.7 m, giving 15 steps.
    const int steps = std::max(2, static_cast<int>(std::abs(turn) * r));
    for (int k = 0; k <= steps; ++k) {
        const float t = from + turn * static_cast<float>(k) / static_cast<float>(steps);
        out.emplace_back(centre.x + r * std::cos(t), b.y, centre.y + r * std::sin(t));
    }
    out.push_back(c);
    return out;
}

}  // namespace loghaul::content
