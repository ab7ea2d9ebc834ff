// The career's levels have one source, levels.json: the copy built into the game is that file, and
// the file beside the game is what it plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "content/data/LevelCatalogueFile.h"
#include "tests/support/ShippedGame.h"

using namespace loghaul;
using namespace loghaul::test;
using content::LevelCatalogueFile;

// Loads both designer files straight from disk and compares them with a freshly made container.
// The counts must match first, because the loop indexes both lists with the same i; the levels are
// then compared by value, since the container's entries are dereferenced.
TEST(CareerCatalogue, AContainerStartsWithTheLevelsAndTextsOfTheDesignersFiles) {
    const auto folder = LevelCatalogueFile::defaultDirectory();
    const std::vector<LevelSettings> designer = LevelCatalogueFile::loadLevels(folder / "levels.json");
    const TutorialTexts texts = LevelCatalogueFile::loadTutorials(folder / "tutorials.json");
    const DataContainer c;
    ASSERT_EQ(c.levelSettings.size(), designer.size());
    for (std::size_t i = 0; i < designer.size(); ++i) EXPECT_EQ(*c.levelSettings[i], designer[i]) << i;
    EXPECT_EQ(c.gameTutorialMessages, texts.gameTutorialMessages);
    EXPECT_EQ(c.freerideTutorialMessages, texts.freerideTutorialMessages);
    EXPECT_TRUE(c.heldReason().empty());
}

// Edits a copy of the catalogue in a temporary folder and starts a game on it. The edits differ in
// kind (one level fewer, a number, a text, an array), so a game still playing the shipped list
// fails the comparison.
TEST(CareerCatalogue, AChangedLevelsJsonIsWhatTheGamePlays) {
    const auto shipped = LevelCatalogueFile::defaultDirectory();
    std::random_device rd;
    const auto dir = std::filesystem::temp_directory_path() / ("loghaul-catalogue-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(shipped / "tutorials.json", dir / "tutorials.json");
    nlohmann::json levels = nlohmann::json::parse(std::ifstream(shipped / "levels.json"));
    auto& list = levels.at("levels");
    list.erase(list.end() - 1);
    list[0]["bonus"] = 4321;
    list[1]["tutorial"] = "A text only the changed copy has.";
    list[2]["checkPoints"] = nlohmann::json::array({3, 2, 1});
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the loader opens it.
    std::ofstream(dir / "levels.json") << levels.dump(2);
    const std::vector<LevelSettings> changed = LevelCatalogueFile::loadLevels(dir / "levels.json");
    {
        ShippedGameOptions o;
        o.contentFolder = dir;
        ShippedGame g(o);
        g.frames(2);
        const auto& played = g.data().levelSettings;
        ASSERT_EQ(played.size(), changed.size());
        for (std::size_t i = 0; i < changed.size(); ++i) EXPECT_EQ(*played[i], changed[i]) << i;
        // Compared with the literal, because the loop above would also pass if the loader dropped
        // the edit on both sides.
        EXPECT_EQ(played[0]->bonus, 4321);
        EXPECT_FALSE(platform::Log::contains("level catalogue", platform::LogLevel::Error));
    }
    std::filesystem::remove_all(dir);
}
