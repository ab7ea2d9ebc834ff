/*
 * Walks the forest squares and terrain chunks of a shipped game and, for each mesh of their
 * renderers, compares the bounds it kept with bounds measured from its vertices. The check that
 * the data is dropped has to come before the vertices are read, because reading them makes them
 * again.
 */
#include <gtest/gtest.h>

#include <glm/common.hpp>

#include "platform/graphics/MeshRenderer.h"
#include "tests/support/ShippedGame.h"

using loghaul::test::ShippedGame;

// The batched forest and the terrain chunks keep only their bounds until drawn (headless, never):
// each version of each square is made again when read, to the very bounds it was built with.
TEST(DrawnOnlyMeshes, KeepOnlyTheirBoundsAndAreMadeAgainAsBuilt) {
    ShippedGame g;
    struct Case {
        const char* parent;
        const char* childPrefix;
        int atLeast;
    };
    for (const Case c : {Case{"Forest/Batches", "", 30}, Case{"Terrain", "Chunk", 64}}) {
        platform::GameObject* parent = g.object(c.parent);
        ASSERT_NE(parent, nullptr) << c.parent;
        int squares = 0;
        for (platform::Transform* square : parent->transform().children()) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            if (square->gameObject().name.rfind(c.childPrefix, 0) != 0) continue;
            const auto* r = square->gameObject().getComponent<platform::MeshRenderer>();
            ASSERT_NE(r, nullptr);
            std::vector<const platform::Mesh*> versions{r->mesh.get()};
            for (const auto& lod : r->lods) versions.push_back(lod.mesh.get());
            EXPECT_GE(versions.size(), 3u) << square->gameObject().name;
            for (const platform::Mesh* m : versions) {
                ASSERT_TRUE(m->dataDropped()) << m->name();
                // Copied by value before any vertex is read, so it holds the bounds from while the
                // data was gone.
                const platform::Bounds kept = m->bounds();
                ASSERT_GT(m->vertexCount(), 0) << m->name();
                glm::vec3 lo = m->vertices()[0], hi = lo;
                for (const glm::vec3& v : m->vertices()) {
                    lo = glm::min(lo, v);
                    hi = glm::max(hi, v);
                }
                // No tolerance here: the remade vertices must span exactly the same box.
                EXPECT_EQ(lo, kept.min) << m->name();
                EXPECT_EQ(hi, kept.max) << m->name();
                EXPECT_TRUE(m->validate().empty()) << m->name();
                m->dropData();
            }
            ++squares;
        }
        EXPECT_GE(squares, c.atLeast) << c.parent;
    }
}
