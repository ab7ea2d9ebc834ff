/*
 * Checks the generated terrain of the map layout: its height grid, interpolation and normals, how
 * pads, roads, mud and the rim shape it, and the mesh and colours built from it. Most tests read
 * one shared layout through map(), and the seed tests build a second one to compare with it. Roads
 * and pads carry their own planned heights, so those tests sample the terrain at such places and
 * measure how far it strays. Mud is dug below those heights, so inMud() lets the road and pad
 * checks leave it out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "content/map/MapLayout.h"

using namespace loghaul::content;

namespace {

// Built on the first call and kept for the rest of the run, so the tests share one layout. It is
// const, which keeps one test from changing what another sees.
const MapLayout& map() {
    static const MapLayout layout;
    return layout;
}

// Distance is measured in the ground plane only, so the y of p does not matter. The margin widens
// each patch, to leave out ground that is merely close to a hollow.
bool inMud(const MapLayout& m, glm::vec3 p, float margin) {
    for (const MudPatch& mud : m.mudPatches())
        if (glm::length(glm::vec2(p.x - mud.centre.x, p.z - mud.centre.z)) < mud.radius + margin) return true;
    return false;
}

}  // namespace

// Building with the explicit default seed also shows that the default constructor uses that seed.
// The sizes are asserted first because memcmp reads as many bytes from both arrays.
TEST(Terrain, SameSeedGivesTheSameHeightsBitForBit) {
    const MapLayout again(MapLayout::kDefaultSeed);
    ASSERT_EQ(again.terrain().heights().size(), map().terrain().heights().size());
    EXPECT_EQ(0, std::memcmp(again.terrain().heights().data(), map().terrain().heights().data(),
                             map().terrain().heights().size() * sizeof(float)));
}

// More than half of the samples must move by over 0.5; a few changed hills would not be enough.
TEST(Terrain, AnotherSeedGivesOtherHills) {
    const MapLayout other(MapLayout::kDefaultSeed + 1);
    int differing = 0;
    for (size_t k = 0; k < other.terrain().heights().size(); ++k)
        if (std::abs(other.terrain().heights()[k] - map().terrain().heights()[k]) > 0.5f) ++differing;
    EXPECT_GT(differing, static_cast<int>(other.terrain().heights().size() / 2));
}

// 257 samples along a side make 256 gaps of 4 units, which gives 1024, and an origin at -512
// centres the map on zero.
TEST(Terrain, GridIsAboutOneKilometreAcrossAndRowMajorAlongZ) {
    const Terrain& t = map().terrain();
    EXPECT_EQ(t.samplesX(), 257);
    EXPECT_EQ(t.samplesZ(), 257);
    EXPECT_FLOAT_EQ(t.size().x, 1024.0f);
    EXPECT_FLOAT_EQ(t.origin().x, -512.0f);
    ASSERT_EQ(t.heights().size(), 257u * 257u);
    // heights()[j * width + i] is the sample at (origin.x + i * spacing, origin.y + j * spacing).
    const int i = 37, j = 201;
    // Row 201, column 37 is index 201 * 257 + 37 = 51694. With the axes swapped it would be 37 *
    // 257 + 201 = 9710, so unequal i and j expose a mix-up.
    EXPECT_FLOAT_EQ(t.heights()[j * 257 + i], t.height(t.origin().x + i * 4.0f, t.origin().y + j * 4.0f));
}

TEST(Terrain, MinAndMaxBoundTheHeightArray) {
    const Terrain& t = map().terrain();
    float lo = 1e9f, hi = -1e9f;
    for (float h : t.heights()) {
        lo = std::min(lo, h);
        hi = std::max(hi, h);
    }
    // Compared exactly, since both bounds must be values taken from the array; a physics
    // heightfield built with these limits relies on them enclosing every sample.
    EXPECT_EQ(t.minHeight(), lo);
    EXPECT_EQ(t.maxHeight(), hi);
    EXPECT_FLOAT_EQ(t.centreHeight(), 0.5f * (lo + hi));
    // Hilly, not flat, and not mountains.
    EXPECT_GT(hi - lo, 25.0f);
    EXPECT_LT(hi - lo, 120.0f);
}

TEST(Terrain, HeightIsBilinearBetweenSamplesAndClampedOutside) {
    const Terrain& t = map().terrain();
    const int i = 120, j = 64;
    const float x = t.origin().x + i * 4.0f, z = t.origin().y + j * 4.0f;
    const float h00 = t.sample(i, j), h10 = t.sample(i + 1, j), h01 = t.sample(i, j + 1),
                h11 = t.sample(i + 1, j + 1);
    // u and v are fractions of one grid cell along x and z.
    struct Case {
        float u, v, expected;
    };
    // In the last case the corner weights are 0.1875 for h00, 0.0625 for h10, 0.5625 for h01 and
    // 0.1875 for h11. They add up to 1 and all differ between u and v, so swapped axes would show.
    const Case cases[] = {
        {0.0f, 0.0f, h00},
        {1.0f, 0.0f, h10},
        {0.5f, 0.0f, 0.5f * (h00 + h10)},
        {0.0f, 0.5f, 0.5f * (h00 + h01)},
        {0.25f, 0.75f, (h00 * 0.75f + h10 * 0.25f) * 0.25f + (h01 * 0.75f + h11 * 0.25f) * 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(t.height(x + c.u * 4.0f, z + c.v * 4.0f), c.expected, 1e-4f) << c.u << "," << c.v;
    // Points far outside take the height of the nearest corner sample. contains() still tells them
    // apart: 600 lies beyond the half width of 512.
    EXPECT_FLOAT_EQ(t.height(-5000.0f, -5000.0f), t.sample(0, 0));
    EXPECT_FLOAT_EQ(t.height(5000.0f, 5000.0f), t.sample(256, 256));
    EXPECT_FALSE(t.contains(600.0f, 0.0f));
    EXPECT_TRUE(t.contains(0.0f, 0.0f));
}

TEST(Terrain, NormalIsUnitAndFollowsTheSlope) {
    const Terrain& t = map().terrain();
    for (float x = -400.0f; x <= 400.0f; x += 97.0f) {
        for (float z = -400.0f; z <= 400.0f; z += 89.0f) {
            const glm::vec3 n = t.normal(x, z);
            EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
            EXPECT_GT(n.y, 0.0f);
            // The normal leans downhill: its x has the opposite sign of the height's x-gradient.
            const float dx = t.height(x + 2.0f, z) - t.height(x - 2.0f, z);
            // Nearly level spots are skipped because the sign of such a small difference says
            // little. 0.2 over the 4 units between the two probes is a slope of 0.05.
            if (std::abs(dx) > 0.2f) {
                EXPECT_LT(n.x * dx, 0.0f) << x << "," << z;
            }
        }
    }
    const Place& depot = map().roads().places()[0];
    EXPECT_GT(t.normal(depot.centre.x, depot.centre.y).y, 0.9999f);
}

TEST(Terrain, PadsAreFlat) {
    for (const Place& p : map().roads().places()) {
        for (float a = 0.0f; a < 6.28f; a += 0.5f) {
            // The outermost ring stays 4 units inside the pad's edge, one grid spacing, so that
            // interpolation does not pull in samples from the slope beyond.
            for (float r : {0.0f, 0.5f * p.padRadius, p.padRadius - 4.0f}) {
                const float x = p.centre.x + r * std::cos(a), z = p.centre.y + r * std::sin(a);
                // A hollow may cut into a pad, and there the ground is meant to lie lower.
                if (inMud(map(), {x, 0.0f, z}, 0.0f)) continue;
                EXPECT_NEAR(map().terrain().height(x, z), p.height, 0.05f) << p.name;
            }
        }
    }
}

TEST(Terrain, EveryRoadIsClimbableInFirstGear) {
    // Measured on the terrain itself, mud hollows included (the worst case, with no mud mesh).
    const Terrain& t = map().terrain();
    for (const Road& road : map().roads().roads()) {
        float worst = 0.0f, worstDry = 0.0f;
        // A window 2 units long slides along the road in steps of 1, so neighbouring windows
        // overlap. The loop condition keeps the far end within the road, with its fraction at most
        // 1.
        for (float s = 0.0f; s + 2.0f <= road.length(); s += 1.0f) {
            const glm::vec3 a = road.pointAt(s / road.length()), b = road.pointAt((s + 2.0f) / road.length());
            const float run = glm::length(glm::vec2(b.x - a.x, b.z - a.z));
            // Rise over horizontal run: climbing 0.3 over a run of 2 is a grade of 0.15, which
            // passes the overall limit of 0.20.
            const float grade = std::abs(t.height(b.x, b.z) - t.height(a.x, a.z)) / run;
            worst = std::max(worst, grade);
            // A window counts as dry only if both ends are clear of mud by 2 units. The dry grade
            // is held to the road network's own limit plus a little for the grid's interpolation.
            if (!inMud(map(), a, 2.0f) && !inMud(map(), b, 2.0f)) worstDry = std::max(worstDry, grade);
        }
        EXPECT_LT(worst, 0.20f) << road.name;
        EXPECT_LT(worstDry, RoadNetwork::kMaxGrade + 0.02f) << road.name;
    }
}

TEST(Terrain, RoadSurfaceMatchesTheTerrain) {
    const Terrain& t = map().terrain();
    for (const Road& road : map().roads().roads()) {
        float worst = 0.0f;
        // The road's points carry the planned surface height in y, while the terrain only has
        // samples every 4 units, hence the tolerance below.
        for (const glm::vec3& p : road.points) {
            if (inMud(map(), p, 1.0f)) continue;
            worst = std::max(worst, std::abs(t.height(p.x, p.z) - p.y));
        }
        EXPECT_LT(worst, 0.15f) << road.name;
    }
}

TEST(Terrain, RoadsAreLevelAcross) {
    const Terrain& t = map().terrain();
    for (const Road& road : map().roads().roads()) {
        for (float f = 0.1f; f < 0.9f; f += 0.05f) {
            const glm::vec3 c = road.pointAt(f);
            // The margin exceeds the 2.5 units the probes go sideways, so neither probe ends up in
            // a hollow.
            if (inMud(map(), c, 6.0f)) continue;
            const glm::vec2 d = road.directionAt(f);
            // A quarter turn of the direction: (1, 0) becomes (0, -1), which points across the
            // road.
            const glm::vec2 side(d.y, -d.x);
            for (float off : {-2.5f, 2.5f}) {
                const glm::vec2 p = glm::vec2(c.x, c.z) + side * off;
                EXPECT_NEAR(t.height(p.x, p.y), c.y, 0.35f) << road.name << " at " << f;
            }
        }
    }
}

TEST(Terrain, MudPatchesAreHollowedForTheirMesh) {
    for (const MudPatch& m : map().mudPatches()) {
        // The patch's centre carries the height of the mud surface, and the ground is expected
        // lower by the depth.
        EXPECT_NEAR(map().terrain().height(m.centre.x, m.centre.z), m.centre.y - m.depth, 0.2f);
        // Just beyond the patch, along the road, the ground is back at the road surface.
        const RoadNetwork::Hit h = map().roads().nearest({m.centre.x, m.centre.z});
        const Road& road = map().roads().roads()[h.road];
        const glm::vec3 d = road.points[h.segment + 1] - road.points[h.segment];
        // A quarter of the radius past the rim, following the road segment nearest to the patch.
        const glm::vec3 beyond =
            glm::vec3(m.centre.x, 0.0f, m.centre.z) + glm::normalize(d) * (m.radius * 1.25f);
        // The road may climb or bend over that distance, so the expected height is looked up again
        // at the new point.
        const RoadNetwork::Hit there = map().roads().nearest({beyond.x, beyond.z});
        EXPECT_NEAR(map().terrain().height(beyond.x, beyond.z), there.height, 0.1f);
    }
}

TEST(Terrain, RimRisesAtTheEdgeOfTheMap) {
    const Terrain& t = map().terrain();
    float edge = 0.0f, inner = 0.0f;
    int ne = 0, ni = 0;
    for (int k = 0; k < 257; ++k) {
        // Averages the four borders of the grid against its two centre lines through row and
        // column 128. Corners enter the border sum twice, and the count includes them twice as
        // well.
        edge += t.sample(k, 0) + t.sample(k, 256) + t.sample(0, k) + t.sample(256, k);
        ne += 4;
        inner += t.sample(k, 128) + t.sample(128, k);
        ni += 2;
    }
    EXPECT_GT(edge / ne - inner / ni, 15.0f);
}

TEST(TerrainMesh, CoversTheGridWithBulletsDiagonalAndColours) {
    const Terrain& t = map().terrain();
    struct Case {
        int step, side;
    };
    // A step of 4 divides the 256 gaps into 64, so a side has 65 vertices. A step of 3 does not
    // divide 256, and the mesh is expected at full resolution instead.
    for (const Case c : {Case{1, 257}, Case{4, 65}, Case{3, 257}}) {
        const TerrainMesh mesh = t.buildMesh(c.step);
        ASSERT_EQ(mesh.positions.size(), size_t(c.side) * c.side) << c.step;
        ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
        ASSERT_EQ(mesh.colors.size(), mesh.positions.size());
        // Two triangles a quad make six indices; at step 4 that is 64 * 64 * 6 = 24576.
        ASSERT_EQ(mesh.indices.size(), size_t(c.side - 1) * (c.side - 1) * 6);
        for (std::uint32_t k : mesh.indices) ASSERT_LT(k, mesh.positions.size());
    }
    const TerrainMesh mesh = t.buildMesh(1);
    // First quad: (0,0) (0,1) (1,0) then (1,0) (0,1) (1,1): diagonal from (i, j+1) to (i+1, j).
    EXPECT_EQ(mesh.indices[0], 0u);
    EXPECT_EQ(mesh.indices[1], 257u);
    EXPECT_EQ(mesh.indices[2], 1u);
    EXPECT_EQ(mesh.indices[5], 258u);
    // Every triangle faces up: the component-wise (b - a) x (c - a) has a positive y.
    for (size_t k = 0; k < mesh.indices.size(); k += 3 * 101) {
        const glm::vec3 a = mesh.positions[mesh.indices[k]], b = mesh.positions[mesh.indices[k + 1]],
                        c = mesh.positions[mesh.indices[k + 2]];
        EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f) << k;
    }
    for (size_t k = 0; k < mesh.positions.size(); k += 997) {
        EXPECT_NEAR(glm::length(mesh.normals[k]), 1.0f, 1e-4f);
        // At step 1 the vertices are in the order of the height array, so one index serves both.
        EXPECT_FLOAT_EQ(mesh.positions[k].y, t.heights()[k]);
        EXPECT_FLOAT_EQ(mesh.colors[k].a, 1.0f);
    }
}

TEST(TerrainMesh, RoadsAreDirtColouredAndFieldsGreen) {
    const Terrain& t = map().terrain();
    int roads = 0, fields = 0;
    for (int j = 0; j < 257; ++j) {
        for (int i = 0; i < 257; ++i) {
            const glm::vec3 c = t.colour(i, j);
            // Only samples wholly of one kind are judged. Blended edges match neither branch,
            // since their colour may fall on either side.
            if (t.roadCover(i, j) > 0.99f && t.mudCover(i, j) == 0.0f) {
                EXPECT_GT(c.r, c.g) << i << "," << j;  // brown
                ++roads;
            } else if (t.roadCover(i, j) == 0.0f && t.padCover(i, j) == 0.0f && t.mudCover(i, j) == 0.0f &&
                       t.normal(t.origin().x + i * 4.0f, t.origin().y + j * 4.0f).y > 0.98f) {
                EXPECT_GT(c.g, c.r) << i << "," << j;  // grass
                ++fields;
            }
        }
    }
    // The counts keep the test from passing because hardly any sample matched a branch.
    EXPECT_GT(roads, 500);
    EXPECT_GT(fields, 10000);
}
