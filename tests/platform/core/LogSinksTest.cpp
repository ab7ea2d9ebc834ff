// The log's file and terminal sinks: plain text without rich-text tags, a capped file rotated to
// NAME.1; the buffer keeps every line as written.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempFolder.h"
#include "platform/core/Log.h"
#include "platform/core/LogFile.h"
#include "platform/core/RichText.h"

using namespace platform;

namespace {

// Copies the whole stream buffer at once. A file that cannot be opened gives an empty string
// instead of an exception, so the comparison in the calling test is what fails.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct TagCase {
    const char* in;
    const char* out;
};

}  // namespace

TEST(RichTextTags, OnlyTheMarkupTagsAreTakenOut) {
    // Tags are judged one at a time, not in pairs: a color tag without a value stays while its
    // closing tag still goes. Matching is case-sensitive, and a tag cut off by a newline or the
    // end of the text is left as it is. In "<<b>>" the first bracket starts no tag, so only the
    // inner <b> is removed.
    const TagCase cases[] = {
        {"<color=green>[Save report] saved <b>levels</b> resources</color>\npath: ",
         "[Save report] saved levels resources\npath: "},
        {"<i>tilted</i> and <size=24>big</size>", "tilted and big"},
        {"<color=#ff000080>red</color>", "red"},
        {"a < b and c > d", "a < b and c > d"},
        {"1 <2> 3", "1 <2> 3"},
        {"<color>no value</color>", "<color>no value"},
        {"<color=green unclosed", "<color=green unclosed"},
        {"<color=a\nb>", "<color=a\nb>"},
        {"<B>upper</B> <u>other</u>", "<B>upper</B> <u>other</u>"},
        {"<<b>>", "<>"},
        {"ends with <", "ends with <"},
        {"", ""},
    };
    for (const TagCase& c : cases) EXPECT_EQ(stripRichTextTags(c.in), c.out) << c.in;
}

TEST(LogFileSink, RotatesToDotOneAtTheCap) {
    TempFolder dir;
    const auto path = dir / "loghaul.log";
    LogFile file;
    std::string error;
    ASSERT_TRUE(file.open(path, 100, error)) << error;
    const std::string line(29, 'x');  // 30 bytes with its newline
    for (int i = 0; i < 3; ++i) file.writeLine(line);
    EXPECT_EQ(file.size(), 90u);
    EXPECT_FALSE(std::filesystem::exists(LogFile::rotatedPath(path)));
    // 20 characters and a newline make 21 bytes, and 90 + 21 = 111 is over the cap of 100.
    const std::string fourth = "the fourth line, 20+";
    file.writeLine(fourth);
    // The line that did not fit started a new file; the full one went to loghaul.log.1.
    EXPECT_EQ(readAll(path), fourth + "\n");
    EXPECT_EQ(std::filesystem::file_size(LogFile::rotatedPath(path)), 90u);
    // The new file starts at 21 bytes and takes two of these lines, giving 51 and then 81. The
    // third would make 111, so it rotates first, and the last two lines end up in the fresh file.
    for (int i = 0; i < 4; ++i) file.writeLine(line);
    // The older rotated file is replaced, and neither file goes past the cap.
    EXPECT_EQ(readAll(LogFile::rotatedPath(path)), fourth + "\n" + line + "\n" + line + "\n");
    EXPECT_EQ(readAll(path), line + "\n" + line + "\n");
}

TEST(LogFileSink, AReopenedFileCountsWhatItHolds) {
    TempFolder dir;
    const auto path = dir / "loghaul.log";
    // The temporary stream is closed at the end of this statement, so all 80 bytes are on disk
    // before open() looks at the file. If counting began at zero, the 30-byte line would be
    // appended, for 110 bytes, instead of causing a rotation.
    std::ofstream(path) << std::string(79, 'o') << "\n";
    LogFile file;
    std::string error;
    ASSERT_TRUE(file.open(path, 100, error)) << error;
    file.writeLine(std::string(29, 'x'));
    EXPECT_EQ(readAll(path), std::string(29, 'x') + "\n");
    EXPECT_EQ(std::filesystem::file_size(LogFile::rotatedPath(path)), 80u);
}

TEST(LogFileSink, TheProcessLogWritesPlainLinesAndBuffersThemAsWritten) {
    TempFolder dir;
    const auto path = dir / "loghaul.log";
    Log::clear();
    ASSERT_TRUE(Log::openFile(path));
    // Echo is a setting of the process-wide log, so it is turned back on below before the checks
    // run.
    Log::setEcho(false);
    const std::string rich = "<color=green>[Save report] saved <b>levels</b> resources</color>";
    Log::info(rich);
    Log::warning("a <i>warning</i> for 1 < 2");
    Log::setEcho(true);
    Log::closeFile();
    // With the file closed this line can reach the buffer only; the last check proves that it
    // stayed out of the file.
    Log::info("after the file was closed");

    EXPECT_TRUE(Log::contains(rich, LogLevel::Info));
    const std::string text = readAll(path);
    EXPECT_NE(text.find("[info] [Save report] saved levels resources\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[warning] a warning for 1 < 2\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("<b>"), std::string::npos) << text;
    EXPECT_EQ(text.find("after the file"), std::string::npos) << text;
}

TEST(LogFileSink, AFileThatCannotBeOpenedIsReported) {
    TempFolder dir;
    Log::clear();
    // Only the echo threshold goes up. The warning about the failed open must still reach the
    // buffer, where the last line looks for it.
    Log::setEchoLevel(LogLevel::Error);
    EXPECT_FALSE(Log::openFile(dir / "missing-folder" / "loghaul.log"));
    Log::setEchoLevel(LogLevel::Info);
    EXPECT_TRUE(Log::contains("The log goes to stderr only", LogLevel::Warning));
}
