#pragma once

#include <glm/vec3.hpp>

namespace platform {

// A half-line: origin and a unit direction.
struct Ray {
    glm::vec3 origin{0};
    glm::vec3 direction{0, 0, 1};
    glm::vec3 point(float distance) const { return origin + direction * distance; }
};

}  // namespace platform
