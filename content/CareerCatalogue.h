#pragma once

// The career's levels and tutorial texts as the game plays them: read from the designer's files,
// with the copy built into the game (the DataContainer's own catalogue) standing in for a file
// that is missing or damaged, and checked against the map before the saves are read.

#include <filesystem>
#include <memory>

#include "data/DataContainer.h"

namespace loghaul::content {

class MapLayout;

// levels.json and tutorials.json from `folder`. Each file that cannot be used is named in the log
// and the container keeps the built-in copy of it.
std::shared_ptr<DataContainer> loadCareerCatalogue(const std::filesystem::path& folder);

// Logs every problem of the levels against the map, naming the level, and brings the start and
// finish spawn numbers onto the map, so a level with a bad number still starts.
void checkCareerCatalogue(DataContainer& container, const MapLayout& map);

}  // namespace loghaul::content
