#pragma once

#include <vector>

#include <glm/vec3.hpp>

namespace loghaul::content {

// The way a -> b -> c with the corner at b rounded off by an arc the truck can follow (its radius
// shrunk down to `least` where the legs are short); the corner as it is where even that will not fit.
std::vector<glm::vec3> roundedCorner(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float radius,
                                     float least);

}  // namespace loghaul::content
