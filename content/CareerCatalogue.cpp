#include "content/CareerCatalogue.h"

#include <algorithm>
#include <string>
#include <vector>

#include "content/data/EmbeddedCatalogue.h"
#include "content/data/LevelCatalogueFile.h"
#include "content/map/MapLayout.h"
#include "platform/core/Log.h"

namespace loghaul::content {

LevelSettings toSettings(const CatalogueLevel& c) {
    LevelSettings s;
    s.state = static_cast<LevelState>(c.state);
    s.night = c.night;
    s.enableCrashes = c.enableCrashes;
    s.crashCount = c.crashCount;
    s.loadLogs = c.loadLogs;
    s.logsCount = c.logsCount;
    s.enableCargo = c.enableCargo;
    s.cargoType = static_cast<CargoType>(c.cargoType);
    s.startPointNum = c.startPointNum;
    s.finishPointNum = c.finishPointNum;
    s.bonus = c.bonus;
    s.timeLimit = c.timeLimit;
    s.checkPoints = c.checkPoints;
    s.tutorial = c.tutorial;
    return s;
}

CatalogueLevel toCatalogue(const LevelSettings& s) {
    CatalogueLevel c;
    c.state = static_cast<CatalogueLevel::LevelState>(s.state);
    c.night = s.night;
    c.enableCrashes = s.enableCrashes;
    c.crashCount = s.crashCount;
    c.loadLogs = s.loadLogs;
    c.logsCount = s.logsCount;
    c.enableCargo = s.enableCargo;
    c.cargoType = static_cast<CatalogueLevel::CargoType>(s.cargoType);
    c.startPointNum = s.startPointNum;
    c.finishPointNum = s.finishPointNum;
    c.bonus = s.bonus;
    c.timeLimit = s.timeLimit;
    c.checkPoints = s.checkPoints;
    c.tutorial = s.tutorial;
    return c;
}

namespace {

// `read` on the file, else on the built-in copy; nullopt-like failure is an exception from both.
template <class T, class FromFile, class FromText>
bool readWithFallback(const std::filesystem::path& file, std::string_view builtIn, FromFile fromFile,
                      FromText fromText, T& out) {
    try {
        out = fromFile(file);
        return true;
    } catch (const std::exception& e) {
        platform::Log::error("The level catalogue file " + file.string() + " cannot be used (" + e.what() +
                             "); the copy built into the game is used");
    }
    try {
        out = fromText(builtIn, "built-in " + file.filename().string());
        return true;
    } catch (const std::exception& e) {
        platform::Log::error(std::string("The built-in copy cannot be used either: ") + e.what());
        return false;
    }
}

}  // namespace

std::shared_ptr<DataContainer> loadCareerCatalogue(const std::filesystem::path& folder) {
    auto container = std::make_shared<DataContainer>();
    std::vector<CatalogueLevel> levels;
    TutorialTexts texts;
    const bool levelsRead = readWithFallback(
        folder / "levels.json", embedded::levelsJson(), LevelCatalogueFile::loadLevels,
        [](std::string_view t, const std::string& source) {
            return LevelCatalogueFile::parseLevels(t, source);
        },
        levels);
    const bool textsRead = readWithFallback(
        folder / "tutorials.json", embedded::tutorialsJson(), LevelCatalogueFile::loadTutorials,
        [](std::string_view t, const std::string& source) {
            return LevelCatalogueFile::parseTutorials(t, source);
        },
        texts);
    if (levelsRead) {
        container->levelSettings.clear();
        for (const CatalogueLevel& c : levels)
            container->levelSettings.push_back(std::make_shared<LevelSettings>(toSettings(c)));
    } else {
        container->holdSaves("the game's own level catalogue could not be read");
    }
    if (textsRead) {
        container->gameTutorialMessages = texts.gameTutorialMessages;
        container->freerideTutorialMessages = texts.freerideTutorialMessages;
    }
    return container;
}

void checkCareerCatalogue(DataContainer& container, const MapLayout& map) {
    std::vector<CatalogueLevel> levels;
    for (const auto& l : container.levelSettings) levels.push_back(l ? toCatalogue(*l) : CatalogueLevel{});
    std::vector<int> inds;
    for (const CheckPointSpot& c : map.checkPoints()) inds.push_back(c.ind);
    const int spawnCount = static_cast<int>(map.spawnPoints().size());
    for (const std::string& problem : LevelCatalogueFile::check(levels, spawnCount, inds))
        platform::Log::error("Level catalogue: " + problem);
    if (spawnCount == 0) return;
    for (std::size_t k = 0; k < container.levelSettings.size(); ++k) {
        LevelSettings* l = container.levelSettings[k].get();
        if (!l) continue;
        auto onMap = [&](const char* name, std::int32_t& n) {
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
