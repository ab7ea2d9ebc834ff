#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <utility>

#include "app/Version.h"
#include "tests/support/OptionNames.h"

// The game executable as a player or a script starts it: headless runs end by themselves and run
// the quit hooks (the saves appear in the data folder), bad command lines are refused.
namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

ProgramRun run(const std::string& args) {
    const std::string exe = std::string(LOGHAUL_BIN_DIR) + "/loghaul";
    ProgramRun r;
    FILE* p = popen((exe + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct Folder {
    std::filesystem::path path;
    Folder() {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() / ("loghaul-exe-" + std::to_string(rd()));
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

TEST(GameExecutable, HeadlessRunStopsAfterItsFramesAndSaves) {
    Folder data;
    const ProgramRun r = run("--headless --frames 120 --data-dir " + data.path.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("headless: 120 frames"), std::string::npos) << r.output;
    // The quit hooks wrote the level progress and the profile into the folder given.
    EXPECT_TRUE(std::filesystem::exists(data.path / "GameData.dat")) << r.output;
    EXPECT_TRUE(std::filesystem::exists(data.path / "playerDatav0_2.dat")) << r.output;
}

TEST(GameExecutable, RefusesBadCommandLinesWithTheUsage) {
    // The line that says what is wrong comes first, then the usage; the status is 2.
    const std::pair<const char*, const char*> bad[] = {
        {"--bogus", "loghaul: unknown option '--bogus'"},
        {"-x", "loghaul: unknown option '-x'"},
        {"--frames", "loghaul: --frames needs a value"},
        {"--frames -3", "loghaul: --frames needs a whole number"},
        {"--size 12", "loghaul: --size needs WxH"},
        {"--level 2 --freeride", "loghaul: --level and --freeride exclude each other"},
        {"--seed x", "loghaul: --seed needs a whole number"},
    };
    for (const auto& [args, said] : bad) {
        const ProgramRun r = run(std::string(args) + " --headless");
        EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.output;
        const size_t eol = r.output.find('\n');
        EXPECT_EQ(r.output.substr(0, eol).find(said), 0u) << args << "\n" << r.output;
        EXPECT_EQ(r.output.find("Usage: loghaul"), eol + 1) << args << "\n" << r.output;
    }
}

TEST(GameExecutable, VersionIsTheProjectsVersion) {
    const ProgramRun r = run("--version");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, std::string("loghaul ") + app::kVersion + "\n");
}

TEST(GameExecutable, HelpListsEveryOptionOfTheManualPage) {
    const ProgramRun r = run("--help");
    EXPECT_EQ(r.exitCode, 0);
    const auto help = loghaul::test::optionNames(r.output);
    EXPECT_TRUE(help.count("--headless") && help.count("--version") && help.count("--help")) << r.output;
    EXPECT_EQ(help,
              loghaul::test::manualPageOptions(std::string(LOGHAUL_SOURCE_DIR) + "/dist/man/loghaul.6"));
}
