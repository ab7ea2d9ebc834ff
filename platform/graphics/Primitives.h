#pragma once

#include <functional>
#include <memory>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/graphics/Mesh.h"

namespace platform {

// Simple meshes built in code, centred on the origin, with normals and one vertex colour, front
// faces wound clockwise as seen from outside.
class Primitives {
  public:
    static std::shared_ptr<Mesh> box(const glm::vec3& size, const glm::vec4& colour = glm::vec4(1));
    // A flat rectangle in the XZ plane facing up, split into cellsX × cellsZ quads.
    static std::shared_ptr<Mesh> plane(float sizeX, float sizeZ, int cellsX = 1, int cellsZ = 1,
                                       const glm::vec4& colour = glm::vec4(1));
    // A grid in the XZ plane whose vertex (i, j) stands at height(x, z); smooth normals.
    static std::shared_ptr<Mesh> heightGrid(float sizeX, float sizeZ, int cellsX, int cellsZ,
                                            const std::function<float(float x, float z)>& height,
                                            const glm::vec4& colour = glm::vec4(1));
    static std::shared_ptr<Mesh> sphere(float radius, int segments = 16,
                                        const glm::vec4& colour = glm::vec4(1));
    // Axis along Y.
    static std::shared_ptr<Mesh> cylinder(float radius, float height, int segments = 16,
                                          const glm::vec4& colour = glm::vec4(1));
};

}  // namespace platform
