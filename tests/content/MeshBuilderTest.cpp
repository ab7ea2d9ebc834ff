#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "content/MeshBuilder.h"

using loghaul::content::MeshBuilder;

namespace {

// The triangles as their corners' floats, one after the other.
std::vector<glm::vec3> corners(const platform::Mesh& m) {
    std::vector<glm::vec3> out;
    for (uint32_t i : m.triangles()) out.push_back(m.vertices()[i]);
    return out;
}

}  // namespace

// A shape-only builder keeps a corner its faces share once; the triangles a collider reads from
// it are the full builder's, float for float, in the same order.
TEST(MeshBuilder, ShapeOnlyMeshesShareCornersAndKeepEveryTriangleExactly) {
    const glm::mat4 odd = MeshBuilder::place({103.7f, -2.31f, 517.9f}, glm::vec3(3, 71, -4), glm::vec3(1.3f));
    const std::function<void(MeshBuilder&)> shapes[] = {
        [&](MeshBuilder& b) { b.frustum(odd, 0.4f, 0.4f, 6.6f, 6, glm::vec4(1)); },
        [&](MeshBuilder& b) { b.frustum(odd, 2.6f, 1.04f, 9.0f, 6, glm::vec4(1)); },
        [&](MeshBuilder& b) { b.frustum(odd, 1.0f, 0.0f, 2.0f, 7, glm::vec4(1), false); },
        [&](MeshBuilder& b) {
            b.box(odd, {1, 2, 3}, glm::vec4(1));
        },
        [&](MeshBuilder& b) { b.ball(odd, 1.5f, glm::vec4(1)); },
        [&](MeshBuilder& b) {
            b.roof(odd, {4, 2, 6}, glm::vec4(1));
        },
    };
    for (size_t k = 0; k < std::size(shapes); ++k) {
        MeshBuilder full, shape;
        shape.shapeOnly();
        // Twice, so that a corner is shared within a shape and not with the one before.
        for (int twice = 0; twice < 2; ++twice) {
            shapes[k](full);
            shapes[k](shape);
        }
        const auto a = full.build("full"), b = shape.build("shape");
        ASSERT_TRUE(b->validate().empty()) << k;
        EXPECT_FALSE(b->hasNormals() || b->hasColours()) << k;
        EXPECT_LT(b->vertexCount(), a->vertexCount() / 2) << k;
        const std::vector<glm::vec3> ca = corners(*a), cb = corners(*b);
        ASSERT_EQ(ca.size(), cb.size()) << k;
        EXPECT_EQ(std::memcmp(ca.data(), cb.data(), ca.size() * sizeof(glm::vec3)), 0) << k;
    }
}
