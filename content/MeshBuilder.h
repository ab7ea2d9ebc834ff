#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/graphics/Mesh.h"

namespace loghaul::content {

// Gathers simple shapes, each placed by a matrix and given one colour, into one vertex-coloured
// mesh: many props then draw in one call. Boxes and cone sides are flat-shaded.
class MeshBuilder {
  public:
    // A place for a shape: translate, rotate (degrees, platform Euler order), scale.
    static glm::mat4 place(const glm::vec3& position, const glm::vec3& eulerDegrees = glm::vec3(0),
                           const glm::vec3& scale = glm::vec3(1));
    static glm::mat4 place(const glm::vec3& position, const glm::quat& rotation,
                           const glm::vec3& scale = glm::vec3(1));

    // A box of `size` centred at the placed origin.
    void box(const glm::mat4& at, const glm::vec3& size, const glm::vec4& colour);
    // A cylinder along local Y from y = 0 to `height`, radius r0 at the bottom and r1 at the top
    // (r1 = 0 is a cone), closed at both ends unless `caps` is false.
    void frustum(const glm::mat4& at, float r0, float r1, float height, int segments, const glm::vec4& colour,
                 bool caps = true);
    void cylinder(const glm::mat4& at, float radius, float height, int segments, const glm::vec4& colour) {
        frustum(at, radius, radius, height, segments, colour);
    }
    // A low-poly ball (an octahedron split once) of radius r, squashed by the matrix as wished.
    void ball(const glm::mat4& at, float radius, const glm::vec4& colour);
    // A triangular prism roof: ridge along local Z, `size` is its bounding box, base at y = 0.
    void roof(const glm::mat4& at, const glm::vec3& size, const glm::vec4& colour);
    // Another mesh's triangles, placed; `colour` multiplies its vertex colours.
    void mesh(const glm::mat4& at, const platform::Mesh& source, const glm::vec4& colour = glm::vec4(1));

    // From now on only positions and triangles are kept: for meshes only colliders read, whose
    // normals and colours would sit unused. A corner a shape's faces share is then kept once
    // (the very same floats): the triangles stay exactly what they were.
    void shapeOnly() { shapeOnly_ = true; }

    void reserve(size_t vertices) { reserve(vertices, vertices); }
    void reserve(size_t vertices, size_t indices);
    bool empty() const { return vertices_.empty(); }
    size_t vertexCount() const { return vertices_.size(); }
    std::shared_ptr<platform::Mesh> build(const std::string& name) const;
    // The same, moving the data out: the builder is empty afterwards.
    std::shared_ptr<platform::Mesh> take(const std::string& name);
    void clear();

  private:
    // `outward` (local) tells which side the face shows; `normals` is the inverse transpose of
    // at's 3 x 3 part, made once per shape.
    void triangle(const glm::mat4& at, const glm::mat3& normals, glm::vec3 a, glm::vec3 b, glm::vec3 c,
                  const glm::vec3& outward, const glm::vec4& colour);
    std::vector<glm::vec3> vertices_;
    std::vector<glm::vec3> normals_;
    std::vector<glm::vec4> colours_;
    // Where the current shape's vertices start (shape-only builders share corners within a shape).
    void beginShape() { shapeStart_ = vertices_.size(); }
    uint32_t corner(const glm::vec3& p);

    std::vector<uint32_t> indices_;
    bool shapeOnly_ = false;
    size_t shapeStart_ = 0;
};

}  // namespace loghaul::content
