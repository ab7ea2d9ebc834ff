/*
 * Turns placed shapes into flat arrays of positions, normals, colours and indices, and hands them
 * out as one mesh. Each shape method marks where its vertices start, makes the normal matrix once,
 * and sends local triangles with an outward hint to triangle(), which places them and settles
 * their winding. mesh() goes round that path and copies another mesh's data directly. Normally the
 * normals and colours stay as long as the positions; shape-only mode leaves them out, so it has to
 * be chosen before the first shape is added.
 */
#include "content/MeshBuilder.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/math/Angles.h"

namespace loghaul::content {

glm::mat4 MeshBuilder::place(const glm::vec3& position, const glm::vec3& eulerDegrees,
                             const glm::vec3& scale) {
    return place(position, platform::angles::fromEuler(eulerDegrees), scale);
}

glm::mat4 MeshBuilder::place(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
    // Applied from right to left: scale, then rotation, then translation. With scale 2 and
    // position (10, 0, 0) the point (1, 0, 0) lands at 12; translating first would put it at 22.
    return glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation) *
           glm::scale(glm::mat4(1), scale);
}

void MeshBuilder::triangle(const glm::mat4& at, const glm::mat3& normals, glm::vec3 a, glm::vec3 b,
                           glm::vec3 c, const glm::vec3& outward, const glm::vec4& colour) {
    glm::vec3 wa = glm::vec3(at * glm::vec4(a, 1)), wb = glm::vec3(at * glm::vec4(b, 1)),
              wc = glm::vec3(at * glm::vec4(c, 1));
    glm::vec3 n = glm::cross(wb - wa, wc - wa);
    const float len = glm::length(n);
    // Two equal corners or three in a line span no area. Such a triangle is dropped, as dividing
    // by its zero length would give a broken normal.
    if (len <= 0) return;
    n /= len;
    // One winding for every face, whatever the matrix does (a mirroring scale flips it).
    const glm::vec3 out = normals * outward;
    if (glm::dot(n, out) < 0) {
        std::swap(wb, wc);
        n = -n;
    }
    if (shapeOnly_) {
        // The normal has done its work by settling the winding, and only the corners are kept.
        indices_.insert(indices_.end(), {corner(wa), corner(wb), corner(wc)});
        return;
    }
    // Three fresh vertices per triangle, since a shared vertex could hold only one normal and the
    // faces would no longer look flat. A box takes 36 vertices this way, against 8 in shape-only
    // mode.
    const auto base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), {wa, wb, wc});
    normals_.insert(normals_.end(), {n, n, n});
    colours_.insert(colours_.end(), {colour, colour, colour});
    indices_.insert(indices_.end(), {base, base + 1, base + 2});
}

// Finds the corner among the current shape's vertices or adds it. The search starts at
// shapeStart_, so its cost grows with one shape rather than the whole mesh, and separate shapes
// never share a vertex.
uint32_t MeshBuilder::corner(const glm::vec3& p) {
    // Bit for bit, so that 0 and -0 stay apart: the triangle keeps the floats it was given.
    for (size_t i = shapeStart_; i < vertices_.size(); ++i)
        if (std::memcmp(&vertices_[i], &p, sizeof p) == 0) return static_cast<uint32_t>(i);
    vertices_.push_back(p);
    return static_cast<uint32_t>(vertices_.size() - 1);
}

void MeshBuilder::box(const glm::mat4& at, const glm::vec3& size, const glm::vec4& colour) {
    beginShape();
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(at));
    const glm::vec3 h = size * 0.5f;
    // Maps 0 or 1 on each axis to the negative or positive half size: for size (2, 4, 6),
    // corner(1, 0, 1) is (1, -2, 3).
    auto corner = [&](int x, int y, int z) {
        return glm::vec3(x ? h.x : -h.x, y ? h.y : -h.y, z ? h.z : -h.z);
    };
    // Each face as two triangles wound so that the cross product points outward.
    const int faces[6][4][3] = {
        {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},  // +x
        {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}},  // -x
        {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},  // +y
        {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}},  // -y
        {{1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}},  // +z
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},  // -z
    };
    for (const auto& f : faces) {
        const glm::vec3 p[4] = {corner(f[0][0], f[0][1], f[0][2]), corner(f[1][0], f[1][1], f[1][2]),
                                corner(f[2][0], f[2][1], f[2][2]), corner(f[3][0], f[3][1], f[3][2])};
        // The box is centred on its origin, so the sum of a face's corners points out through that
        // face. For size (2, 4, 6) the +x face gives (4, 0, 0).
        const glm::vec3 out = p[0] + p[1] + p[2] + p[3];
        triangle(at, nm, p[0], p[1], p[2], out, colour);
        triangle(at, nm, p[0], p[2], p[3], out, colour);
    }
}

