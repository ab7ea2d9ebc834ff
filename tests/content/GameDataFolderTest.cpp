/*
 * Checks that a build finds its level file in the source tree, and that a folder lacking it yields
 * a message naming file, folder and program.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "content/data/GameDataFolder.h"

using loghaul::content::GameDataFolder;

// The installed and unpacked layouts are played by the package test; here the build tree's.
TEST(GameDataFolder, TheBuildTreesProgramsReadTheSourcesDataFiles) {
    const auto folder = GameDataFolder::path();
    // Compares the files themselves, not the spelling of their paths, so a link or a relative
    // route passes.
    EXPECT_TRUE(std::filesystem::equivalent(folder / "levels.json",
                                            std::string(LOGHAUL_SOURCE_DIR) + "/content/data/levels.json"))
        << folder;
    EXPECT_EQ(GameDataFolder::problem(), "");
}

TEST(GameDataFolder, AMissingFolderIsNamedWithTheFileAndTheProgram) {
    std::random_device rd;
    // The random suffix keeps test runs at the same time out of each other's folder.
    const auto empty = std::filesystem::temp_directory_path() / ("loghaul-nodata-" + std::to_string(rd()));
    std::filesystem::create_directories(empty);
    const std::string said = GameDataFolder::problem(empty, "/opt/game/games/loghaul");
    // The checks below need only the path's text.
    std::filesystem::remove_all(empty);
    EXPECT_NE(said.find("levels.json is not in " + empty.string()), std::string::npos) << said;
    EXPECT_NE(said.find("from the program /opt/game/games/loghaul"), std::string::npos) << said;
}
