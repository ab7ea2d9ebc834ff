/*
 * Runs the loghaul-save program as a separate process and checks its exit status, standard output
 * and standard error. The fixture gives each test its own temporary folder, which holds the input
 * files a test writes, the files the tool builds and the captured error text. A test passes an
 * argument string to the shared runner and compares the outcome with reference vectors, with
 * expected messages, or with what the project's own reader and container make of the built file.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "app/Version.h"
#include "data/DataContainer.h"
#include "data/SaveFormat.h"
#include "data/nrbf/Json.h"
#include "data/nrbf/Reader.h"
#include "tests/data/SaveFolder.h"
#include "tests/data/VectorFiles.h"
#include "tests/support/OptionNames.h"

using namespace loghaul;
using loghaul::test::readBytes;
using loghaul::test::readText;
using loghaul::test::vectorPath;

namespace {

// An exitCode of -1 means that the tool could not be started or that no normal exit was seen, so
// it matches none of the statuses the tests expect.
struct Result {
    int exitCode = -1;
    std::string out, err;
};

const std::string kTool = std::string(LOGHAUL_BIN_DIR) + "/loghaul-save";

// Single quotes make the shell take spaces and other special characters literally. The string must
// not contain a single quote itself, since that would end the quoting early.
std::string quote(const std::string& s) {
    return "'" + s + "'";
}

// The shell splits args as it stands, so callers quote each path themselves. popen delivers
// standard output only, which is why errors go to a file; its name is fixed, so each run
// overwrites the text of the one before.
Result runTool(const std::string& args, const TempFolder& tmp) {
    const std::string errFile = (tmp / "stderr.txt").string();
    const std::string cmd = quote(kTool) + " " + args + " 2>" + quote(errFile);
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose waits for the command to end, so the error file is complete when it is read below.
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = readText(errFile);
    return r;
}

class SaveTool : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so a missing program gives one clear
    // message instead of many failed expectations.
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(kTool)) << kTool << " is not built"; }
    std::string file(const std::string& name) const { return (tmp / name).string(); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(file(name)) << text; }
    TempFolder tmp;
};

// Counts newline characters, so "a\nb" gives 1 and an unterminated last line is not counted.
std::size_t lines(const std::string& s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace

TEST_F(SaveTool, DumpsEveryVectorToItsJson) {
    for (const auto& name : loghaul::test::vectorNames()) {
        const Result r = runTool("dump " + quote(vectorPath(name + ".dat")), tmp);
        EXPECT_EQ(r.exitCode, 0) << name << r.err;
        // Both sides are parsed first, so differences in whitespace do not matter.
        EXPECT_EQ(nrbf::Json::parse(r.out), nrbf::Json::parse(readText(vectorPath(name + ".json")))) << name;
    }
}

TEST_F(SaveTool, BuildsTheReferenceBytesWithTheLibraryNameGiven) {
    for (const auto& name : loghaul::test::vectorNames()) {
        const auto reference = readBytes(vectorPath(name + ".dat"));
        // The library name is part of the stream, so the build can only match byte for byte when
        // it is given the name the reference holds.
        const std::string library = nrbf::readStream(reference).libraries.at(0);
        const Result r = runTool("build --library " + quote(library) + " " +
                                     quote(vectorPath(name + ".json")) + " " + quote(file(name + ".dat")),
                                 tmp);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(readBytes(file(name + ".dat")), reference) << name;
    }
}

TEST_F(SaveTool, BuildsUnderTheGamesLibraryNameByDefault) {
    const Result r =
        runTool("build " + quote(vectorPath("profile-1.json")) + " " + quote(file("p.dat")), tmp);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nrbf::Graph g = nrbf::readStream(readBytes(file("p.dat")));
    EXPECT_EQ(g.libraries.at(0), SaveFormat::kDefaultLibrary);
    EXPECT_EQ(nrbf::toJson(g), nrbf::Json::parse(readText(vectorPath("profile-1.json"))));
}

TEST_F(SaveTool, UnreadableInputsFailWithOneLine) {
    auto cut = readBytes(vectorPath("gamedata-1.dat"));
    // The expected offset of 682 lies 18 bytes before this cut, so the tool has to report a
    // position inside the remaining data, not simply its end.
    cut.resize(700);
    std::ofstream(file("cut.dat"), std::ios::binary).write(reinterpret_cast<const char*>(cut.data()), 700);
    write("bad.json", "{\"$class\": ");
    write("other.json", R"({"$class":"Something.Else","x":1})");
    // The pattern needs the vector to have no space after the colon. Without a match the text
    // would stay unchanged, and the case would no longer test a wrong type.
    write("wrongtype.json", std::regex_replace(readText(vectorPath("gamedata-0.json")),
                                               std::regex("\"userCash\":0"), "\"userCash\":\"lots\""));
    const std::vector<std::pair<std::string, std::string>> cases{
        {"dump " + quote(file("missing.dat")), "cannot read"},
        {"dump " + quote(file("cut.dat")), "offset 682: "},
        {"build " + quote(file("bad.json")) + " " + quote(file("o.dat")), "not valid JSON"},
        {"build " + quote(file("other.json")) + " " + quote(file("o.dat")),
         "$: the root must be an object of class"},
        {"build " + quote(file("wrongtype.json")) + " " + quote(file("o.dat")),
         "$.userCash: expected a whole number"},
        {"bench " + quote(file("cut.dat")), "offset 682: "},
    };
    for (const auto& [args, message] : cases) {
        const Result r = runTool(args, tmp);
        EXPECT_EQ(r.exitCode, 1) << args;
        EXPECT_EQ(lines(r.err), 1u) << args << ": " << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << args << ": " << r.err;
    }
    // The failing builds all name the same output, so this one check shows that none of them left
    // a file behind.
    EXPECT_FALSE(std::filesystem::exists(file("o.dat")));
}

TEST_F(SaveTool, RefusesBadCommandLinesWithTheUsage) {
    // What is wrong first (when there is something to name), then the usage; the status is 2.
    const std::pair<std::string, std::string> cases[] = {
        {"--bogus", "loghaul-save: unknown option '--bogus'\n"},
        {"frob x", "loghaul-save: unknown command 'frob'\n"},
        {"build --bogus in.json out.dat", "loghaul-save: unknown option '--bogus'\n"},
        {"build --library", "loghaul-save: --library needs a value\n"},
        {"dump", ""},
        {"", ""},
    };
    // A find result of 0 means that the error text begins with the message directly followed by
    // the usage. With an empty message the usage itself must come first.
    for (const auto& [args, said] : cases) {
        const Result r = runTool(args, tmp);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(r.err.find(said + "Usage: loghaul-save"), 0u) << args << ": " << r.err;
        EXPECT_EQ(r.out, "") << args;
    }
}

TEST_F(SaveTool, VersionIsTheProjectsVersion) {
    const Result r = runTool("--version", tmp);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string("loghaul-save ") + app::kVersion + "\n");
}

TEST_F(SaveTool, HelpListsEveryCommandAndOptionOfTheManualPage) {
    const Result r = runTool("--help", tmp);
    EXPECT_EQ(r.exitCode, 0);
    for (const char* command : {"dump FILE", "build [--library NAME] IN.json OUT", "bench FILE [N]"})
        EXPECT_NE(r.out.find(command), std::string::npos) << command;
    EXPECT_EQ(loghaul::test::optionNames(r.out),
              loghaul::test::manualPageOptions(std::string(LOGHAUL_SOURCE_DIR) + "/dist/man/loghaul-save.1"));
    // The comparison above would also hold if both sets were empty; the fixed count rules that
    // out.
    EXPECT_EQ(loghaul::test::optionNames(r.out).size(), 3u) << r.out;
}

TEST_F(SaveTool, BenchPrintsBothFigures) {
    const Result r = runTool("bench " + quote(vectorPath("gamedata-1.dat")) + " 50", tmp);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // regex_match covers the whole output, so extra text fails, while the timings themselves may
    // be any whole numbers.
    EXPECT_TRUE(std::regex_match(r.out, std::regex("read [0-9]+ ns/op, write [0-9]+ ns/op\n"))) << r.out;
}

TEST_F(SaveTool, AHandEditedDumpBuildsIntoASaveTheGameLoads) {
    const Result dumped = runTool("dump " + quote(vectorPath("gamedata-1.dat")), tmp);
    ASSERT_EQ(dumped.exitCode, 0);
    nrbf::Json j = nrbf::Json::parse(dumped.out);
    j["userCash"] = 99999;
    // Entry 5 gets the raw enum value 2, which the last expectation reads back as
    // LevelState::Clear.
    j["levelSettings"][5]["state"]["value__"] = 2;
    write("edited.json", j.dump(2));

    // Must exist before filePath() is called, so that the path lies in the temporary data folder.
    // It also clears the log, so the load report found below comes from this load.
    loghaul::test::SaveFolder folder;
    const Result built =
        runTool("build " + quote(file("edited.json")) + " " + quote(DataContainer::filePath()), tmp);
    ASSERT_EQ(built.exitCode, 0) << built.err;
    DataContainer c;
    c.loadContainer();
    EXPECT_TRUE(platform::Log::contains("[Load report]", platform::LogLevel::Info));
    EXPECT_EQ(c.userCash, 99999);
    EXPECT_EQ(c.levelSettings[5]->state, LevelState::Clear);
}
