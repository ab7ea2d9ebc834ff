/*
 * Writes files into temporary folders and reads them back to check that a save either replaces its
 * target completely or leaves it as it was. Several tests also count the folder's entries, since a
 * temporary file left beside the target would show up there. The later ones plant files with
 * temporary names to check which of them a sweep removes and that a name already in use does not
 * block a save.
 */
#include "platform/storage/AtomicFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <vector>
#include <unistd.h>
#include <string>

#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

// A failed read turns into a marker text, so a comparison fails with a readable message and no
// empty optional is dereferenced.
std::string readAsString(const std::filesystem::path& p) {
    auto bytes = readFile(p);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

}  // namespace

TEST(AtomicFileTest, RoundTripsContentOfEveryShape) {
    // The length is given because the text holds zero bytes; without it the string would end after
    // the first letter.
    std::string binary("a\0b\0\xff\x01", 6);
    std::string big(3 * 1024 * 1024 + 17, 'x');
    // Stamps each 4096-byte block with its number modulo 256, so blocks that are lost or swapped
    // change the content.
    for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i / 4096);
    const std::string cases[] = {"", "hello", binary, big};
    TempFolder dir;
    for (const auto& content : cases) {
        std::string error;
        // The same name is used for each case, so after the first one the write also replaces an
        // existing file.
        ASSERT_TRUE(writeFileAtomically(dir / "f.bin", content, &error)) << error;
        auto back = readFile(dir / "f.bin");
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(std::string(back->begin(), back->end()), content) << "size " << content.size();
    }
}

TEST(AtomicFileTest, ByteVectorOverloadWritesTheSameBytes) {
    TempFolder dir;
    std::vector<std::uint8_t> bytes{0, 1, 2, 254, 255};
    ASSERT_TRUE(writeFileAtomically(dir / "v.bin", bytes));
    EXPECT_EQ(readFile(dir / "v.bin"), bytes);
}

// A gathered write: the file is the pieces one after another, whatever their number and sizes
// (more pieces than one system call takes, empty ones, one large one among small ones).
TEST(AtomicFileTest, PiecesAreWrittenInOrderAsOneFile) {
    std::vector<std::uint8_t> big(3 * 1024 * 1024 + 5);
    // The i / 251 term keeps the pattern from repeating every 256 bytes, which would hide a piece
    // written from the wrong offset.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    std::vector<std::vector<std::span<const std::uint8_t>>> cases;
    // No pieces at all still has to produce a file, an empty one.
    cases.push_back({});
    cases.push_back({std::span(big).first(0)});
    cases.push_back({std::span(big).first(1), std::span(big).subspan(1)});
    cases.push_back({std::span(big).first(10), std::span(big).first(0), std::span(big).subspan(10, 100000),
                     std::span(big).subspan(100010)});
    std::vector<std::span<const std::uint8_t>> many;
    // 3000 pieces of 3 bytes cover the first 9000 bytes, and one large piece holds the rest. The
    // spans only point into big, which has to outlive the writes.
    for (size_t at = 0; at < 3000 * 3; at += 3) many.push_back(std::span(big).subspan(at, 3));
    many.push_back(std::span(big).subspan(9000));
    cases.push_back(many);
    TempFolder dir;
    for (const auto& pieces : cases) {
        std::vector<std::uint8_t> expected;
        for (const auto& p : pieces) expected.insert(expected.end(), p.begin(), p.end());
        std::string error;
        ASSERT_TRUE(writeFileAtomically(dir / "g.bin", std::span<const std::span<const std::uint8_t>>(pieces),
                                        &error))
            << error;
        EXPECT_EQ(readFile(dir / "g.bin"), expected) << pieces.size() << " pieces";
    }
    // All the cases went to one name, so a second entry would be a leftover temporary file.
    EXPECT_EQ(dir.entryCount(), 1u);
}

TEST(AtomicFileTest, ReplacesTheOldFileAndLeavesNoTemporaryFile) {
    TempFolder dir;
    ASSERT_TRUE(writeFileAtomically(dir / "save.dat", std::string_view("a much longer old content")));
    // Shorter than the old content, so writing over it without truncating would leave a visible
    // tail.
    ASSERT_TRUE(writeFileAtomically(dir / "save.dat", std::string_view("new")));
    EXPECT_EQ(readAsString(dir / "save.dat"), "new");
    EXPECT_EQ(dir.entryCount(), 1u);
}

