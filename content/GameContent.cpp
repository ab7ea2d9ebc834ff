/*
 * Keeps what stays the same when the scene is loaded again. One GameContent is stored in the
 * engine, and its accessors build their part at the first call, store it in a member and then
 * return a reference to it. The terrain goes one step further: its chunks are listed at once, but
 * each is a recipe that fills its arrays when the mesh is read.
 */
#include "content/GameContent.h"

#include "content/data/GameDataFolder.h"
#include "content/data/LevelCatalogueFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace loghaul::content {

GameContent::GameContent(std::uint64_t seed) : map_(seed) {
    // Said once and before the line of each file that then cannot be read.
    if (const std::string missing = GameDataFolder::problem(); !missing.empty())
        platform::Log::error(missing);
}

GameContent& GameContent::of(platform::Engine& engine, std::uint64_t seed) {
    if (GameContent* c = engine.find<GameContent>()) return *c;
    return engine.emplace<GameContent>(seed);
}

const std::vector<std::shared_ptr<platform::Mesh>>& GameContent::terrainChunks() {
    if (!terrainChunks_.empty()) return terrainChunks_;
    const Terrain& terrain = map_.terrain();
    // Samples are corners, so there is one cell fewer: 1025 samples would give 1024 cells, 128 to
    // a chunk. The division has to come out even, or the cells left over would be in no chunk.
    const int cells = (terrain.samplesX() - 1) / kTerrainChunks;
    for (int cz = 0; cz < kTerrainChunks; ++cz) {
        for (int cx = 0; cx < kTerrainChunks; ++cx) {
            // The same split of each quad as the heightfield's, so what is drawn is what is driven on.
            terrainChunks_.push_back(drawnTerrain(
                "TerrainChunk" + std::to_string(cz * kTerrainChunks + cx),
                terrain.regionBox(cx * cells, cz * cells, cells, 1, 0.0f),
                [&terrain, cx, cz, cells] { return terrain.buildRegion(cx * cells, cz * cells, cells); }));
        }
    }
    return terrainChunks_;
}

std::shared_ptr<platform::Mesh> GameContent::drawnTerrain(std::string name,
                                                          std::pair<glm::vec3, glm::vec3> box,
                                                          std::function<TerrainMesh()> build) {
    // The name is copied here because the original is moved away in the return below.
    platform::Mesh::Remake make = [name, build = std::move(build)] {
        // Every remake builds fresh arrays, so they can be moved into the mesh.
        TerrainMesh part = build();
        auto mesh = std::make_shared<platform::Mesh>(name);
        mesh->setVertices(std::move(part.positions));
        mesh->setNormals(std::move(part.normals));
        mesh->setColours(std::move(part.colors));
        mesh->setTriangles(std::move(part.indices));
        return mesh;
    };
    // Made only when first drawn: the box is all the scene needs before.
    return platform::Mesh::madeWhenRead(std::move(name), platform::Bounds{box.first, box.second},
                                        std::move(make));
}

const TruckTuning& GameContent::truckTuning() {
    if (!tuning_) {
        try {
            tuning_ = TruckTuning::load(LevelCatalogueFile::defaultDirectory() / "truck.json");
        } catch (const std::exception& e) {
            platform::Log::error(
                std::string("The truck's tuning could not be read; its defaults are used: ") + e.what());
            // The defaults are stored like a loaded file, so a failed read is neither repeated nor
            // logged again.
            tuning_ = TruckTuning{};
        }
    }
    return *tuning_;
}

const MapPicture& GameContent::minimapPicture() {
    if (!minimap_) minimap_.emplace(map_, kMinimapPixels, false);
    return *minimap_;
}

const GameContent::Meshes& GameContent::cached(const std::string& key, const std::function<Meshes()>& make) {
    auto it = cache_.find(key);
    // If make() throws, nothing is stored and the next call tries again. Adding to a std::map
    // moves no entries, so references given out earlier stay valid.
    if (it == cache_.end()) it = cache_.emplace(key, make()).first;
    return it->second;
}

const std::vector<float>& GameContent::treeRoadDistances() {
    // Entry i belongs to tree i of the map, so equal sizes mean the list is done; a map without
    // trees returns here too.
    if (treeRoad_.size() == map_.trees().size()) return treeRoad_;
    treeRoad_.clear();
    treeRoad_.reserve(map_.trees().size());
    for (const TreeSpot& t : map_.trees()) {
        // A bounded search: the nearest road within reach, not across the whole map.
        const RoadNetwork::Hit h = map_.roads().nearest({t.position.x, t.position.z}, kFarFromRoads);
        // A negative road means none within reach. The limit itself is stored, so a tree 200 m
        // away reads 60.
        treeRoad_.push_back(h.road >= 0 ? h.distance : kFarFromRoads);
    }
    return treeRoad_;
}

}  // namespace loghaul::content
