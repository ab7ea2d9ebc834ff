/*
 * Checks the key and value store behind settings.json: typed reads with defaults, immediate
 * writes, damaged files, failed writes, the shared store and batches. Most tests change one
 * Settings object and then open a second one on the same path, because only a fresh load proves
 * what reached the disk. The fixture gives each test its own folder and clears the log, whose
 * lines and counts serve as evidence. The shared store and the folder override outlive a test
 * unless they are reset, so TearDown closes the one and drops the other.
 */
#include "platform/storage/Settings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "tests/support/TempFolder.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"

using namespace platform;

namespace {

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { Log::clear(); }
    void TearDown() override {
        // The shared store stays bound to the file it was opened on, so left open it would carry
        // this test's folder and values into the next test.
        Settings::closeShared();
        DataFolder::setOverride({});
    }

    std::filesystem::path file() const { return dir / "settings.json"; }

    // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
    // statement, so the text is on disk before a Settings object reads it.
    void writeRaw(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }

    // Finds the set-aside copies by prefix, since the part after "damaged-" varies. The order of
    // the result is unspecified.
    std::vector<std::filesystem::path> damagedCopies() const {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("settings.json.damaged-", 0) == 0) out.push_back(e.path());
        return out;
    }

    TempFolder dir;
};

// Returns a marker for a file that cannot be read, so that a missing file does not compare equal
// to an empty one.
std::string contentOf(const std::filesystem::path& p) {
    auto bytes = readFile(p);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<missing>";
}

}  // namespace

TEST_F(SettingsTest, MissingKeysReadAsZeroOrTheGivenDefault) {
    Settings s(file());
    EXPECT_FALSE(s.has("gold"));
    EXPECT_EQ(s.getInt("gold"), 0);
    EXPECT_EQ(s.getFloat("fuel"), 0.0f);
    EXPECT_EQ(s.getString("fromGame"), "");
    EXPECT_EQ(s.getInt("gold", 7), 7);
    EXPECT_EQ(s.getFloat("fuel", 2.5f), 2.5f);
    EXPECT_EQ(s.getString("fromGame", "true"), "true");
    EXPECT_FALSE(std::filesystem::exists(file())) << "reading alone must not create the file";
    EXPECT_TRUE(Log::lines().empty());
}

