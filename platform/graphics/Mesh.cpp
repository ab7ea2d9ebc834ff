/*
 * Holds a mesh's arrays together with a version that its setters raise, and caches the bounds and
 * the largest index against that version. Changes pass through editable(), which refuses frozen
 * meshes, while reads pass through held(), which rebuilds arrays that were dropped. Dropping needs
 * a remake function, and setting one freezes the mesh, so dropped data can never be edited.
 */
#include "platform/graphics/Mesh.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include <glm/geometric.hpp>

namespace platform {

namespace {

uint64_t nextId() {
    // Atomic, so meshes created on different threads still get distinct ids; the first is 1.
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

}  // namespace

Mesh::Mesh() : id_(nextId()) {}

Mesh::Mesh(std::string name) : name_(std::move(name)), id_(nextId()) {}

// Reads through the accessors, so a dropped source is made again first. The frozen state and the
// remake function are not copied, so the copy can be edited.
Mesh::Mesh(const Mesh& other)
    : name_(other.name_),
      vertices_(other.vertices()),
      normals_(other.normals()),
      colours_(other.colours()),
      uvs_(other.uvs()),
      triangles_(other.triangles()),
      id_(nextId()) {}

Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other) return *this;
    editable();
    // Restores a dropped source once, so that the direct member reads below find its arrays. This
    // mesh keeps its own id.
    other.held();
    name_ = other.name_;
    vertices_ = other.vertices_;
    normals_ = other.normals_;
    colours_ = other.colours_;
    uvs_ = other.uvs_;
    triangles_ = other.triangles_;
    // Both versions move together, because the triangles were replaced too and validate() must
    // scan them again.
    trianglesVersion_ = ++version_;
    return *this;
}

void Mesh::setVertices(std::vector<glm::vec3> v) {
    editable();
    vertices_ = std::move(v);
    ++version_;
}

void Mesh::setNormals(std::vector<glm::vec3> n) {
    editable();
    normals_ = std::move(n);
    ++version_;
}

void Mesh::setColours(std::vector<glm::vec4> c) {
    editable();
    colours_ = std::move(c);
    ++version_;
}

void Mesh::setUvs(std::vector<glm::vec2> uv) {
    editable();
    uvs_ = std::move(uv);
    ++version_;
}

void Mesh::setTriangles(std::vector<uint32_t> indices) {
    editable();
    triangles_ = std::move(indices);
    trianglesVersion_ = ++version_;
}

void Mesh::clear() {
    editable();
    vertices_.clear();
    normals_.clear();
    colours_.clear();
    uvs_.clear();
    triangles_.clear();
    trianglesVersion_ = ++version_;
}

void Mesh::recalculateNormals() {
    editable();
    std::vector<glm::vec3> n(vertices_.size(), glm::vec3(0));
    size_t count = vertices_.size();
    // Leftover indices that do not fill a triangle are passed over, and so are triangles pointing
    // outside the vertices.
    for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        uint32_t a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
        if (a >= count || b >= count || c >= count) continue;
        // The cross product's length is twice the area, which weights larger faces more.
        glm::vec3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        n[a] += face;
        n[b] += face;
        n[c] += face;
    }
    // With Y up and Z forward, a triangle wound clockwise as seen by the viewer has its cross
    // product pointing at the viewer: that is the front.
    for (auto& v : n) {
        float len = glm::length(v);
        // A vertex without any face area has a zero sum, which cannot be normalised, so it points
        // up.
        v = len > 0 ? v / len : glm::vec3(0, 1, 0);
    }
    normals_ = std::move(n);
    ++version_;
}

Bounds Mesh::bounds() const {
    // boundsVersion_ starts at 0 and version_ at 1, so the first call computes. Vertices edited in
    // place are not seen until markChanged().
    if (boundsVersion_ == version_) return bounds_;
    held();
    Bounds b;
    boundsVersion_ = version_;
    // An empty mesh caches this zero box.
    bounds_ = b;
    if (vertices_.empty()) return b;
    b.min = b.max = vertices_[0];
    for (const auto& v : vertices_) {
        b.min = glm::min(b.min, v);
        b.max = glm::max(b.max, v);
    }
    bounds_ = b;
    return b;
}

