/*
 * Checks that the terrain's partial meshes agree with the grid they are cut from. The first test
 * builds the whole mesh once with buildMesh(1) and compares every chunk with it index by index,
 * with no tolerance. The second asks buildRegion for squares that reach past the grid and checks
 * how many vertices and triangles are left.
 */
#include <gtest/gtest.h>

#include "content/GameContent.h"

using namespace loghaul::content;

// Each chunk is its square of the whole grid's mesh: the same vertices, normals and colours, and
// the whole mesh's triangles there, renumbered.
TEST(TerrainChunks, EachIsItsSquareOfTheWholeMesh) {
    GameContent content;
    const Terrain& t = content.map().terrain();
    const TerrainMesh full = t.buildMesh(1);
    const int n = t.samplesX();
    const int cells = (n - 1) / GameContent::kTerrainChunks;
    // A row of cells needs one vertex more than it has cells, so neighbouring chunks both hold the
    // vertices of their shared border.
    const int side = cells + 1;
    const auto& chunks = content.terrainChunks();
    ASSERT_EQ(chunks.size(), size_t(GameContent::kTerrainChunks * GameContent::kTerrainChunks));
    for (int cz = 0; cz < GameContent::kTerrainChunks; ++cz) {
        for (int cx = 0; cx < GameContent::kTerrainChunks; ++cx) {
            const platform::Mesh& m = *chunks[size_t(cz * GameContent::kTerrainChunks + cx)];
            EXPECT_EQ(m.name(), "TerrainChunk" + std::to_string(cz * GameContent::kTerrainChunks + cx));
            ASSERT_EQ(m.vertices().size(), size_t(side) * side);
            ASSERT_EQ(m.normals().size(), m.vertices().size());
            ASSERT_EQ(m.colours().size(), m.vertices().size());
            ASSERT_EQ(m.triangles().size(), size_t(cells) * cells * 6);
            for (int b = 0; b < side; ++b)
                for (int a = 0; a < side; ++a) {
                    // Both indices run row by row, n vertices a row in the whole grid and side in
                    // the chunk. With n = 9 and cells = 4, vertex a = 0, b = 2 of chunk cx = 1, cz
                    // = 0 is 2 * 9 + 4 = 22 in the whole mesh and 10 in the chunk.
                    const size_t k = size_t(cz * cells + b) * n + (cx * cells + a),
                                 local = size_t(b) * side + a;
                    ASSERT_EQ(m.vertices()[local], full.positions[k])
                        << cx << "," << cz << " " << a << "," << b;
                    ASSERT_EQ(m.normals()[local], full.normals[k]);
                    ASSERT_EQ(m.colours()[local], full.colors[k]);
                }
            // The whole mesh's triangle at the same quad and half, in local numbering.
            auto global = [&](uint32_t v) {
                return size_t(cz * cells + v / side) * n + (cx * cells + v % side);
            };
            for (int b = 0; b < cells; ++b)
                for (int a = 0; a < cells; ++a)
                    for (int e = 0; e < 6; ++e) {
                        // Quads are counted n - 1 to a row, one fewer than the vertices, with six
                        // indices each.
                        const size_t quad = size_t(cz * cells + b) * (n - 1) + (cx * cells + a);
                        ASSERT_EQ(global(m.triangles()[(size_t(b) * cells + a) * 6 + e]),
                                  full.indices[quad * 6 + e]);
                    }
        }
    }
}

TEST(TerrainChunks, RegionsOutsideTheGridAreCutToIt) {
    const MapLayout map;
    const Terrain& t = map.terrain();
    struct Case {
        int i0, j0, cells, side;
    };
    const int last = t.samplesX() - 1;
    // The expected side counts the vertices left. Starting at last - 2, ten cells are cut to two,
    // so 3 vertices, and the other direction shrinks with it to keep the region square. A negative
    // start moves to 0 and keeps its two cells; a start on the last vertex, or a negative size,
    // leaves one vertex and no triangles.
    for (const Case c : {Case{0, 0, 4, 5}, Case{last - 2, 0, 10, 3}, Case{-5, -5, 2, 3},
                         Case{last, last, 3, 1}, Case{0, 0, -1, 1}}) {
        const TerrainMesh m = t.buildRegion(c.i0, c.j0, c.cells);
        EXPECT_EQ(m.positions.size(), size_t(c.side) * c.side) << c.i0 << "," << c.j0 << " x" << c.cells;
        EXPECT_EQ(m.indices.size(), size_t(c.side - 1) * (c.side - 1) * 6);
        for (uint32_t v : m.indices) ASSERT_LT(v, m.positions.size());
    }
}