void MeshBuilder::frustum(const glm::mat4& at, float r0, float r1, float height, int segments,
                          const glm::vec4& colour, bool caps) {
    beginShape();
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(at));
    // Fewer than three sides would enclose nothing.
    segments = std::max(3, segments);
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(segments);
    for (int k = 0; k < segments; ++k) {
        const float a0 = step * k, a1 = step * (k + 1);
        const glm::vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
        const glm::vec3 b0 = d0 * r0, b1 = d1 * r0;
        const glm::vec3 t0 = d0 * r1 + glm::vec3(0, height, 0), t1 = d1 * r1 + glm::vec3(0, height, 0);
        // At right angles to the slope of the side: with r0 = 2, r1 = 0 and height 2 it rises at
        // 45 degrees, and for a cylinder it is level.
        const glm::vec3 side = glm::normalize(d0 + d1) * height + glm::vec3(0, r0 - r1, 0);
        // At r1 = 0 both top points meet at the tip, so one triangle closes the side and there is
        // no top to cap.
        if (r1 > 0) {
            triangle(at, nm, b0, t0, t1, side, colour);
            triangle(at, nm, b0, t1, b1, side, colour);
            if (caps) triangle(at, nm, glm::vec3(0, height, 0), t1, t0, {0, 1, 0}, colour);
        } else {
            triangle(at, nm, b0, t0, b1, side, colour);
        }
        if (caps && r0 > 0) triangle(at, nm, glm::vec3(0), b0, b1, {0, -1, 0}, colour);
    }
}

void MeshBuilder::ball(const glm::mat4& at, float r, const glm::vec4& colour) {
    beginShape();
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(at));
    const glm::vec3 px(1, 0, 0), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0), pz(0, 0, 1), nz(0, 0, -1);
    const glm::vec3 tris[8][3] = {{py, pz, px}, {py, px, nz}, {py, nz, nx}, {py, nx, pz},
                                  {ny, px, pz}, {ny, nz, px}, {ny, nx, nz}, {ny, pz, nx}};
    for (const auto& t : tris) {
        // Normalizing pushes the edge midpoints out onto the unit sphere; left on the edges, they
        // would only divide the octahedron's flat faces.
        const glm::vec3 m01 = glm::normalize(t[0] + t[1]), m12 = glm::normalize(t[1] + t[2]),
                        m20 = glm::normalize(t[2] + t[0]);
        // Three corner triangles and the middle one, so the ball has 8 x 4 = 32 faces.
        const glm::vec3 sub[4][3] = {{t[0], m01, m20}, {m01, t[1], m12}, {m20, m12, t[2]}, {m01, m12, m20}};
        for (const auto& s : sub) {
            // Keep the face pointing outward whatever order the corners came in.
            triangle(at, nm, s[0] * r, s[1] * r, s[2] * r, s[0] + s[1] + s[2], colour);
        }
    }
}

void MeshBuilder::roof(const glm::mat4& at, const glm::vec3& size, const glm::vec4& colour) {
    beginShape();
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(at));
    const float hx = size.x / 2, hz = size.z / 2, y = size.y;
    const glm::vec3 l0(-hx, 0, -hz), l1(-hx, 0, hz), r0(hx, 0, -hz), r1(hx, 0, hz), t0(0, y, -hz),
        t1(0, y, hz);
    auto tri = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward) {
        triangle(at, nm, a, b, c, outward, colour);
    };
    // Perpendicular to each slope. With size (4, 3, 6) the left slope runs along (2, 3) and its
    // hint is (-3, 2), whose dot product is zero.
    const glm::vec3 leftOut(-y, hx, 0), rightOut(y, hx, 0);
    tri(l0, l1, t1, leftOut);
    tri(l0, t1, t0, leftOut);
    tri(r0, t0, t1, rightOut);
    tri(r0, t1, r1, rightOut);
    tri(l0, t0, r0, {0, 0, -1});
    tri(l1, r1, t1, {0, 0, 1});
}

void MeshBuilder::mesh(const glm::mat4& at, const platform::Mesh& source, const glm::vec4& colour) {
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(at));
    // Taken before any vertex is added, because the source's indices count from its own zero: with
    // 100 vertices already here, its index 3 becomes 103.
    const auto base = static_cast<uint32_t>(vertices_.size());
    const auto& v = source.vertices();
    for (size_t i = 0; i < v.size(); ++i) {
        vertices_.push_back(glm::vec3(at * glm::vec4(v[i], 1)));
        if (shapeOnly_) continue;
        // A source without normals gets straight up for each vertex, which keeps the arrays
        // equally long.
        normals_.push_back(source.hasNormals() ? glm::normalize(nm * source.normals()[i])
                                               : glm::vec3(0, 1, 0));
        colours_.push_back(source.hasColours() ? source.colours()[i] * colour : colour);
    }
    for (uint32_t t : source.triangles()) indices_.push_back(base + t);
}

// Copies the data, so the builder can go on growing and be built again.
std::shared_ptr<platform::Mesh> MeshBuilder::build(const std::string& name) const {
    auto m = std::make_shared<platform::Mesh>(name);
    m->setVertices(vertices_);
    m->setNormals(normals_);
    m->setColours(colours_);
    m->setTriangles(indices_);
    return m;
}

std::shared_ptr<platform::Mesh> MeshBuilder::take(const std::string& name) {
    auto m = std::make_shared<platform::Mesh>(name);
    m->setVertices(std::move(vertices_));
    m->setNormals(std::move(normals_));
    m->setColours(std::move(colours_));
    m->setTriangles(std::move(indices_));
    // A moved-from vector is only promised to be valid, not empty, so the clear makes the builder
    // ready for reuse. Shape-only mode stays on.
    clear();
    return m;
}

void MeshBuilder::reserve(size_t vertices, size_t indices) {
    vertices_.reserve(vertices);
    indices_.reserve(indices);
    if (shapeOnly_) return;
    normals_.reserve(vertices);
    colours_.reserve(vertices);
}

void MeshBuilder::clear() {
    shapeStart_ = 0;
    vertices_.clear();
    normals_.clear();
    colours_.clear();
    indices_.clear();
}

}  // namespace loghaul::content
