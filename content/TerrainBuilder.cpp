/*
 * Builds the ground that is driven on and the mud lying in its hollows. One heightfield carries
 * the collisions for the whole map, while the drawing is split into chunks, each with coarser
 * versions for distant views. Mud patches are separate grids laid over the carved hollows at the
 * height the ground had before, so they depend on the terrain's heights and on using the same
 * hollow shape as the map. Each patch shares one mesh between its renderer and its collider.
 */
#include "content/TerrainBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/ContentNames.h"
#include "content/GameContent.h"
#include "content/MeshBuilder.h"
#include "content/map/TerrainMesh.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"

namespace loghaul::content {

using namespace platform;

namespace {

// Rises smoothly from 0 at `a` to 1 at `b` and stays flat outside them; halfway it gives 0.5. The
// two edges must differ, as their distance is the divisor.
float smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The hollow the terrain has under a mud patch (as the map carves it): the mud's surface lies
// this far above the carved ground.
float mudHollow(const MudPatch& m, float d) {
    if (d >= m.radius * 1.2f) return 0.0f;
    // Full depth up to 0.3 of the radius, then easing out to nothing at the rim. For radius 10 and
    // depth 1: 1 at distance 3, 0.5 at 6.5 and 0 from 10 on. If this departs from the shape the
    // map carves, the mud no longer lies level with the ground around it.
    return m.depth * (1.0f - smoothstep(0.3f * m.radius, m.radius, d));
}

// A ring of ground around the map out to the fog, so the horizon is never empty.
std::shared_ptr<Mesh> outerPlain(const MapLayout& map) {
    const Terrain& t = map.terrain();
    // Half the map's side, taken from X alone, so the map is treated as a square.
    const float inner = 0.5f * t.size().x, outer = 2600.0f;
    const glm::vec2 c = t.origin() + 0.5f * t.size();
    // The boxes are 2 thick and centred 1 below this height, so y is their top: 60 percent of the
    // way from the lowest to the highest ground.
    const float y = t.minHeight() + 0.6f * (t.maxHeight() - t.minHeight());
    const glm::vec4 colour(0.16f, 0.24f, 0.12f, 1);
    MeshBuilder b;
    // Four slabs around the map square, slightly below the rim's crest so they meet it.
    const float w = outer - inner;
    // Two slabs span the full width and the other two fill in between them, so none overlap. For a
    // map 1000 wide, inner is 500 and w is 2100, and this slab runs from 500 to 2600 beyond the
    // centre.
    b.box(MeshBuilder::place({c.x, y - 1, c.y + inner + w / 2}), {2 * outer, 2, w}, colour);
    b.box(MeshBuilder::place({c.x, y - 1, c.y - inner - w / 2}), {2 * outer, 2, w}, colour);
    b.box(MeshBuilder::place({c.x + inner + w / 2, y - 1, c.y}), {w, 2, 2 * inner}, colour);
    b.box(MeshBuilder::place({c.x - inner - w / 2, y - 1, c.y}), {w, 2, 2 * inner}, colour);
    return b.build("OuterPlain");
}

// Far views of the chunks: every 2nd, 4th and 8th sample, from these distances on.
struct ChunkLod {
    int step;
    float distance;
};
// Kept from near to far, the order in which build() appends them to each chunk's list.
constexpr ChunkLod kChunkLods[] = {{2, 150.0f}, {4, 350.0f}, {8, 650.0f}};
// Deep enough to close the crack beside a finer chunk on the map's steepest slopes.
constexpr float kSkirt = 8.0f;

// All chunks of one step are made together and cached under a name holding the step, so asking
// again for each chunk costs only a lookup.
const GameContent::Meshes& coarseChunks(GameContent& content, int step) {
    return content.cached("TerrainChunksStep" + std::to_string(step), [&] {
        const Terrain& terrain = content.map().terrain();
        // There is one sample more than there are cells. The division is whole, so the cell count
        // has to be a multiple of kTerrainChunks for the chunks to reach the far edge.
        const int cells = (terrain.samplesX() - 1) / GameContent::kTerrainChunks;
        GameContent::Meshes out;
        for (int cz = 0; cz < GameContent::kTerrainChunks; ++cz)
            for (int cx = 0; cx < GameContent::kTerrainChunks; ++cx) {
                // Chunks are added row by row, giving index cz * kTerrainChunks + cx. build()
                // pairs them with the fine chunks by that index alone, so both lists need the same
                // order.
                out.push_back(GameContent::drawnTerrain(
                    "TerrainChunk" + std::to_string(cz * GameContent::kTerrainChunks + cx) + "Step" +
                        std::to_string(step),
                    terrain.regionBox(cx * cells, cz * cells, cells, step, kSkirt),
                    [&terrain, cx, cz, cells, step] {
                        // The loop values are captured by copy but the terrain by reference, so
                        // the terrain must outlive whatever holds this callback.
                        return terrain.buildCoarseRegion(cx * cells, cz * cells, cells, step, kSkirt);
                    }));
            }
        return out;
    });
}

}  // namespace

GameObject& TerrainBuilder::build(Scene& scene, GameContent& content, Transform* parent) {
    const Terrain& terrain = content.map().terrain();
    GameObject& root = scene.create("Terrain", parent);
    root.layer = layers::Ground;
    auto& field = root.addComponent<HeightfieldCollider>();
    field.setHeights(terrain.heights(), terrain.samplesX(), terrain.samplesZ(), terrain.spacing(),
                     terrain.spacing());
    // The origin's second component is the map's Z. Height stays at 0 because the samples already
    // hold the real heights.
    field.setCenter({terrain.origin().x, 0, terrain.origin().y});
    field.friction = 0.6f;

    const auto& chunks = content.terrainChunks();
    for (size_t k = 0; k < chunks.size(); ++k) {
        GameObject& o = scene.create("Chunk" + std::to_string(k), &root.transform());
        o.layer = layers::Ground;
        auto& r = o.addComponent<MeshRenderer>(chunks[k]);
        r.wettable = true;
        for (const ChunkLod& lod : kChunkLods) {
            const GameContent::Meshes& coarse = coarseChunks(content, lod.step);
            // A chunk without a coarse counterpart just goes without that level.
            if (k < coarse.size()) r.lods.push_back({coarse[k], lod.distance});
        }
    }
    GameObject& plain = scene.create("OuterPlain", &root.transform());
    // Drawn only: the plain gets no collider. It is wettable like the chunks, so rain does not set
    // it apart from them.
    plain.addComponent<MeshRenderer>(outerPlain(content.map())).wettable = true;
    return root;
}

GameObject& TerrainBuilder::buildMud(Scene& scene, GameContent& content, Transform* parent) {
    const MapLayout& map = content.map();
    GameObject& root = scene.create("Mud", parent);
    int number = 0;
    for (const MudPatch& m : map.mudPatches()) {
        GameObject& patch = scene.create("MudPatch" + std::to_string(++number), &root.transform());
        patch.layer = layers::Ground;
        patch.transform().setPosition(m.centre);
        // A square grid over the hollow, in the patch's local space, on the surface the ground
        // had before it was carved; only the cells inside the hollow's reach.
        const float reach = m.radius;
        // kMudCell is the spacing between grid points: a radius of 6 gives 24 cells and 25 points
        // a side. Rounding up makes the grid cover the whole width.
        const int cells = static_cast<int>(std::ceil(2 * reach / kMudCell));
        const int side = cells + 1;
        std::vector<glm::vec3> v;
        // Maps grid points to vertex numbers; -1 marks a point that was left out.
        std::vector<int> index(static_cast<size_t>(side) * side, -1);
        for (int b = 0; b < side; ++b)
            for (int a = 0; a < side; ++a) {
                const float x = -reach + a * kMudCell, z = -reach + b * kMudCell;
                const float d = std::sqrt(x * x + z * z);
                // Keeps points up to one cell past the rim, so that cells crossing the rim still
                // have all their corners.
                if (d > reach + kMudCell) continue;
                const float wx = m.centre.x + x, wz = m.centre.z + z;
                // Terrain height is looked up in world coordinates, and the hollow is added back
                // to get the former surface. The 0.03 keeps the mud from flickering against the
                // ground where the hollow runs out.
                const float y = map.terrain().height(wx, wz) + mudHollow(m, d) + 0.03f;
                index[static_cast<size_t>(b) * side + a] = static_cast<int>(v.size());
                v.push_back({x, y - m.centre.y, z});
            }
        std::vector<uint32_t> tri;
        for (int b = 0; b < cells; ++b)
            for (int a = 0; a < cells; ++a) {
                const int i00 = index[static_cast<size_t>(b) * side + a],
                          i10 = index[static_cast<size_t>(b) * side + a + 1];
                const int i01 = index[static_cast<size_t>(b + 1) * side + a];
                const int i11 = index[static_cast<size_t>(b + 1) * side + a + 1];
                if (i00 < 0 || i10 < 0 || i01 < 0 || i11 < 0) continue;
                // Both triangles go round the same way, with their normals pointing up; reversing
                // one would turn it to face down.
                tri.insert(tri.end(), {uint32_t(i00), uint32_t(i01), uint32_t(i10), uint32_t(i10),
                                       uint32_t(i01), uint32_t(i11)});
            }
        auto mesh = std::make_shared<Mesh>("Mud" + std::to_string(number));
        mesh->setVertices(std::move(v));
        mesh->setTriangles(std::move(tri));
        // Needs the vertices and triangles in place first.
        mesh->recalculateNormals();
        auto& r = patch.addComponent<MeshRenderer>(mesh, glm::vec4(0.33f, 0.24f, 0.15f, 1));
        r.wettable = true;
        r.vertexColours = VertexColourUse::Ruts;
        auto& c = patch.addComponent<MeshCollider>();
        // The same mesh object as the renderer's, so what is seen and what the wheels touch stay
        // one shape.
        c.setMesh(mesh);
        c.friction = 0.5f;

        GameObject& zone = scene.create("MudZone", &patch.transform());
        zone.layer = layers::IgnoreRaycast;
        auto& s = zone.addComponent<SphereCollider>();
        // Centred on the patch, so the zone reaches as far up and down as it does sideways.
        s.setRadius(m.radius);
        s.setTrigger(true);
    }
    return root;
}

}  // namespace loghaul::content
