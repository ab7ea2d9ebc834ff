/*
 * Generates vertices, normals, colours and triangle indices for simple shapes and packs them into
 * a new Mesh. Each shape fills a Builder, which turns every triangle to agree with an outward
 * direction given by the caller, so the shape code need not care about corner order. finish() then
 * moves the arrays into the mesh. Flat faces get their own vertices so their normals stay sharp,
 * while the grid and the sphere share vertices between neighbouring triangles. The plane is a
 * height grid of constant height zero.
 */
#include "platform/graphics/Primitives.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

namespace platform {

namespace {

// v and n run in parallel, one normal per vertex, and t holds vertex indices in threes. finish()
// empties the arrays, so a Builder makes one mesh.
struct Builder {
    std::vector<glm::vec3> v;
    std::vector<glm::vec3> n;
    std::vector<uint32_t> t;

    // Adds a triangle facing `outward`, whatever order the corners come in.
    void triangle(uint32_t a, uint32_t b, uint32_t c, const glm::vec3& outward) {
        glm::vec3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
        // Corners (0,0,0), (1,0,0), (0,0,1) give a cross product of (0,-1,0). With outward (0,1,0)
        // the dot product is -1, so the last two swap. The vertices must already be in v.
        if (glm::dot(face, outward) < 0) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
    // The corners must follow the outline in either direction, because the quad is split along the
    // diagonal from p0 to p2.
    void quad(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
              const glm::vec3& normal) {
        auto base = static_cast<uint32_t>(v.size());
        for (const auto& p : {p0, p1, p2, p3}) {
            v.push_back(p);
            n.push_back(normal);
        }
        triangle(base, base + 1, base + 2, normal);
        triangle(base, base + 2, base + 3, normal);
    }
    std::shared_ptr<Mesh> finish(const char* name, const glm::vec4& colour) {
        auto m = std::make_shared<Mesh>(name);
        // Needs the vertex count, so it has to come before v is moved away.
        m->setColours(std::vector<glm::vec4>(v.size(), colour));
        m->setVertices(std::move(v));
        m->setNormals(std::move(n));
        m->setTriangles(std::move(t));
        return m;
    }
};

}  // namespace

// Six faces with four vertices of their own make 24 vertices and 12 triangles.
std::shared_ptr<Mesh> Primitives::box(const glm::vec3& size, const glm::vec4& colour) {
    Builder b;
    glm::vec3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign : {-1, 1}) {
            glm::vec3 normal(0);
            normal[axis] = static_cast<float>(sign);
            // The two axes that span the face: for axis 1 they are 2 and 0.
            int u = (axis + 1) % 3, w = (axis + 2) % 3;
            glm::vec3 corners[4];
            // Read in pairs, the signs go round the face: (-,-), (+,-), (+,+), (-,+).
            const int su[4] = {-1, 1, 1, -1}, sw[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                corners[k][axis] = sign * h[axis];
                corners[k][u] = su[k] * h[u];
                corners[k][w] = sw[k] * h[w];
            }
            b.quad(corners[0], corners[1], corners[2], corners[3], normal);
        }
    }
    return b.finish("Box", colour);
}

std::shared_ptr<Mesh> Primitives::plane(float sizeX, float sizeZ, int cellsX, int cellsZ,
                                        const glm::vec4& colour) {
    auto m = heightGrid(
        sizeX, sizeZ, cellsX, cellsZ, [](float, float) { return 0.0f; }, colour);
    m->setName("Plane");
    return m;
}

