/*
 * Gives bounds-checked access to a line's points and converts them to world space when they are
 * stored locally.
 */
#include "platform/graphics/LineRenderer.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

// Replaces existing points only; the count has to be set beforehand.
void LineRenderer::setPosition(int index, const glm::vec3& p) {
    if (index < 0 || index >= positionCount()) {
        Log::error("LineRenderer on '" + gameObject().name + "': position index " + std::to_string(index) +
                   " out of range of " + std::to_string(positionCount()));
        return;
    }
    points[index] = p;
}

glm::vec3 LineRenderer::position(int index) const {
    // Unlike the setter, a bad index is not logged here and reads as the origin.
    if (index < 0 || index >= positionCount()) return glm::vec3(0);
    return points[index];
}

std::vector<glm::vec3> LineRenderer::worldPoints() const {
    if (useWorldSpace) return points;
    std::vector<glm::vec3> out;
    out.reserve(points.size());
    for (const auto& p : points) out.push_back(transform().transformPoint(p));
    return out;
}

}  // namespace platform
