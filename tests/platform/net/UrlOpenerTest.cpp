/*
 * Checks how an address reaches either a hook or an external opener program, and which addresses
 * are turned away. The hook tests record the call in memory, while the desktop tests start a small
 * shell script in a temporary folder and read back the arguments it wrote. Hook, program name and
 * log are set through static calls, so the fixture resets them around each test.
 */
#include "platform/net/UrlOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/TempFolder.h"
#include "platform/core/Log.h"

using namespace platform;

namespace {

class UrlOpenerTest : public ::testing::Test {
  protected:
    void SetUp() override { Log::clear(); }
    void TearDown() override {
        // With an empty hook, open goes to the system program, which the desktop tests rely on.
        UrlOpener::setHook({});
        UrlOpener::setSystemProgram("xdg-open");
    }

    // A stand-in opener that writes its argument count and arguments, one per line, to a file.
    std::filesystem::path fakeOpener() {
        auto script = dir / "fake-opener";
        // The script fills args.tmp and then renames it, so a reader that sees args finds it
        // complete. The temporary stream closes at the end of this statement, before the script
        // can be run.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << (dir / "args.tmp").string()
                              << "\"\nmv \"" << (dir / "args.tmp").string() << "\" \""
                              << (dir / "args").string() << "\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script;
    }

    // Polls because the opener runs as a separate process. If the file has not appeared after 10
    // seconds, the result is an empty string and the caller's comparison fails.
    std::string waitForArgs() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(dir / "args") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream in(dir / "args");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    TempFolder dir;
};

}  // namespace

TEST_F(UrlOpenerTest, HookReceivesTheAddressAsGiven) {
    std::vector<std::string> opened;
    UrlOpener::setHook([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(UrlOpener::open("market://details?id=com.example.other"));
    EXPECT_TRUE(UrlOpener::open("https://example.com/privacy/"));
    EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.example.other",
                                                "https://example.com/privacy/"}));
}

TEST_F(UrlOpenerTest, HookResultIsPassedOn) {
    UrlOpener::setHook([](const std::string&) { return false; });
    EXPECT_FALSE(UrlOpener::open("https://example.com/"));
}

TEST_F(UrlOpenerTest, DesktopBackendAcceptsWebAndStoreAddressesOnly) {
    // Pairs of input and expected result, where an empty result means refused. The last address is
    // 20 + 9000 = 9020 characters long and is refused although its form is valid.
    const std::pair<std::string, std::string> cases[] = {
        {"https://example.com/a?b=c&d=e", "https://example.com/a?b=c&d=e"},
        {"HTTP://example.com/", "HTTP://example.com/"},
        {"market://details?id=com.example.other",
         "https://play.google.com/store/apps/details?id=com.example.other"},
        {"", ""},
        {"http://", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"--help", ""},
        {"-https://example.com/", ""},
        {"https://example.com/\nsecond line", ""},
        {"https://example.com/with space", ""},
        {"market://search?q=x", ""},
        {"market://details?id=", ""},
        {"https://example.com/" + std::string(9000, 'a'), ""},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(UrlOpener::systemAddressFor(url), expected) << url;
}

TEST_F(UrlOpenerTest, DesktopBackendPassesTheAddressAsOneArgumentWithoutAShell) {
    UrlOpener::setSystemProgram(fakeOpener().string());
    // A shell would split this text at the semicolon and expand the rest. Arriving unchanged with
    // an argument count of 1 shows that it was passed straight to the program.
    const std::string tricky = "https://example.com/?q=1;touch${IFS}pwned&x=$(id)|`id`'\"*";
    EXPECT_TRUE(UrlOpener::open(tricky));
    EXPECT_EQ(waitForArgs(), "1\n" + tricky + "\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(UrlOpenerTest, RefusedAddressStartsNothingAndIsLogged) {
    UrlOpener::setSystemProgram(fakeOpener().string());
    EXPECT_FALSE(UrlOpener::open("file:///etc/passwd"));
    EXPECT_TRUE(Log::contains("Not opening", LogLevel::Warning));
    // There is no event to wait for when nothing should happen, so a fixed pause gives a wrongly
    // started script time to write its file.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(dir / "args"));
}

TEST_F(UrlOpenerTest, MissingOpenerIsAnError) {
    UrlOpener::setSystemProgram((dir / "no-such-opener").string());
    EXPECT_FALSE(UrlOpener::open("https://example.com/"));
    EXPECT_TRUE(Log::contains("cannot start", LogLevel::Error));
}
