#pragma once

// The designer's levels.json and tutorials.json as they were when the game was built (copied in
// by the build from content/data, their one source). The game falls back on these when the files
// beside it are missing or damaged, so the career it plays, and the saves it writes, stay those
// of the same catalogue.

#include <string_view>

namespace loghaul::content::embedded {

std::string_view levelsJson();
std::string_view tutorialsJson();

}  // namespace loghaul::content::embedded
