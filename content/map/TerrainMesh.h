#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace loghaul::content {

// A vertex-coloured triangle mesh, ready to hand to a mesh component.
struct TerrainMesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> colors;       // linear RGB, alpha 1
    std::vector<std::uint32_t> indices;  // three per triangle
};

}  // namespace loghaul::content
