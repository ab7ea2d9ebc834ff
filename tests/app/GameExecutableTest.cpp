#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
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

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A game left running in the background (its output dropped) until the test ends it.
class BackgroundGame {
  public:
    explicit BackgroundGame(std::vector<std::string> args) {
        const std::string exe = std::string(LOGHAUL_BIN_DIR) + "/loghaul";
        args.insert(args.begin(), exe);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BackgroundGame() { stop(); }
    pid_t pid() const { return pid_; }
    // SIGTERM ends the frame loop and runs the quit hooks; returns the exit status.
    int stop() {
        if (pid_ <= 0) return -1;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
};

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

TEST(GameExecutable, ASecondGameOnTheSameDataFolderIsRefused) {
    Folder data, other;
    BackgroundGame first({"--headless", "--data-dir", data.path.string()});
    ASSERT_GT(first.pid(), 0);
    // The lock file names its holder once the first game has taken the folder.
    const auto lockFile = data.path / "loghaul.lock";
    const std::string holder = std::to_string(first.pid()) + "\n";
    for (int i = 0; i < 600 && readAll(lockFile) != holder; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(readAll(lockFile), holder);

    const ProgramRun second = run("--headless --frames 10 --data-dir " + data.path.string());
    EXPECT_NE(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("Loghaul is already running with the data folder " + data.path.string() +
                                 " (process " + std::to_string(first.pid()) + ")"),
              std::string::npos)
        << second.output;
    EXPECT_EQ(second.output.find("headless:"), std::string::npos) << second.output;

    const ProgramRun elsewhere = run("--headless --frames 10 --data-dir " + other.path.string());
    EXPECT_EQ(elsewhere.exitCode, 0) << elsewhere.output;

    // The first game carries on undisturbed, and once it is gone the folder is free again.
    EXPECT_EQ(first.stop(), 0);
    const ProgramRun after = run("--headless --frames 10 --data-dir " + data.path.string());
    EXPECT_EQ(after.exitCode, 0) << after.output;
}

TEST(GameExecutable, TheLogGoesToTheDataFolderAsPlainText) {
    Folder data;
    const ProgramRun r = run("--headless --frames 30 --data-dir " + data.path.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string log = readAll(data.path / "loghaul.log");
    EXPECT_NE(log.find("[info] Game scene built"), std::string::npos) << log;
    // The save report carries colour and bold tags; neither sink shows them.
    EXPECT_NE(log.find("[info] [Save report] saved levels resources"), std::string::npos) << log;
    EXPECT_NE(r.output.find("[Save report] saved levels resources"), std::string::npos) << r.output;
    EXPECT_EQ(log.find("<b>"), std::string::npos) << log;
    EXPECT_EQ(r.output.find("<b>"), std::string::npos) << r.output;
}
