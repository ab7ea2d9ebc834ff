/*
 * Checks how failed saves become short messages for the player. SaveProblems keeps static state,
 * cleared around each test: failed() and succeeded() feed it per file, failing() tells whether a
 * file is still unsaved, and takeMessage() hands out pending text once. The last test drives the
 * same path through a real Settings object.
 */
#include "platform/storage/SaveProblems.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/TempFolder.h"
#include "platform/core/Log.h"
#include "platform/storage/Settings.h"

using platform::SaveProblems;

namespace {

class SaveProblemsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SaveProblems::clear();
        platform::Log::clear();
    }
    void TearDown() override { SaveProblems::clear(); }
};

}  // namespace

TEST_F(SaveProblemsTest, ThePlayerIsToldWhyInAShortSentence) {
    const std::filesystem::path file = "/home/p/.local/share/loghaul/GameData.dat";
    struct Case {
        int code;
        // EIO has no sentence of its own, so its text ends in the system's description of the
        // error.
        const char* text;
    } cases[] = {
        {ENOSPC, "Could not save: the disk is full"},
        {EDQUOT, "Could not save: the disk is full"},
        {EFBIG, "Could not save: the disk is full"},
        {EACCES, "Could not save: no permission to write /home/p/.local/share/loghaul"},
        {EPERM, "Could not save: no permission to write /home/p/.local/share/loghaul"},
        {EROFS, "Could not save: /home/p/.local/share/loghaul is read-only"},
        {ENOENT, "Could not save: the folder /home/p/.local/share/loghaul is missing"},
        {EISDIR, "Could not save: a folder is in the way of GameData.dat in /home/p/.local/share/loghaul"},
        {EIO, "Could not save GameData.dat: Input/output error"},
    };
    for (const Case& c : cases) EXPECT_EQ(SaveProblems::messageFor(file, c.code), c.text) << c.code;
}

TEST_F(SaveProblemsTest, EachProblemIsToldOnceUntilEverySaveWorksAgain) {
    const std::filesystem::path a = "/d/settings.json", b = "/d/GameData.dat";
    EXPECT_EQ(SaveProblems::takeMessage(), "");
    SaveProblems::failed(a, ENOSPC);
    // Two files failing for the same cause give one message.
    SaveProblems::failed(b, ENOSPC);
    EXPECT_TRUE(SaveProblems::failing());
    EXPECT_EQ(SaveProblems::takeMessage(), "Could not save: the disk is full");
    EXPECT_EQ(SaveProblems::takeMessage(), "");
    // Retries that fail alike say nothing more; a new cause is news.
    SaveProblems::failed(a, ENOSPC);
    EXPECT_EQ(SaveProblems::takeMessage(), "");
    // The cause for this file changes from ENOSPC to EISDIR, so there is something new to tell.
    SaveProblems::failed(b, EISDIR);
    EXPECT_EQ(SaveProblems::takeMessage(), "Could not save: a folder is in the way of GameData.dat in /d");
    SaveProblems::failed(b, EISDIR);
    // Both causes have been told by now, so going back and forth between them stays silent.
    SaveProblems::failed(a, ENOSPC);
    EXPECT_EQ(SaveProblems::takeMessage(), "");
    // One file written again is not the end of it; both are.
    SaveProblems::succeeded(a);
    SaveProblems::failed(b, EISDIR);
    EXPECT_EQ(SaveProblems::takeMessage(), "");
    // The last failing file is written, which also forgets what was told: the same ENOSPC below is
    // reported afresh.
    SaveProblems::succeeded(b);
    EXPECT_FALSE(SaveProblems::failing());
    SaveProblems::failed(a, ENOSPC);
    EXPECT_EQ(SaveProblems::takeMessage(), "Could not save: the disk is full");
}

TEST_F(SaveProblemsTest, TheStoredSettingsReportTheirWrites) {
    TempFolder dir;
    platform::Settings s(dir / "settings.json");
    // Made after the store was opened, so loading met no file, while the next write finds a folder
    // in its place.
    std::filesystem::create_directory(dir / "settings.json");
    s.setInt("gold", 1);
    EXPECT_TRUE(SaveProblems::failing());
    // rfind from position 0 is a prefix test; the rest of the message holds the temporary folder's
    // path, which varies.
    EXPECT_EQ(SaveProblems::takeMessage().rfind("Could not save: a folder is in the way of settings.json", 0),
              0u);
    std::filesystem::remove(dir / "settings.json");
    // Nothing changed since the failed write, yet save() writes the file and thereby reports
    // success.
    EXPECT_TRUE(s.save());
    EXPECT_FALSE(SaveProblems::failing());
}
