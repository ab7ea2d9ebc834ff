/*
 * Fills a DataContainer from a folder's level and tutorial files, then fits its levels to a map.
 * Loading treats the two files separately, so a failure in one does not stop the other from being
 * used. The check belongs after loading: it logs the problems it finds and then corrects start and
 * finish numbers inside the container itself.
 */
#include "content/CareerCatalogue.h"

#include <algorithm>
#include <string>
#include <vector>

#include "content/data/LevelCatalogueFile.h"
#include "content/map/MapLayout.h"
#include "platform/core/Log.h"

namespace loghaul::content {

namespace {

void cannotUse(const std::filesystem::path& file, const std::exception& e) {
    platform::Log::error("The level catalogue file " + file.string() + " cannot be used (" + e.what() +
                         "); the copy built into the game is used");
}

}  // namespace

std::shared_ptr<DataContainer> loadCareerCatalogue(const std::filesystem::path& folder) {
    auto container = std::make_shared<DataContainer>();
    const auto levelsFile = folder / "levels.json";
    try {
        // Gathered in a local list and moved over only once complete, so an exception partway
        // leaves the container's own levels whole.
        std::vector<std::shared_ptr<LevelSettings>> levels;
        for (const LevelSettings& l : LevelCatalogueFile::loadLevels(levelsFile))
            levels.push_back(std::make_shared<LevelSettings>(l));
        container->levelSettings = std::move(levels);
    } catch (const std::exception& e) {
        cannotUse(levelsFile, e);
    }
    const auto textsFile = folder / "tutorials.json";
    try {
        TutorialTexts texts = LevelCatalogueFile::loadTutorials(textsFile);
        container->gameTutorialMessages = std::move(texts.gameTutorialMessages);
        container->freerideTutorialMessages = std::move(texts.freerideTutorialMessages);
    } catch (const std::exception& e) {
        cannotUse(textsFile, e);
    }
    return container;
}

void checkCareerCatalogue(DataContainer& container, const MapLayout& map) {
    std::vector<LevelSettings> levels;
    // An empty slot is checked as a default level rather than skipped, which keeps positions the
    // same as in the container.
    for (const auto& l : container.levelSettings) levels.push_back(l ? *l : LevelSettings{});
    std::vector<int> inds;
    for (const CheckPointSpot& c : map.checkPoints()) inds.push_back(c.ind);
    const int spawnCount = static_cast<int>(map.spawnPoints().size());
    // Runs before the numbers are corrected, so the problems describe the levels as they were
    // loaded.
    for (const std::string& problem : LevelCatalogueFile::check(levels, spawnCount, inds))
        platform::Log::error("Level catalogue: " + problem);
    // std::clamp needs its lower bound not to exceed the upper, and 1 to 0 would break that.
    if (spawnCount == 0) return;
    for (std::size_t k = 0; k < container.levelSettings.size(); ++k) {
        LevelSettings* l = container.levelSettings[k].get();
        if (!l) continue;
        auto onMap = [&](const char* name, std::int32_t& n) {
            // Point numbers count from 1: with 5 spawn points, 0 becomes 1, 7 becomes 5 and 3
            // stays as it is.
            const std::int32_t fixed = std::clamp<std::int32_t>(n, 1, spawnCount);
            if (fixed == n) return;
            platform::Log::warning("level " + std::to_string(k + 1) + ": " + name + " " + std::to_string(n) +
                                   " is played as " + std::to_string(fixed));
            n = fixed;
        };
        onMap("startPointNum", l->startPointNum);
        onMap("finishPointNum", l->finishPointNum);
    }
}

}  // namespace loghaul::content
