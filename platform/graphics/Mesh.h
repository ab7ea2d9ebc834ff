#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace platform {

struct Bounds {
    glm::vec3 min{0};
    glm::vec3 max{0};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
};

// Triangle mesh data: positions, optional normals, vertex colours and texture coordinates, and
// triangle indices. Every change bumps version(), which tells the renderer (and mesh colliders) to
// take the new data; a changed vertex array must therefore go through a setter or markChanged().
class Mesh {
  public:
    Mesh();
    explicit Mesh(std::string name);
    // Copies the data; the copy has its own identity and version.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    const std::vector<glm::vec3>& normals() const { return normals_; }
    const std::vector<glm::vec4>& colours() const { return colours_; }
    const std::vector<glm::vec2>& uvs() const { return uvs_; }
    const std::vector<uint32_t>& triangles() const { return triangles_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    bool hasNormals() const { return !normals_.empty(); }
    bool hasColours() const { return !colours_.empty(); }

    void setVertices(std::vector<glm::vec3> v);
    void setNormals(std::vector<glm::vec3> n);
    void setColours(std::vector<glm::vec4> c);
    void setUvs(std::vector<glm::vec2> uv);
    void setTriangles(std::vector<uint32_t> indices);
    void clear();

    // In-place editing: the caller changes the array and then calls markChanged().
    std::vector<glm::vec3>& editVertices() { return vertices_; }
    std::vector<glm::vec3>& editNormals() { return normals_; }
    std::vector<glm::vec4>& editColours() { return colours_; }
    void markChanged() { ++version_; }

    // Smooth normals from the triangles (area weighted).
    void recalculateNormals();
    // Axis-aligned box around the vertices (worked out again only after a change).
    Bounds bounds() const;

    // Empty when the mesh can be drawn; otherwise why not (array sizes, indices out of range).
    std::string validate() const;

    // Unique for the process; never reused, unlike an address.
    uint64_t id() const { return id_; }
    uint64_t version() const { return version_; }
    // The version of the last change to the triangle list (or to the whole mesh).
    uint64_t trianglesVersion() const { return trianglesVersion_; }

  private:
    std::string name_;
    std::vector<glm::vec3> vertices_;
    std::vector<glm::vec3> normals_;
    std::vector<glm::vec4> colours_;
    std::vector<glm::vec2> uvs_;
    std::vector<uint32_t> triangles_;
    uint64_t id_;
    uint64_t version_ = 1;
    uint64_t trianglesVersion_ = 1;
    mutable Bounds bounds_;
    mutable uint64_t boundsVersion_ = 0;
    // One past the largest triangle index, for the triangles of indexBoundVersion_.
    mutable uint64_t indexBound_ = 0;
    mutable uint64_t indexBoundVersion_ = 0;
};

}  // namespace platform