TEST_F(SettingsTest, IntsSurviveAReopenExactly) {
    const int cases[] = {0, 1, -1, 1234567, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    for (int v : cases) {
        // The unnamed store is gone at the end of the statement; the next line opens another that
        // has to load the value from the file.
        Settings(file()).setInt("k", v);
        EXPECT_EQ(Settings(file()).getInt("k"), v);
    }
}

TEST_F(SettingsTest, FloatsSurviveAReopenBitForBit) {
    // Includes values that a plain decimal round trip can lose: negative zero, a subnormal number,
    // and the infinities, for which JSON has no number form.
    const float cases[] = {0.0f,
                           -0.0f,
                           0.1f,
                           -123.456f,
                           1e-45f,
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::lowest(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
    for (float v : cases) {
        Settings(file()).setFloat("k", v);
        float back = Settings(file()).getFloat("k");
        // Compares bits because == treats 0.0 and -0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(v)) << v;
    }
    Settings(file()).setFloat("k", std::numeric_limits<float>::quiet_NaN());
    // NaN is unequal to itself, and its exact bits are not required to survive, so only its kind
    // is checked.
    EXPECT_TRUE(std::isnan(Settings(file()).getFloat("k")));
}

TEST_F(SettingsTest, StringsSurviveAReopenExactly) {
    // The explicit length of 10 keeps the text after the embedded nul, which a plain literal
    // conversion would cut off. The long string checks that size alone does not truncate a value.
    const std::string cases[] = {"",
                                 "false",
                                 "Grüße, 日本",
                                 "quote \" back\\slash\nnewline\ttab",
                                 std::string("nul\0inside", 10),
                                 std::string(100000, 'z')};
    for (const auto& v : cases) {
        Settings(file()).setString("k", v);
        EXPECT_EQ(Settings(file()).getString("k"), v);
    }
}

TEST_F(SettingsTest, EveryChangeIsOnDiskAtOnce) {
    Settings s(file());
    s.setInt("gold", 150);
    // The first store is still open here, so the value must have been written by setInt itself and
    // not on destruction.
    EXPECT_EQ(Settings(file()).getInt("gold"), 150);
    s.setFloat("fuel", 42.5f);
    EXPECT_EQ(Settings(file()).getFloat("fuel"), 42.5f);
    s.setString("fromGame", "false");
    EXPECT_EQ(Settings(file()).getString("fromGame"), "false");
    s.deleteKey("gold");
    EXPECT_FALSE(Settings(file()).has("gold"));
    EXPECT_TRUE(Settings(file()).has("fuel"));
    s.deleteAll();
    EXPECT_TRUE(Settings(file()).keys().empty());
    EXPECT_TRUE(s.keys().empty());
    // One entry is left, settings.json itself, after five writes.
    EXPECT_EQ(dir.entryCount(), 1u) << "no temporary file is left behind";
}

TEST_F(SettingsTest, ASetReplacesTheKeysTypeAndOtherTypesReadAsTheDefault) {
    Settings s(file());
    s.setInt("k", 5);
    s.setFloat("k", 2.5f);
    EXPECT_TRUE(s.has("k"));
    // The key now holds a float. Reading it as an int does not convert 2.5 to 2 but gives the
    // default.
    EXPECT_EQ(s.getInt("k"), 0);
    EXPECT_EQ(s.getInt("k", -1), -1);
    EXPECT_EQ(s.getString("k", "d"), "d");
    EXPECT_EQ(s.getFloat("k"), 2.5f);
    Settings again(file());
    EXPECT_EQ(again.getFloat("k"), 2.5f);
    EXPECT_EQ(again.getInt("k"), 0);
}

TEST_F(SettingsTest, DamagedFilesAreKeptAsideReportedOnceAndStartEmpty) {
    // Covers text that is not JSON, a wrong top level, a missing or wrong format, an unknown
    // version, missing values and badly typed entries. 4294967296 is 2^32, which does not fit a
    // 32-bit int, and 1.5 is not whole; both must be refused, not rounded or wrapped. One bad
    // entry condemns the whole file.
    const std::string cases[] = {
        "",
        "{ not json",
        "[1, 2, 3]",
        R"({"values": {"gold": {"int": 5}}})",
        R"({"format": "loghaul-settings", "version": 99, "values": {}})",
        R"({"format": "loghaul-settings", "version": 1})",
        R"({"format": "loghaul-settings", "version": 1, "values": {"gold": {"int": "many"}}})",
        R"({"format": "loghaul-settings", "version": 1, "values": {"gold": {"int": 4294967296}}})",
        R"({"format": "loghaul-settings", "version": 1, "values": {"gold": {"int": 1.5}}})",
        R"({"format": "loghaul-settings", "version": 1, "values": {"gold": {"int": 1, "float": 2}}})",
        R"({"format": "loghaul-settings", "version": 1, "values": {"gold": 5}})",
        R"({"format": "loghaul-settings", "version": 1, "values": {"fuel": {"float": "lots"}}})",
        R"({"format": 7, "version": 1, "values": {}})",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        // Each case starts in an empty folder, so that exactly one damaged copy can be expected.
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        writeRaw(text);
        Log::clear();
        Settings s(file());
        EXPECT_TRUE(s.keys().empty());
        // The bad file is moved away, not copied: its old path is free and the copy holds the same
        // text.
        EXPECT_FALSE(std::filesystem::exists(file()));
        auto copies = damagedCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(contentOf(copies[0]), text);
        EXPECT_EQ(Log::count("are damaged"), 1);
        EXPECT_TRUE(Log::contains(copies[0].string(), LogLevel::Warning));

        // The first change writes a good file, so the next load has nothing to complain about and
        // the count stays at 1.
        s.setInt("gold", 3);
        Settings reopened(file());
        EXPECT_EQ(reopened.getInt("gold"), 3);
        EXPECT_EQ(Log::count("are damaged"), 1) << "reported once, not at every start";
    }
}

TEST_F(SettingsTest, DamagedFilesInTheSameSecondGetDistinctNames) {
    for (int i = 0; i < 3; ++i) {
        writeRaw("garbage " + std::to_string(i));
        // Opening the store moves the garbage aside, freeing the path for the next round. The
        // rounds usually fall within one second, so a name made from the time alone would clash.
        Settings s(file());
    }
    EXPECT_EQ(damagedCopies().size(), 3u);
}

TEST_F(SettingsTest, AFailedWriteIsLoggedAsAnErrorAndRetriedOnTheNextChange) {
    // The parent folder is left out on purpose: the store does not create it, so the write fails.
    auto missing = dir / "not-yet";
    Settings s(missing / "settings.json");
    s.setInt("gold", 10);
    EXPECT_FALSE(s.lastWriteSucceeded());
    EXPECT_TRUE(Log::contains("Cannot write the stored settings", LogLevel::Error));
    EXPECT_EQ(s.getInt("gold"), 10) << "the value stays readable in memory";

    std::filesystem::create_directories(missing);
    s.setInt("gold", 10);  // the same value, but the file does not hold it yet
    EXPECT_TRUE(s.lastWriteSucceeded());
    // The retry must reach the disk, not just clear the failure flag.
    EXPECT_EQ(Settings(missing / "settings.json").getInt("gold"), 10);
}

TEST_F(SettingsTest, SaveReportsFailureAndSuccess) {
    auto missing = dir / "later";
    Settings s(missing / "settings.json");
    EXPECT_FALSE(s.save());
    std::filesystem::create_directories(missing);
    EXPECT_TRUE(s.save());
    EXPECT_TRUE(s.lastWriteSucceeded());
}

TEST_F(SettingsTest, InvalidUtf8IsStoredWithReplacementCharactersAndAWarning) {
    Settings s(file());
    // The byte 0xFF cannot occur in valid UTF-8. It is replaced by U+FFFD, whose UTF-8 form is EF
    // BF BD.
    s.setString("name", "ok\xff");
    EXPECT_TRUE(Log::contains("not valid UTF-8", LogLevel::Warning));
    EXPECT_EQ(Settings(file()).getString("name"), "ok\xEF\xBF\xBD");
    // The replacement happens before writing, so the file loads again as a good one.
    EXPECT_EQ(Log::count("are damaged"), 0);
}

TEST_F(SettingsTest, SharedStoreLivesInTheDataFolder) {
    DataFolder::setOverride(dir / "data");
    Settings::shared().setInt("FirstRun", 0);
    // The file path is fixed when the shared store is first used, from the override in force at
    // that moment.
    EXPECT_EQ(Settings::shared().file(), dir / "data" / "settings.json");
    EXPECT_TRUE(Settings(dir / "data" / "settings.json").has("FirstRun"));

    DataFolder::setOverride(dir / "other");
    EXPECT_TRUE(Settings::shared().has("FirstRun")) << "the open store stays until closed";
    Settings::closeShared();
    // After closing, the next use opens a new store in the other folder, where nothing has been
    // saved yet.
    EXPECT_FALSE(Settings::shared().has("FirstRun"));
    EXPECT_EQ(Settings::shared().file(), dir / "other" / "settings.json");
}

// Changes that belong together reach the disk in one write, all or none.
TEST_F(SettingsTest, ABatchWritesItsChangesOnceAtItsEnd) {
    Settings s(file());
    s.setInt("gold", 1);
    // The file's exact text before the batch, to compare with what is on disk while the batch
    // still runs.
    const std::string before = contentOf(file());
    bool sawOldFile = true;
    EXPECT_TRUE(s.batch([&] {
        s.setInt("gold", 2);
        s.setFloat("fuel", 3.5f);
        // A nested batch must not write at its own end; the outer one does. The comparison below
        // comes after it and would notice.
        s.batch([&] { s.setString("fromGame", "false"); });
        s.deleteKey("missing");
        sawOldFile = contentOf(file()) == before;
    }));
    EXPECT_TRUE(sawOldFile) << "a change inside a batch was written before its end";
    Settings reopened(file());
    EXPECT_EQ(reopened.getInt("gold"), 2);
    EXPECT_EQ(reopened.getFloat("fuel"), 3.5f);
    EXPECT_EQ(reopened.getString("fromGame"), "false");

    // A batch whose write fails leaves the old file whole, and the next change writes it all.
    std::filesystem::remove(file());
    // A folder in the file's place makes the write at the end of the batch fail, and batch()
    // returns false.
    std::filesystem::create_directory(file());
    EXPECT_FALSE(s.batch([&] {
        s.setInt("gold", 4);
        s.setFloat("fuel", 5);
    }));
    std::filesystem::remove(file());
    // This value is the one already held, but the file lags behind memory, so the call still
    // writes, and gold and fuel from the failed batch go with it.
    s.setString("fromGame", "false");
    Settings after(file());
    EXPECT_EQ(after.getInt("gold"), 4);
    EXPECT_EQ(after.getFloat("fuel"), 5.0f);
}

TEST_F(SettingsTest, ABatchThatThrowsStillWritesWhatItChanged) {
    Settings s(file());
    EXPECT_THROW(s.batch([&] {
        s.setInt("gold", 9);
        // The exception passes through batch() to the caller, and the change made before it is
        // still written on the way out.
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(Settings(file()).getInt("gold"), 9);
}
