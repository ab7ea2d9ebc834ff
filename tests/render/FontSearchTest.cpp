/*
 * The font lookup is steered through XDG_DATA_DIRS, which a scoped guard sets and later restores.
 * The tests then compare the ordered list of candidate paths, and the path finally chosen, with
 * what each value should give.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "render/Font.h"

using namespace render;

namespace {

// Sets XDG_DATA_DIRS for one scope and puts back what was there.
class DataDirs {
  public:
    explicit DataDirs(const char* value) {
        if (const char* old = std::getenv("XDG_DATA_DIRS")) old_ = old;
        if (value)
            setenv("XDG_DATA_DIRS", value, 1);
        else
            unsetenv("XDG_DATA_DIRS");
    }
    ~DataDirs() {
        if (old_)
            setenv("XDG_DATA_DIRS", old_->c_str(), 1);
        else
            unsetenv("XDG_DATA_DIRS");
    }

  private:
    // Empty means the variable was not set at all, which the destructor must tell apart from set
    // to an empty string.
    std::optional<std::string> old_;
};

const std::string kDejaVu = "/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

TEST(FontSearch, LooksUnderEachSystemDataFolderThenUsrShare) {
    struct Case {
        const char* dirs;
        std::vector<std::string> expected;
    };
    // Unset and empty both give the two default folders. A trailing slash is dropped, empty and
    // repeated entries are skipped, and /usr/share is added last unless already listed:
    // "/x::/x:/y" gives /x, /y, /usr/share.
    const Case cases[] = {
        {nullptr, {"/usr/local/share" + kDejaVu, "/usr/share" + kDejaVu}},
        {"", {"/usr/local/share" + kDejaVu, "/usr/share" + kDejaVu}},
        {"/opt/a/share/:/usr/share", {"/opt/a/share" + kDejaVu, "/usr/share" + kDejaVu}},
        {"/x::/x:/y", {"/x" + kDejaVu, "/y" + kDejaVu, "/usr/share" + kDejaVu}},
    };
    for (const Case& c : cases) {
        DataDirs dirs(c.dirs);
        EXPECT_EQ(Font::searchPaths(false), c.expected) << (c.dirs ? c.dirs : "(unset)");
    }
    DataDirs dirs("/x");
    EXPECT_EQ(Font::searchPaths(true).front(), "/x/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
}

TEST(FontSearch, TheFirstFolderHoldingTheFontWins) {
    // fonts-dejavu-core is installed here (the package depends on it); a folder without it is passed by.
    DataDirs dirs("/nonexistent:/usr/share");
    EXPECT_EQ(Font::defaultPath(false), "/usr/share" + kDejaVu);
}
