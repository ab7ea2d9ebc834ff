#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>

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
    const char* const bad[] = {"--bogus", "--frames", "--frames -3", "--size 12", "--level 2 --freeride",
                               "--seed x"};
    for (const char* args : bad) {
        const ProgramRun r = run(std::string(args) + " --headless");
        EXPECT_EQ(r.exitCode, 1) << args << "\n" << r.output;
        EXPECT_NE(r.output.find("Usage: loghaul"), std::string::npos) << args;
    }
}

TEST(GameExecutable, HelpPrintsTheUsage) {
    const ProgramRun r = run("--help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find("--headless"), std::string::npos);
}