std::shared_ptr<Mesh> Primitives::heightGrid(float sizeX, float sizeZ, int cellsX, int cellsZ,
                                             const std::function<float(float, float)>& height,
                                             const glm::vec4& colour) {
    // At least one cell each way, which also keeps the divisions below from dividing by zero.
    cellsX = std::max(1, cellsX);
    cellsZ = std::max(1, cellsZ);
    Builder b;
    // Each direction has one more vertex than cells: 2 by 1 cells need 3 by 2 vertices.
    for (int j = 0; j <= cellsZ; ++j) {
        for (int i = 0; i <= cellsX; ++i) {
            float x = -sizeX * 0.5f + sizeX * i / cellsX;
            float z = -sizeZ * 0.5f + sizeZ * j / cellsZ;
            b.v.emplace_back(x, height(x, z), z);
            // A placeholder that keeps n as long as v; the real normals are calculated once the
            // triangles exist.
            b.n.emplace_back(0, 1, 0);
        }
    }
    // Vertices are stored row by row along x. With cellsX = 2 a row has 3, so at(1, 1) is 4.
    auto at = [&](int i, int j) { return static_cast<uint32_t>(j * (cellsX + 1) + i); };
    for (int j = 0; j < cellsZ; ++j) {
        for (int i = 0; i < cellsX; ++i) {
            b.triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), glm::vec3(0, 1, 0));
            b.triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1), glm::vec3(0, 1, 0));
        }
    }
    auto m = b.finish("HeightGrid", colour);
    m->recalculateNormals();
    return m;
}

// Rings run from the +Y pole to the -Y pole. Each has segments + 1 vertices, the last at the same
// place as the first, so the final strip needs no wrapping. 16 segments give 8 rings of quads and
// 9 * 17 = 153 vertices.
std::shared_ptr<Mesh> Primitives::sphere(float radius, int segments, const glm::vec4& colour) {
    segments = std::max(3, segments);
    int rings = std::max(2, segments / 2);
    Builder b;
    const float pi = std::numbers::pi_v<float>;
    for (int r = 0; r <= rings; ++r) {
        float phi = pi * r / rings;
        for (int s = 0; s <= segments; ++s) {
            float theta = 2 * pi * s / segments;
            glm::vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            b.v.push_back(n * radius);
            b.n.push_back(n);
        }
    }
    auto at = [&](int r, int s) { return static_cast<uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // Roughly the direction through the middle of the quad; triangle() only uses which
            // side it lies on.
            glm::vec3 out = glm::normalize(b.n[at(r, s)] + b.n[at(r + 1, s + 1)] + b.n[at(r + 1, s)] * 0.01f);
            // At either pole a whole ring falls on one point, so one triangle of each quad would
            // have no area and is left out.
            if (r != 0) b.triangle(at(r, s), at(r, s + 1), at(r + 1, s + 1), out);
            if (r != rings - 1) b.triangle(at(r, s), at(r + 1, s + 1), at(r + 1, s), out);
        }
    }
    return b.finish("Sphere", colour);
}

// Each segment adds its own side quad and two cap triangles, 10 vertices in all. Side normals
// point straight out from the axis, so neighbouring quads agree along their common edge and shade
// smoothly, while the caps stay flat.
std::shared_ptr<Mesh> Primitives::cylinder(float radius, float height, int segments,
                                           const glm::vec4& colour) {
    segments = std::max(3, segments);
    Builder b;
    const float pi = std::numbers::pi_v<float>;
    float h = height * 0.5f;
    for (int s = 0; s < segments; ++s) {
        float a0 = 2 * pi * s / segments, a1 = 2 * pi * (s + 1) / segments;
        glm::vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        auto base = static_cast<uint32_t>(b.v.size());
        for (auto [p, n] : {std::pair{d0 * radius + glm::vec3(0, -h, 0), d0},
                            std::pair{d1 * radius + glm::vec3(0, -h, 0), d1},
                            std::pair{d1 * radius + glm::vec3(0, h, 0), d1},
                            std::pair{d0 * radius + glm::vec3(0, h, 0), d0}}) {
            b.v.push_back(p);
            b.n.push_back(n);
        }
        // With at least three segments d0 and d1 are never opposite, so their sum has a length to
        // normalize.
        glm::vec3 mid = glm::normalize(d0 + d1);
        b.triangle(base, base + 1, base + 2, mid);
        b.triangle(base, base + 2, base + 3, mid);
        for (float sign : {-1.0f, 1.0f}) {
            glm::vec3 up(0, sign, 0);
            auto c = static_cast<uint32_t>(b.v.size());
            // The cap's centre, then its two rim points; up * h puts them at the bottom or the
            // top.
            b.v.insert(b.v.end(), {up * h, d0 * radius + up * h, d1 * radius + up * h});
            b.n.insert(b.n.end(), {up, up, up});
            b.triangle(c, c + 1, c + 2, up);
        }
    }
    return b.finish("Cylinder", colour);
}

}  // namespace platform
