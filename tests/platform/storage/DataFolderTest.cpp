/*
 * Checks which folder DataFolder hands out: an override if one is set, else a loghaul folder under
 * XDG_DATA_HOME or the home folder. The override and the package identifier are static state
 * shared by the whole process, so the fixture puts both back after a test. Environment changes go
 * through a guard object that undoes them when its scope ends. Tests that touch the disk work
 * under a temporary folder, and they read DataFolder::path() both for the returned text and for
 * its side effect of creating the folder.
 */
#include "platform/storage/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "tests/support/TempFolder.h"
#include "platform/core/Log.h"

using namespace platform;

namespace {

// Sets (or unsets, with nullopt) an environment variable for one test and puts it back after.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied into a string before the change, because setenv and unsetenv may
        // invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        // A variable that was not set before is unset again rather than left empty.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Borrowed, not copied: the name must outlive this object, which string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

class DataFolderTest : public ::testing::Test {
  protected:
    void SetUp() override { Log::clear(); }
    void TearDown() override {
        // An empty path drops the override.
        DataFolder::setOverride({});
        DataFolder::setPackageIdentifier(DataFolder::kDefaultPackageIdentifier);
    }
};

}  // namespace

TEST_F(DataFolderTest, DefaultFollowsTheUsersDataHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    // An unset, empty or relative XDG_DATA_HOME falls back to .local/share under HOME; a trailing
    // slash makes no difference.
    const Case cases[] = {
        {"/srv/xdg", "/srv/xdg/loghaul"},
        {"/srv/xdg/", "/srv/xdg/loghaul"},
        {std::nullopt, "/home/driver/.local/share/loghaul"},
        {"", "/home/driver/.local/share/loghaul"},
        {"relative/data", "/home/driver/.local/share/loghaul"},
    };
    ScopedEnv home("HOME", "/home/driver");
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(DataFolder::defaultPath().lexically_normal(), std::filesystem::path(c.expected))
            << "XDG_DATA_HOME=" << c.xdg.value_or("<unset>");
    }
}

TEST_F(DataFolderTest, DefaultFolderIsCreatedOnFirstUse) {
    TempFolder tmp;
    ScopedEnv xdg("XDG_DATA_HOME", (tmp / "share").string());
    // Checked first, so that the folder found below can only come from the path() call.
    EXPECT_FALSE(std::filesystem::exists(tmp / "share"));
    EXPECT_EQ(DataFolder::path(), (tmp / "share" / "loghaul").string());
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "share" / "loghaul"));
}

TEST_F(DataFolderTest, OverrideWinsIsCreatedAndHasNoTrailingSeparator) {
    TempFolder tmp;
    ScopedEnv xdg("XDG_DATA_HOME", (tmp / "xdg").string());
    // Appending an empty part ends the path in a separator, which path() must strip.
    DataFolder::setOverride(tmp / "custom" / "nested" / "");
    EXPECT_EQ(DataFolder::path(), (tmp / "custom" / "nested").string());
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "custom" / "nested"));
    // The default folder must not be created while an override is in force.
    EXPECT_FALSE(std::filesystem::exists(tmp / "xdg"));

    DataFolder::setOverride({});
    EXPECT_EQ(DataFolder::path(), (tmp / "xdg" / "loghaul").string());
}

TEST_F(DataFolderTest, RelativeOverrideIsTakenFromTheWorkingFolderAtTheTimeItIsSet) {
    TempFolder tmp;
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(tmp.path());
    DataFolder::setOverride("rel");
    // The working folder is moved back before path() is called, so the result is right only if
    // setOverride already made "rel" absolute.
    std::filesystem::current_path(old);
    EXPECT_EQ(DataFolder::path(), (tmp / "rel").string());
}

TEST_F(DataFolderTest, UncreatableFolderIsReportedOnceAndStillReturned) {
    TempFolder tmp;
    // A plain file of that name makes creating the folder fail.
    std::ofstream(tmp / "blocker") << "a file, not a folder";
    DataFolder::setOverride(tmp / "blocker");
    EXPECT_EQ(DataFolder::path(), (tmp / "blocker").string());
    // The second call fails the same way but must add no second log line.
    EXPECT_EQ(DataFolder::path(), (tmp / "blocker").string());
    EXPECT_TRUE(Log::contains("Cannot create the data folder", LogLevel::Error));
    EXPECT_EQ(Log::count("Cannot create the data folder"), 1);
}

TEST_F(DataFolderTest, PackageIdentifierIsASetting) {
    EXPECT_EQ(DataFolder::packageIdentifier(), "com.loghaul.game");
    DataFolder::setPackageIdentifier("com.example.other");
    EXPECT_EQ(DataFolder::packageIdentifier(), "com.example.other");
}
