/*
 * Reads the level and tutorial files whole and hands their text to LevelCatalogue, with the path
 * as the label for its messages. Apart from that, check compares levels that are already parsed
 * with the spawn point and checkpoint numbers of a map. It touches no file and gathers the
 * problems it finds instead of stopping at the first, so a designer can mend them in one go.
 */
#include "content/data/LevelCatalogueFile.h"

#include <fstream>
#include <set>
#include <sstream>

#include "content/data/GameDataFolder.h"

namespace loghaul::content {

namespace {

// An empty file comes back as an empty string, which leaves the verdict on it to the parser.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LevelCatalogueError(file.string() + ": cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw LevelCatalogueError(file.string() + ": read failed");
    return text.str();
}

}  // namespace

std::vector<LevelSettings> LevelCatalogueFile::loadLevels(const std::filesystem::path& file) {
    return LevelCatalogue::parseLevels(readFile(file), file.string());
}

TutorialTexts LevelCatalogueFile::loadTutorials(const std::filesystem::path& file) {
    return LevelCatalogue::parseTutorials(readFile(file), file.string());
}

std::filesystem::path LevelCatalogueFile::defaultDirectory() {
    return GameDataFolder::path();
}

std::vector<std::string> LevelCatalogueFile::check(const std::vector<LevelSettings>& levels,
                                                   int spawnPointCount,
                                                   const std::vector<int>& checkpointInds) {
    std::vector<std::string> problems;
    // Checkpoint numbers are looked up by value, so they may come in any order, with gaps or
    // duplicates.
    const std::set<int> inds(checkpointInds.begin(), checkpointInds.end());
    bool anyOpen = false;
    for (size_t k = 0; k < levels.size(); ++k) {
        const LevelSettings& l = levels[k];
        // Messages count levels from 1: levels[0] is reported as "level 1".
        const std::string at = "level " + std::to_string(k + 1) + ": ";
        auto spawn = [&](const char* name, int n) {
            if (n < 1 || n > spawnPointCount)
                problems.push_back(at + name + " " + std::to_string(n) + " is not a spawn point (1.." +
                                   std::to_string(spawnPointCount) + ")");
        };
        // Freeride sets up the current level's finish too, so both numbers must always be valid.
        spawn("startPointNum", l.startPointNum);
        spawn("finishPointNum", l.finishPointNum);
        for (int c : l.checkPoints)
            if (!inds.count(c))
                problems.push_back(at + "checkpoint " + std::to_string(c) + " is not on the map");
        // Log-loading levels are exempt from this rule.
        if (!l.loadLogs && l.checkPoints.size() == 1)
            problems.push_back(at + "a route of one checkpoint activates none; list two or more, or none");
        if (l.loadLogs && l.logsCount < 1)
            problems.push_back(at + "a log-loading level needs logsCount of 1 or more");
        if (l.loadLogs && l.enableCargo)
            problems.push_back(at + "loadLogs and enableCargo exclude each other");
        // The count matters only while crashes are enabled; a negative one on a level without them
        // passes.
        if (l.enableCrashes && l.crashCount < 0) problems.push_back(at + "crashCount is negative");
        if (l.bonus < 0) problems.push_back(at + "bonus is negative");
        if (l.tutorial.empty()) problems.push_back(at + "tutorial text is empty");
        // Clear counts as playable too, since only Close is shut.
        anyOpen = anyOpen || l.state != LevelState::Close;
    }
    // An empty list gets no complaint here, because it has no level that could be open.
    if (!levels.empty() && !anyOpen) problems.push_back("no level is open to play");
    return problems;
}

}  // namespace loghaul::content