std::string Mesh::validate() const {
    held();
    size_t n = vertices_.size();
    if (!normals_.empty() && normals_.size() != n) return "normal count differs from vertex count";
    if (!colours_.empty() && colours_.size() != n) return "colour count differs from vertex count";
    if (!uvs_.empty() && uvs_.size() != n) return "uv count differs from vertex count";
    if (triangles_.size() % 3 != 0) return "index count is not a multiple of 3";
    // The triangles change only through the setters: their largest index is kept per version, so
    // a mesh whose vertices are edited every frame is not scanned again.
    if (indexBoundVersion_ != trianglesVersion_) {
        uint64_t bound = 0;
        // Widened to 64 bits so that adding 1 to the largest 32-bit index does not wrap to 0.
        for (uint32_t i : triangles_) bound = std::max<uint64_t>(bound, uint64_t{i} + 1);
        indexBound_ = bound;
        indexBoundVersion_ = trianglesVersion_;
    }
    // A largest index of 7 gives a bound of 8, which fits 8 vertices. With 6 vertices the loop
    // below runs to name the first offender.
    if (indexBound_ <= n) return {};
    for (uint32_t i : triangles_)
        if (i >= n)
            return "index " + std::to_string(i) + " out of range (" + std::to_string(n) + " vertices)";
    return {};
}

Mesh& Mesh::editable() {
    if (frozen_) throw std::logic_error("mesh \"" + name_ + "\" is frozen and cannot change");
    return *this;
}

void Mesh::setRemake(Remake remake) {
    remake_ = std::move(remake);
    freeze();
}

void Mesh::dropData() const {
    if (!remake_) throw std::logic_error("mesh \"" + name_ + "\" cannot be made again, so it keeps its data");
    if (dropped_) return;
    // Caches the box while the vertices are still here, so that a later bounds() does not force a
    // remake.
    bounds();
    // The content stays what it was: only its storage goes.
    Mesh& self = const_cast<Mesh&>(*this);
    // Swapped out, not cleared: a cleared vector keeps its storage.
    std::vector<glm::vec3>().swap(self.vertices_);
    std::vector<glm::vec3>().swap(self.normals_);
    std::vector<glm::vec4>().swap(self.colours_);
    std::vector<glm::vec2>().swap(self.uvs_);
    std::vector<uint32_t>().swap(self.triangles_);
    dropped_ = true;
}

std::shared_ptr<Mesh> Mesh::madeWhenRead(std::string name, Bounds bounds, Remake remake) {
    auto mesh = std::make_shared<Mesh>(std::move(name));
    mesh->setRemake(std::move(remake));
    mesh->bounds_ = bounds;
    // Marks the given box as current; otherwise bounds() would make the arrays just to measure
    // them.
    mesh->boundsVersion_ = mesh->version_;
    mesh->dropped_ = true;
    return mesh;
}

void Mesh::remakeData() const {
    const std::shared_ptr<Mesh> made = remake_();
    // A dropped result is refused because its members are read directly below and would be empty.
    // After a throw this mesh stays dropped, so the next read tries again.
    if (!made || made.get() == this || made->dataDropped())
        throw std::logic_error("mesh \"" + name_ + "\": its remake gave no data");
    Mesh& self = const_cast<Mesh&>(*this);
    // The arrays are moved out, so the remake must return a mesh that nobody else reads. The
    // version stays the same, since the content is meant to be identical.
    self.vertices_ = std::move(made->vertices_);
    self.normals_ = std::move(made->normals_);
    self.colours_ = std::move(made->colours_);
    self.uvs_ = std::move(made->uvs_);
    self.triangles_ = std::move(made->triangles_);
    dropped_ = false;
}

}  // namespace platform
