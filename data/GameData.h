#pragma once

// The snapshot of the player profile that the profile file holds.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "data/PlayerCar.h"
#include "data/QuaternionSerializer.h"
#include "data/Vector3Serializer.h"
#include "data/nrbf/Graph.h"

namespace loghaul {

class GameData {
  public:
    std::int32_t currentCar = 0;
    std::int32_t playerLevel = 0;
    std::int32_t missionLevel = 0;
    std::int32_t highestLevel = 0;
    std::int32_t steeringType = 0;
    std::int32_t tutorialCompleted = 0;
    std::int32_t tutorialCompletedLogging = 0;
    std::int32_t tutorialCompletedTow = 0;
    std::int32_t menuSteeringChoose = 0;
    // Null when the file records no array; entries may be null in a file.
    std::optional<std::vector<std::shared_ptr<PlayerCar>>> cars;
    std::optional<std::vector<Vector3Serializer>> carPositions;
    std::optional<std::vector<QuaternionSerializer>> carRotations;
    std::shared_ptr<std::vector<std::uint8_t>> fogOfWar;

    // The graph refers to the fog map's bytes: `o` must outlive its use.
    static void toGraph(const GameData& o, nrbf::Graph& out, std::string_view library);
    static std::shared_ptr<GameData> fromGraph(const nrbf::Graph& g, nrbf::NodeId root);
};

}  // namespace loghaul
