#pragma once

#include <cstdint>
#include <vector>

#include "content/map/MapFeatures.h"
#include "content/map/Relief.h"
#include "content/map/RoadNetwork.h"
#include "content/map/Terrain.h"

namespace loghaul::content {

// The whole forest map as data: terrain, roads and everything placed along them, all from one
// seed. The scene wiring turns these records into scene objects.
class MapLayout {
  public:
    static constexpr std::uint64_t kDefaultSeed = 20240611;
    // 0-based entries of the spawn points that freeride treats specially.
    static constexpr int kFreerideStartIndex = 5;
    static constexpr int kNoDeliveryIndices[2] = {4, 6};
    // Height of spawn points and checkpoints above the ground, so a car placed there drops in.
    static constexpr float kSpawnClearance = 0.5f;

    explicit MapLayout(std::uint64_t seed = kDefaultSeed);

    std::uint64_t seed() const { return seed_; }
    const Relief& relief() const { return relief_; }
    const RoadNetwork& roads() const { return roads_; }
    const Terrain& terrain() const { return terrain_; }

    // In order: entry k is spawn point number k + 1.
    const std::vector<SpawnPoint>& spawnPoints() const { return spawnPoints_; }
    // Every checkpoint, in the fixed order the game keeps them; [18] is at a refuel station and
    // [19] at a repair station.
    const std::vector<CheckPointSpot>& checkPoints() const { return checkPoints_; }
    const std::vector<Station>& stations() const { return stations_; }
    const std::vector<RescuePoint>& rescuePoints() const { return rescuePoints_; }
    const std::vector<MudPatch>& mudPatches() const { return mud_; }
    const std::vector<TreeSpot>& trees() const { return trees_; }
    const std::vector<LogSpawnSpot>& logSpawnPoints() const { return logSpots_; }
    const std::vector<Lamp>& lamps() const { return lamps_; }
    // Numbers (1-based) of the spawn points in the sawmill yard, the career's finish zones.
    std::vector<int> sawmillFinishPoints() const;
    // Numbers (1-based) of the spawn points that are delivery zones in freeride.
    std::vector<int> deliveryPoints() const;
    // Radius of a spawn point's finish or delivery trigger.
    static constexpr float kFinishZoneRadius = 8.0f;

    // Ground (not road) height, for placing things.
    float groundHeight(float x, float z) const { return terrain_.height(x, z); }

  private:
    void placeSpawnPoints();
    void placeCheckPoints();
    void placeStations();
    void placeRescuePoints();
    void placeLogSpots();
    void placeLamps();
    void placeTrees();

    std::uint64_t seed_;
    Relief relief_;
    RoadNetwork roads_;
    std::vector<MudPatch> mud_;
    Terrain terrain_;
    std::vector<SpawnPoint> spawnPoints_;
    std::vector<CheckPointSpot> checkPoints_;
    std::vector<Station> stations_;
    std::vector<RescuePoint> rescuePoints_;
    std::vector<LogSpawnSpot> logSpots_;
    std::vector<Lamp> lamps_;
    std::vector<TreeSpot> trees_;
};

}  // namespace loghaul::content
