#pragma once

// The snapshot of the container that "GameData.dat" holds.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "data/ControlTypes.h"
#include "data/LevelSettings.h"
#include "data/UpgradesData.h"
#include "data/nrbf/Graph.h"

namespace loghaul {

class GameDataObject {
  public:
    bool firstRun = false;
    std::int32_t currentLevel = 0;
    std::int32_t userCash = 0;
    ControlTypes controlType = ControlTypes::WHEEL;
    std::shared_ptr<UpgradesData> upgradesData;
    // Null when the file records no array; entries may be null in a file.
    std::optional<std::vector<std::shared_ptr<LevelSettings>>> levelSettings;

    // The object graph of the file, and back; fromGraph throws nrbf::CastError on another shape.
    static void toGraph(const GameDataObject& o, nrbf::Graph& out, std::string_view library);
    static std::shared_ptr<GameDataObject> fromGraph(const nrbf::Graph& g, nrbf::NodeId root);
};

}  // namespace loghaul
