#pragma once

#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Component.h"

namespace platform {

// A polyline drawn as a ribbon facing the camera (a winch rope). Points are in world space, or in
// the object's local space when useWorldSpace is false.
class LineRenderer : public Component {
  public:
    std::vector<glm::vec3> points;
    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    glm::vec4 startColour{1};
    glm::vec4 endColour{1};

    int positionCount() const { return static_cast<int>(points.size()); }
    void setPositionCount(int n) { points.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
    // Out-of-range indices are ignored (and logged).
    void setPosition(int index, const glm::vec3& p);
    glm::vec3 position(int index) const;
    void setWidth(float w) { startWidth = endWidth = w; }
    void setColour(const glm::vec4& c) { startColour = endColour = c; }
    // The points in world space.
    std::vector<glm::vec3> worldPoints() const;
};

}  // namespace platform