TEST(AtomicFileTest, MissingFolderFailsWithAReason) {
    TempFolder dir;
    std::string error;
    EXPECT_FALSE(writeFileAtomically(dir / "no-such-folder" / "f.txt", std::string_view("x"), &error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
    // The missing folder must not be created as a side effect.
    EXPECT_EQ(dir.entryCount(), 0u);
}

TEST(AtomicFileTest, FailedRenameKeepsTheTargetAndRemovesTheTemporaryFile) {
    TempFolder dir;
    // A non-empty folder cannot be replaced by a file, so the final step fails.
    std::filesystem::create_directories(dir / "target" / "inside");
    std::string error;
    EXPECT_FALSE(writeFileAtomically(dir / "target", std::string_view("x"), &error));
    // The reason has to name the step that failed, which shows that the write got as far as the
    // rename.
    EXPECT_NE(error.find("rename"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "target" / "inside"));
    // The one entry is the target folder itself, so the temporary file is gone.
    EXPECT_EQ(dir.entryCount(), 1u);
}

TEST(AtomicFileTest, EmptyFileNameIsRefused) {
    std::string error;
    EXPECT_FALSE(writeFileAtomically("", std::string_view("x"), &error));
    EXPECT_FALSE(error.empty());
}

TEST(AtomicFileTest, ReadingMissingFileOrFolderGivesNothingWithAReason) {
    TempFolder dir;
    std::string error;
    EXPECT_FALSE(readFile(dir / "absent", &error).has_value());
    EXPECT_NE(error.find("absent"), std::string::npos);
    // Cleared so that the check after the folder read cannot pass on the text left by the first
    // failure.
    error.clear();
    EXPECT_FALSE(readFile(dir.path(), &error).has_value());
    EXPECT_FALSE(error.empty());
}

TEST(AtomicFileTest, ReadsAnEmptyFileAsNoBytes) {
    TempFolder dir;
    std::ofstream(dir / "empty").close();
    auto bytes = readFile(dir / "empty");
    // An empty file is a successful read with no bytes, unlike a missing one, which gives no
    // value.
    ASSERT_TRUE(bytes.has_value());
    EXPECT_TRUE(bytes->empty());
}

// A write killed before its rename leaves "NAME.tmp-PID-N"; only files of writers that are gone
// (or of this process's id, which a restart can inherit) are swept, and nothing else in the folder.
TEST(AtomicFileTest, SweepsTemporaryFilesOfWritersThatAreGoneOnly) {
    TempFolder dir;
    const std::string own = std::to_string(::getpid());
    // pid 1 always runs; a pid above the kernel's maximum never does.
    const std::pair<std::string, bool> files[] = {{"GameData.dat.tmp-" + own + "-0", true},
                                                  {"settings.json.tmp-4194305-3", true},
                                                  {"GameData.dat.tmp-1-0", false},
                                                  {"GameData.dat", false},
                                                  {"notes.tmp-abc-1", false},
                                                  {"GameData.dat.tmp-", false},
                                                  {"playerDatav0_2.dat.tmp-99999999999999-1", false}};
    for (const auto& [name, stale] : files) std::ofstream(dir / name) << "x";
    EXPECT_EQ(removeStaleTemporaryFiles(dir.path()), 2);
    for (const auto& [name, stale] : files) EXPECT_EQ(std::filesystem::exists(dir / name), !stale) << name;
}

// A temporary name already taken (a file left by an earlier process of the same id) does not make
// the save fail.
TEST(AtomicFileTest, ATakenTemporaryNameIsSkipped) {
    TempFolder dir;
    const std::string own = std::to_string(::getpid());
    // Takes the numbers 0 to 39 under this process's id, so a writer whose counter falls in that
    // range has to move on to a free name.
    for (int n = 0; n < 40; ++n) std::ofstream(dir / ("f.bin.tmp-" + own + "-" + std::to_string(n))) << "old";
    std::string error;
    EXPECT_TRUE(writeFileAtomically(dir / "f.bin", std::string("new"), &error)) << error;
    EXPECT_EQ(readAsString(dir / "f.bin"), "new");
}
