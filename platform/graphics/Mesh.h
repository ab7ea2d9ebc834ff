#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

    // A dropped mesh (see dropData) is made again by the first of these that reads it.
    const std::vector<glm::vec3>& vertices() const { return held().vertices_; }
    const std::vector<glm::vec3>& normals() const { return held().normals_; }
    const std::vector<glm::vec4>& colours() const { return held().colours_; }
    const std::vector<glm::vec2>& uvs() const { return held().uvs_; }
    const std::vector<uint32_t>& triangles() const { return held().triangles_; }
    int vertexCount() const { return static_cast<int>(held().vertices_.size()); }
    bool hasNormals() const { return !held().normals_.empty(); }
    bool hasColours() const { return !held().colours_.empty(); }

    void setVertices(std::vector<glm::vec3> v);
    void setNormals(std::vector<glm::vec3> n);
    void setColours(std::vector<glm::vec4> c);
    void setUvs(std::vector<glm::vec2> uv);
    void setTriangles(std::vector<uint32_t> indices);
    void clear();

    // In-place editing: the caller changes the array and then calls markChanged().
    std::vector<glm::vec3>& editVertices() { return editable().vertices_; }
    std::vector<glm::vec3>& editNormals() { return editable().normals_; }
    std::vector<glm::vec4>& editColours() { return editable().colours_; }
    void markChanged() { ++editable().version_; }

    // No change from now on: readers may keep pointers into the arrays (a mesh collider reads
    // them in place). A change to a frozen mesh is a programming error and throws.
    void freeze() { frozen_ = true; }
    bool frozen() const { return frozen_; }

    // For meshes only drawn, whose data can be made again: `remake` gives the same arrays (it
    // is kept for the mesh's life). The mesh is frozen; dropData() then frees the arrays, keeping
    // the name, bounds, identity and version, and the next read makes them again. Not for meshes
    // read from more than one thread.
    using Remake = std::function<std::shared_ptr<Mesh>()>;
    void setRemake(Remake remake);
    bool remakable() const { return static_cast<bool>(remake_); }
    void dropData() const;
    bool dataDropped() const { return dropped_; }
    // A mesh of that kind that has not made its arrays yet: `bounds` must be exactly those of
    // the arrays `remake` gives, so that nothing needs them before the mesh is first read.
    static std::shared_ptr<Mesh> madeWhenRead(std::string name, Bounds bounds, Remake remake);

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
    const Mesh& held() const {
        if (dropped_) remakeData();
        return *this;
    }
    Mesh& editable();
    void remakeData() const;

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
    bool frozen_ = false;
    mutable bool dropped_ = false;
    Remake remake_;
    // One past the largest triangle index, for the triangles of indexBoundVersion_.
    mutable uint64_t indexBound_ = 0;
    mutable uint64_t indexBoundVersion_ = 0;
};

}  // namespace platform
