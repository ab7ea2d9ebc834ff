#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/data/TruckTuning.h"
#include "content/map/MapLayout.h"
#include "content/map/MapPicture.h"
#include "platform/graphics/Mesh.h"

namespace platform {
class Engine;
}

namespace loghaul::content {

// What the game scene is built from and what stays the same from one load of it to the next:
// the map from its seed, and the meshes that never change (terrain, forest batches, tree
// models). An engine service, made on the first load, so reloading the scene is cheap.
class GameContent {
  public:
    explicit GameContent(std::uint64_t seed = MapLayout::kDefaultSeed);
    GameContent(const GameContent&) = delete;
    GameContent& operator=(const GameContent&) = delete;

    // The engine's content, made on first use (with `seed` then; later calls get what was made).
    static GameContent& of(platform::Engine& engine, std::uint64_t seed = MapLayout::kDefaultSeed);

    const MapLayout& map() const { return map_; }
    // truck.json from the content data folder, read on first use; its defaults (and an error in
    // the log) when it cannot be used.
    const TruckTuning& truckTuning();

    // The terrain in square chunks (so the renderer can leave out what the camera does not see),
    // in world coordinates.
    static constexpr int kTerrainChunks = 8;
    const std::vector<std::shared_ptr<platform::Mesh>>& terrainChunks();
    // For each of the map's trees, its distance from the nearest road's centreline, or
    // kFarFromRoads when no road is within that reach.
    static constexpr float kFarFromRoads = 60.0f;
    const std::vector<float>& treeRoadDistances();

    // The minimap's picture of the map (no markers), made on first use.
    static constexpr int kMinimapPixels = 256;
    const MapPicture& minimapPicture();

    // A terrain mesh only the renderer reads, from `build` (which gives the same data at every
    // call and reads only content that outlives the mesh): it keeps its bounds until drawn and
    // drops its arrays again once they are on the GPU.
    // `box` is exactly the box around the positions `build` gives (Terrain::regionBox).
    static std::shared_ptr<platform::Mesh> drawnTerrain(std::string name, std::pair<glm::vec3, glm::vec3> box,
                                                        std::function<TerrainMesh()> build);

    // Meshes that never change, made by `make` on the first call for `key` and shared after.
    using Meshes = std::vector<std::shared_ptr<platform::Mesh>>;
    const Meshes& cached(const std::string& key, const std::function<Meshes()>& make);
    bool isCached(const std::string& key) const { return cache_.count(key) != 0; }

  private:
    MapLayout map_;
    std::vector<std::shared_ptr<platform::Mesh>> terrainChunks_;
    std::vector<float> treeRoad_;
    std::optional<TruckTuning> tuning_;
    std::optional<MapPicture> minimap_;
    std::map<std::string, Meshes> cache_;
};

}  // namespace loghaul::content
