#pragma once

#include <glm/vec2.hpp>

namespace platform {

// An axis-aligned rectangle. On screen: pixels, origin bottom-left, y up (see input/Touch.h).
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 centre() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Min edges in, max edges out, so two rects that share an edge never both hold a point.
    bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    // The same rectangle with the origin at the top-left and y down (for drawing APIs that use it).
    UiRect topLeftOrigin(float screenHeight) const { return {x, screenHeight - y - height, width, height}; }
    bool operator==(const UiRect&) const = default;
};

}  // namespace platform
