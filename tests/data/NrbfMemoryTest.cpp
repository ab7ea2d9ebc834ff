/*
 * Holds the reader, the JSON dump, the command-line tool and the game's loaders to a memory bound
 * that grows with the size of the input. The in-process tests track peak allocation around the
 * call, while the tool runs in a child process whose peak resident size is read from a file.
 * Refusing a file with the expected error counts as success; running out of memory does not.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "data/DataSerializer.h"
#include "data/GameData.h"
#include "data/GameDataObject.h"
#include "data/nrbf/Json.h"
#include "data/nrbf/JsonText.h"
#include "data/nrbf/Reader.h"
#include "tests/data/AllocationPeak.h"
#include "tests/data/SaveFolder.h"
#include "tests/data/WorstCases.h"

using namespace loghaul;
using loghaul::test::AllocationPeak;
using loghaul::test::WorstCase;

namespace {

// What reading or dumping any file may allocate at its peak.
std::size_t bound(const std::vector<std::uint8_t>& file) {
    // A file of 1 MiB may take 40 MiB; the fixed 8 MiB covers small files, where constant costs
    // outweigh the factor.
    return 32 * file.size() + (8u << 20);
}

// Rounds down, so a figure just over the bound may print as the bound itself.
std::string mib(std::size_t bytes) {
    return std::to_string(bytes / 1024 / 1024) + " MiB";
}

// Built on the first call and then shared. Registering the tests asks for the size, so the cases
// exist before a test starts to measure.
const std::vector<WorstCase>& cases() {
    static const std::vector<WorstCase> all = loghaul::test::worstCases();
    return all;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a reader opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An AddressSanitizer build reserves terabytes of shadow address space and pads every allocation:
// there the worst cases still run (for memory errors), but no cap is set and no peak is judged.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasured = false;
#else
constexpr bool kMeasured = true;
#endif

// A fault that runs away with memory fails as bad_alloc here instead of taking the machine.
class AddressSpaceCap {
  public:
    // Lowers the soft limit and leaves the hard one, since an unprivileged process can raise its
    // soft limit again only up to the hard one.
    AddressSpaceCap() {
        if (!kMeasured) return;
        getrlimit(RLIMIT_AS, &old_);
        rlimit l = old_;
        // The minimum keeps a stricter limit that is already in place. The shift is done in rlim_t
        // because 6 << 30 does not fit an int.
        l.rlim_cur = std::min<rlim_t>(old_.rlim_cur, rlim_t{6} << 30);
        setrlimit(RLIMIT_AS, &l);
    }
    ~AddressSpaceCap() {
        if (kMeasured) setrlimit(RLIMIT_AS, &old_);
    }

  private:
    rlimit old_{};
};

class NrbfMemory : public ::testing::TestWithParam<std::size_t> {
  protected:
    const WorstCase& worst() const { return cases()[GetParam()]; }
    // A member of the fixture, so the cap is set before the test body and lifted after it.
    AddressSpaceCap cap;
};

struct ToolRun {
    // Stays -1 when the child ends by a signal, which no exit code can equal.
    int exitCode = -1;
    std::string err;
    std::size_t peakRss = 0;
};

// The tool's peak is taken by time(1): a child forked from this test would count this test's
// pages as its own.
ToolRun runTool(const std::vector<std::string>& args, const TempFolder& tmp) {
    const std::string tool = std::string(LOGHAUL_BIN_DIR) + "/loghaul-save";
    const std::string errFile = (tmp / "err.txt").string(), rssFile = (tmp / "rss.txt").string();
    ToolRun r;
    const pid_t pid = fork();
    if (pid == 0) {
        if (kMeasured) {
            // Limits survive execv, so this one reaches both time and the tool it starts. Soft and
            // hard are lowered together, so the tool cannot raise its own.
            rlimit l{rlim_t{2} << 30, rlim_t{2} << 30};
            setrlimit(RLIMIT_AS, &l);
        }
        const int out = open("/dev/null", O_WRONLY);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        // Holds bare pointers into strings of this function and its caller, which live until execv
        // replaces the process.
        std::vector<const char*> argv{"time", "-f", "%M", "-o", rssFile.c_str(), tool.c_str()};
        for (const auto& a : args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        execv("/usr/bin/time", const_cast<char* const*>(argv.data()));
        // Reached when execv fails. _exit skips the parent's exit handlers and buffered output,
        // which the child has copies of.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    r.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    // time(1) notes a failed exit first, the figure last.
    std::ifstream rss(rssFile);
    // The figure is in KiB. A note such as "Command exited with non-zero status 1" starts with a
    // letter and is skipped; a line "51200" gives 52428800 bytes.
    for (std::string line; std::getline(rss, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            r.peakRss = std::stoull(line) * 1024;
    return r;
}

}  // namespace

TEST_P(NrbfMemory, TheReaderReadsOrRefusesWithinTheBound) {
    const auto& bytes = worst().bytes;
    // Starts after the case is fetched, so the input itself is outside the span being measured.
    AllocationPeak peak;
    try {
        nrbf::Graph g;
        nrbf::readStream(bytes, g);
    } catch (const nrbf::FormatError&) {
    }
    if (kMeasured) {
        EXPECT_LE(peak.bytes(), bound(bytes))
            << mib(peak.bytes()) << " for a file of " << bytes.size() << " bytes";
    }
}

TEST_P(NrbfMemory, TheDumpWritesOrRefusesWithinTheBound) {
    const auto& bytes = worst().bytes;
    AllocationPeak peak;
    std::size_t written = 0;
    std::string error;
    try {
        nrbf::Graph g;
        nrbf::readStream(bytes, g);
        // The sink counts the characters and drops them; keeping the text would add the test's own
        // memory to the peak.
        nrbf::writeJson(
            g, [&](std::string_view piece) { written += piece.size(); },
            nrbf::JsonLimits::forStream(bytes.size()));
    } catch (const nrbf::FormatError& e) {
        error = e.what();
    } catch (const nrbf::JsonError& e) {
        error = e.what();
        // The limits must be checked before the first piece goes out, so that a refused dump
        // leaves no half-written JSON.
        EXPECT_EQ(written, 0u) << "a refused dump writes nothing";
        EXPECT_NE(error.find("the file expands beyond"), std::string::npos) << error;
    }
    if (kMeasured) {
        EXPECT_LE(peak.bytes(), bound(bytes))
            << mib(peak.bytes()) << " for a file of " << bytes.size() << " bytes";
    }
}

TEST_P(NrbfMemory, TheToolDumpsOrFailsWithOneLineWithinTheBound) {
    TempFolder tmp;
    const std::string file = (tmp / "worst.dat").string();
    writeFile(file, worst().bytes);
    const ToolRun r = runTool({"dump", file}, tmp);
    // Rules out 127 from a failed start and -1 from a signal.
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode;
    if (r.exitCode == 1) {
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.find("bad_alloc"), std::string::npos) << r.err;
        // rfind with position 0 tests for a prefix.
        EXPECT_EQ(r.err.rfind("loghaul-save: " + file + ": ", 0), 0u) << r.err;
    }
    // The whole process, code and libraries included.
    EXPECT_GT(r.peakRss, 0u);
    if (kMeasured) {
        EXPECT_LE(r.peakRss, bound(worst().bytes)) << mib(r.peakRss) << " resident";
    }
}

TEST_P(NrbfMemory, TheGameLoadsOrCannotReadTheSaveWithinTheBound) {
    loghaul::test::SaveFolder folder;
    const std::string path = folder.file("worst.dat");
    writeFile(path, worst().bytes);
    for (int loader = 0; loader < 2; ++loader) {
        // A new peak for each loader, so the second is not charged with the first one's memory.
        AllocationPeak peak;
        try {
            if (loader == 0)
                (void)DataSerializer::ReadFromBinaryFile<GameDataObject>(path);
            else
                (void)DataSerializer::ReadFromBinaryFile<GameData>(path);
        } catch (const SerializationError& e) {
            // What the game logs when it replaces the save.
            EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
        }
        if (kMeasured) {
            EXPECT_LE(peak.bytes(), bound(worst().bytes)) << mib(peak.bytes()) << " loading as " << loader;
        }
    }
}

// The parameter is an index into the cases, which also gives the test its name; the names must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(WorstCases, NrbfMemory, ::testing::Range<std::size_t>(0, cases().size()),
                         [](const auto& info) { return cases()[info.param].name; });

TEST(NrbfMemoryBuild, ADeeplyNestedDocumentFailsWithOneLineWithinTheBound) {
    TempFolder tmp;
    const std::string in = (tmp / "deep.json").string(), out = (tmp / "out.dat").string();
    // Two MiB of opening brackets, which puts the bound at 72 MiB. The nesting has to be refused
    // on the way down for the tool to stay within it.
    const std::vector<std::uint8_t> text(2u << 20, '[');
    writeFile(in, text);
    const ToolRun r = runTool({"build", in, out}, tmp);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "loghaul-save: " + in + ": $: nested deeper than 128 levels\n");
    EXPECT_GT(r.peakRss, 0u);
    if (kMeasured) {
        EXPECT_LE(r.peakRss, bound(text)) << mib(r.peakRss) << " resident";
    }
}
