#pragma once

// The career's levels and tutorial texts as the game plays them: read from the designer's files,
// with the copy built into the game standing in for a file that is missing or damaged, and
// checked against the map before the saves are read.

#include <filesystem>
#include <memory>

#include "content/data/CatalogueLevel.h"
#include "data/DataContainer.h"

namespace loghaul::content {

class MapLayout;

LevelSettings toSettings(const CatalogueLevel& c);
CatalogueLevel toCatalogue(const LevelSettings& s);

// levels.json and tutorials.json from `folder`. Each file that cannot be used is named in the log
// and its built-in copy is used instead; should that fail too (a broken build), the container
// keeps its default levels and does not write "GameData.dat", which those would rewrite.
std::shared_ptr<DataContainer> loadCareerCatalogue(const std::filesystem::path& folder);

// Logs every problem of the levels against the map, naming the level, and brings the start and
// finish spawn numbers onto the map, so a level with a bad number still starts.
void checkCareerCatalogue(DataContainer& container, const MapLayout& map);

}  // namespace loghaul::content
