#pragma once

// The snapshot of the player profile that the profile file holds.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "data/PlayerCar.h"
#include "data/QuaternionSerializer.h"
#include "data/Vector3Serializer.h"
#include "data/nrbf/GatheredStream.h"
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

    // The same stream without the graph (GameDataStream.cpp): the bytes writeStream writes for
    // toGraph's graph, the fog map borrowed, so `o` must outlive `out`'s use.
    static void toStream(const GameData& o, nrbf::GatheredStream& out, std::string_view library);
    // The object, when `bytes` begins with a stream laid out as toStream lays it out (whatever
    // its library name); null for any other, valid or not: the general reader decides those.
    static std::shared_ptr<GameData> fromStream(std::span<const std::uint8_t> bytes);
};

}  // namespace loghaul
