#include "content/GameContent.h"

#include "content/data/LevelCatalogueFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace loghaul::content {

GameContent::GameContent(std::uint64_t seed) : map_(seed) {}

GameContent& GameContent::of(platform::Engine& engine, std::uint64_t seed) {
    if (GameContent* c = engine.find<GameContent>()) return *c;
    return engine.emplace<GameContent>(seed);
}

const std::vector<std::shared_ptr<platform::Mesh>>& GameContent::terrainChunks() {
    if (!terrainChunks_.empty()) return terrainChunks_;
    const TerrainMesh full = map_.terrain().buildMesh(1);
    const int n = map_.terrain().samplesX();
    const int cells = (n - 1) / kTerrainChunks;
    for (int cz = 0; cz < kTerrainChunks; ++cz) {
        for (int cx = 0; cx < kTerrainChunks; ++cx) {
            std::vector<glm::vec3> v, nor;
            std::vector<glm::vec4> col;
            const int side = cells + 1;
            v.reserve(static_cast<size_t>(side) * side);
            for (int b = 0; b < side; ++b) {
                for (int a = 0; a < side; ++a) {
                    const size_t k = static_cast<size_t>(cz * cells + b) * n + (cx * cells + a);
                    v.push_back(full.positions[k]);
                    nor.push_back(full.normals[k]);
                    col.push_back(full.colors[k]);
                }
            }
            // The same split of each quad as the heightfield's, so what is drawn is what is driven on.
            std::vector<uint32_t> t;
            t.reserve(static_cast<size_t>(cells) * cells * 6);
            for (int b = 0; b < cells; ++b) {
                for (int a = 0; a < cells; ++a) {
                    const auto v00 = static_cast<uint32_t>(b * side + a), v10 = v00 + 1;
                    const auto v01 = static_cast<uint32_t>((b + 1) * side + a), v11 = v01 + 1;
                    t.insert(t.end(), {v00, v01, v10, v10, v01, v11});
                }
            }
            auto mesh =
                std::make_shared<platform::Mesh>("TerrainChunk" + std::to_string(cz * kTerrainChunks + cx));
            mesh->setVertices(std::move(v));
            mesh->setNormals(std::move(nor));
            mesh->setColours(std::move(col));
            mesh->setTriangles(std::move(t));
            terrainChunks_.push_back(std::move(mesh));
        }
    }
    return terrainChunks_;
}

const TruckTuning& GameContent::truckTuning() {
    if (!tuning_) {
        try {
            tuning_ = TruckTuning::load(LevelCatalogueFile::defaultDirectory() / "truck.json");
        } catch (const std::exception& e) {
            platform::Log::error(
                std::string("The truck's tuning could not be read; its defaults are used: ") + e.what());
            tuning_ = TruckTuning{};
        }
    }
    return *tuning_;
}

const GameContent::Meshes& GameContent::cached(const std::string& key, const std::function<Meshes()>& make) {
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.emplace(key, make()).first;
    return it->second;
}

const std::vector<float>& GameContent::treeRoadDistances() {
    if (treeRoad_.size() == map_.trees().size()) return treeRoad_;
    treeRoad_.clear();
    treeRoad_.reserve(map_.trees().size());
    for (const TreeSpot& t : map_.trees()) {
        // A bounded search: the nearest road within reach, not across the whole map.
        const RoadNetwork::Hit h = map_.roads().nearest({t.position.x, t.position.z}, kFarFromRoads);
        treeRoad_.push_back(h.road >= 0 ? h.distance : kFarFromRoads);
    }
    return treeRoad_;
}

}  // namespace loghaul::content
