// The cross-promotion banner: the list parser's cases, and a banner fetched from a small HTTP
// server on 127.0.0.1 by the real engine, headless, with addresses opened through a recording hook;
// last, the shipped game pointed at that server by its stored setting.

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/LocalHttpServer.h"
#include "content/outreach/OutreachBuilder.h"
#include "outreach/CrossPromoBanner.h"
#include "platform/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/Http.h"
#include "platform/net/UrlOpener.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/ShippedGame.h"

namespace loghaul {
namespace {

constexpr double kStep = 0.02;

// Write callback for the PNG encoder, which may deliver the picture in several pieces. The context
// is the string that collects them, so each call appends.
void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// A 2 x 1 PNG: red, then blue.
std::string bannerPng() {
    const unsigned char px[] = {255, 0, 0, 255, 0, 0, 255, 255};
    std::string out;
    // Two pixels wide, one high, four channels, and a row stride of 2 * 4 = 8 bytes.
    stbi_write_png_to_func(appendBytes, &out, 2, 1, 4, px, 2 * 4);
    return out;
}

// A list of exactly `bytes` bytes: one entry, then empty lines (which the parser skips).
std::string listOfSize(const std::string& picture, size_t bytes) {
    // The size asked for must be at least that of this entry, or the resize would cut the entry
    // instead of padding it.
    std::string list = picture + ";com.example.b\n";
    list.resize(bytes, '\n');
    return list;
}

// Where the test's own list parser last ran.
std::atomic<std::thread::id> parsedOn{};

// Gives each test its own engine and a banner that waits for Show(). The game's package name is
// com.example.game, so the company part of an address is "example" and entries for
// com.example.game count as the game itself. Package name and address hook are process-wide and
// are put back in TearDown.
class CrossPromo : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::DataFolder::setPackageIdentifier("com.example.game");
        // Records the address and reports it as opened, so the test can compare what would have
        // gone to the system.
        platform::UrlOpener::setHook([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        platform::EngineServices::install(engine);
        content::CrossPromoConfig c;
        c.showOnStart = false;
        banner = &content::buildCrossPromoBanner(engine.scene(), nullptr, c);
        // This frame must come before the delay is set: a banner that does not show on start has
        // its delay set to -1 in its first frame, which would overwrite the value below.
        engine.runFrame(kStep);
        // A window shorter than one fetch: each Show() fetches once, however fast the server.
        banner->delay = 0.01f;
    }
    void TearDown() override {
        // The hook captures this fixture, so it has to go before the fixture does.
        platform::UrlOpener::setHook({});
        platform::DataFolder::setPackageIdentifier(platform::DataFolder::kDefaultPackageIdentifier);
    }

    // Frames at the fixed step, each given a little wall time, so the downloads can arrive.
    void frame() {
        // The engine clock moves by a fixed step however fast the loop runs, but the server and
        // the downloads need real time. Without the pause the limits would be used up before an
        // answer arrives.
        engine.runFrame(kStep);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Does not report a timeout, so callers must check the condition themselves afterwards. The
    // default limit is 500 frames, at least one second of real time.
    void runUntil(const std::function<bool()>& done, double limit = 10) {
        const double end = engine.time().realtimeSinceStartup + limit;
        while (!done() && engine.time().realtimeSinceStartup < end) frame();
    }
    // Runs until the banner's fetches are over (nothing left in flight for a while).
    void settle() {
        // Ten idle frames in a row are required. Nothing is in flight for a moment between the
        // list's arrival and the request for its picture, and a single idle frame there would end
        // the wait too early.
        int quiet = 0;
        runUntil([&] {
            quiet = platform::Http::shared().pending() == 0 ? quiet + 1 : 0;
            return quiet >= 10;
        });
    }

    platform::Engine engine;
    CrossPromoBanner* banner = nullptr;
    std::vector<std::string> opened;
};

struct ParseCase {
    const char* name;
    std::string list;
    std::vector<CrossGame> expected;
};

TEST_F(CrossPromo, ListParserCases) {
    // Off, so that every difference between a list and its result comes from the parser and not
    // from the dropping of the game's own entry.
    banner->removeThisApp = false;
    const std::vector<ParseCase> cases = {
        {"semicolons", "pic.png;com.example.other", {{"pic.png", "com.example.other", ""}}},
        {"commas", "pic.png,com.example.other", {{"pic.png", "com.example.other", ""}}},
        {"ios id kept, extra fields ignored",
         "a.png;com.a.b;1234;more;fields",
         {{"a.png", "com.a.b", "1234"}}},
        {"LF endings",
         "a.png;com.a.one\nb.png;com.b.two\n",
         {{"a.png", "com.a.one", ""}, {"b.png", "com.b.two", ""}}},
        {"CR LF endings",
         "a.png;com.a.one\r\nb.png;com.b.two\r\n",
         {{"a.png", "com.a.one", ""}, {"b.png", "com.b.two", ""}}},
        {"CR endings",
         "a.png;com.a.one\rb.png;com.b.two",
         {{"a.png", "com.a.one", ""}, {"b.png", "com.b.two", ""}}},
        {"empty lines skipped", "\n\na.png;com.a.one\n\n\r\n", {{"a.png", "com.a.one", ""}}},
        {"fields are not trimmed", " a.png;com.a.one; 77", {{" a.png", "com.a.one", " 77"}}},
        {"empty ios id", "a.png;com.a.one;", {{"a.png", "com.a.one", ""}}},
        {"underscores and digits", "a.png;com.a_1.b2", {{"a.png", "com.a_1.b2", ""}}},
        // Outside input: only a package name can become a store address.
        {"bundle with a space skipped", "a.png; com.a.one\nb.png;com.b.two", {{"b.png", "com.b.two", ""}}},
        {"bundle with a query skipped", "a.png;x&id=y\nb.png;com.b.two", {{"b.png", "com.b.two", ""}}},
        {"bundle with a scheme skipped", "a.png;javascript:alert", {}},
        {"bundle with a slash skipped", "a.png;../../etc", {}},
        {"empty bundle skipped", "a.png;", {}},
        {"empty list", "", {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Init reports success for an empty list and for one whose entries were all skipped. Each
        // call replaces the entries of the one before, which lets one banner serve all cases.
        EXPECT_TRUE(banner->Init(c.list));
        ASSERT_EQ(banner->tempBase.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(banner->tempBase[i].img, c.expected[i].img);
            EXPECT_EQ(banner->tempBase[i].bundle, c.expected[i].bundle);
            EXPECT_EQ(banner->tempBase[i].iosId, c.expected[i].iosId);
        }
    }
}

TEST_F(CrossPromo, PackageNamesByTheirFullGrammar) {
    // "com." takes four characters, so this name has exactly the permitted length; the case with
    // one more letter is the first that is too long.
    const std::string longest = "com." + std::string(CrossGame::kMaxPackageNameLength - 4, 'a');
    // The good names have at least two parts joined by dots, each starting with an ASCII letter
    // and going on with letters, digits or underscores. The last case passes its length, since the
    // constructor would otherwise stop at the zero byte and test a good name.
    const std::pair<std::string, bool> cases[] = {
        {"com.a.b", true},
        {"a.b", true},
        {"com.Example.GAME", true},
        {"com.a_1.b2", true},
        {"a_.b__", true},
        {longest, true},
        {longest + "a", false},
        {"com." + std::string(100000, 'a'), false},
        {"", false},
        {"a", false},
        {"com", false},
        {".", false},
        {"..", false},
        {".a", false},
        {"a.", false},
        {"a..b", false},
        {".a.b", false},
        {"a.b.", false},
        {"1a.b", false},
        {"a.1b", false},
        {"a._b", false},
        {"_a.b", false},
        {"a.b-c", false},
        {"a.b/../c", false},
        {"a.b c", false},
        {"a.b\t", false},
        {"a.b%2F", false},
        {"a.b?id=c", false},
        {"a.b#c", false},
        {"com.\xc3\xa9t\xc3\xa9.b", false},
        {std::string("a.b\0c", 5), false},
    };
    banner->removeThisApp = false;
    for (const auto& [name, good] : cases) {
        // Cut short because one of the names is over 100,000 characters long.
        SCOPED_TRACE(name.substr(0, 40));
        EXPECT_EQ(CrossGame::isPackageName(name), good);
        // A bad name drops its entry but does not fail the list, so Init still returns true. The
        // name is tested here as a field of a record, after the separators have been split.
        ASSERT_TRUE(banner->Init("p.png;" + name + ";1"));
        EXPECT_EQ(banner->tempBase.size(), good ? 1u : 0u) << "only a package name becomes an entry";
    }
}

TEST_F(CrossPromo, ALongListIsCappedWithOneWarning) {
    banner->removeThisApp = false;
    const auto listOf = [](size_t entries) {
        std::string list;
        for (size_t i = 0; i < entries; ++i) list += "p.png;com.example.g" + std::to_string(i) + "\n";
        return list;
    };
    const size_t cap = CrossPromoList::kMaxEntries;
    ASSERT_EQ(cap, 1000u);
    // At the cap, one past it and far past it: the first gives no warning, the other two give one
    // each, however many entries are left out.
    for (const size_t entries : {cap, cap + 1, cap + 500}) {
        SCOPED_TRACE(entries);
        platform::Log::clear();
        ASSERT_TRUE(banner->Init(listOf(entries)));
        ASSERT_EQ(banner->tempBase.size(), cap);
        // The entries kept are the first ones in the list, so the last is number 999.
        EXPECT_EQ(banner->tempBase.back().bundle, "com.example.g" + std::to_string(cap - 1));
        EXPECT_EQ(platform::Log::count("more than 1000 entries"), entries > cap ? 1 : 0);
    }

    // Bad entries are skipped: the first ten are named, the rest counted in one line.
    std::string bad;
    // These names have a hyphen and no dot. Of the 30, ten are named in the log and 30 - 10 = 20
    // go into the summary line.
    for (int i = 0; i < 30; ++i) bad += "p.png;bad-" + std::to_string(i) + "\n";
    platform::Log::clear();
    ASSERT_TRUE(banner->Init(bad + "p.png;com.example.b"));
    ASSERT_EQ(banner->tempBase.size(), 1u);
    EXPECT_EQ(platform::Log::count("skipped an entry whose bundle is not a package name"), 10);
    EXPECT_EQ(platform::Log::count("skipped 20 more entries"), 1);
}

TEST_F(CrossPromo, ARecordWithOneFieldSpoilsTheList) {
    // Unlike a bad bundle, a record without a separator makes Init fail, and neither the good
    // entry before it nor the one after it is kept.
    EXPECT_FALSE(banner->Init("a.png;com.a.one\nlonely\nb.png;com.b.two"));
    EXPECT_TRUE(banner->tempBase.empty());
}

TEST_F(CrossPromo, RemoveThisDropsTheFirstEntryOfThisGameOnly) {
    const std::string list = "a.png;com.example.game\nb.png;com.other.one\nc.png;com.example.game";
    banner->removeThisApp = true;
    ASSERT_TRUE(banner->Init(list));
    // The first and third entries both name this game; only the first is dropped, so c.png stays.
    ASSERT_EQ(banner->tempBase.size(), 2u);
    EXPECT_EQ(banner->tempBase[0].img, "b.png");
    EXPECT_EQ(banner->tempBase[1].img, "c.png");

    banner->removeThisApp = false;
    ASSERT_TRUE(banner->Init(list));
    EXPECT_EQ(banner->tempBase.size(), 3u) << "with the flag off the game may advertise itself";

    // The package identifier is compared in lower case, the list's bundle as it stands.
    platform::DataFolder::setPackageIdentifier("com.Example.GAME");
    banner->removeThisApp = true;
    // The identifier becomes com.example.game for the comparison, so a.png matches and goes, while
    // the mixed-case bundle of b.png does not match and stays.
    ASSERT_TRUE(banner->Init("a.png;com.example.game\nb.png;com.Example.GAME"));
    ASSERT_EQ(banner->tempBase.size(), 1u);
    EXPECT_EQ(banner->tempBase[0].img, "b.png");
}

TEST_F(CrossPromo, StoreAddressAndCompanyName) {
    EXPECT_EQ((CrossGame{"p.png", "com.example.other", ""}).GetUrl(),
              "market://details?id=com.example.other");
    // The company name is the second part of the package identifier, whatever follows it, and is
    // empty when there is no dot.
    EXPECT_EQ(banner->GetCompanyName(), "example");
    platform::DataFolder::setPackageIdentifier("org.loghaul.game.extra");
    EXPECT_EQ(banner->GetCompanyName(), "loghaul");
    platform::DataFolder::setPackageIdentifier("nodots");
    EXPECT_EQ(banner->GetCompanyName(), "");
}

TEST_F(CrossPromo, BannerFetchedFromALocalServerOpensTheAdvertisedGame) {
    test::LocalHttpServer server;
    // The address pattern below becomes /example/android.txt, with the company name for {0} and
    // the platform for {1}. The third field and the CR LF ending must not leak into the store
    // address.
    server.answer("/example/android.txt", {200, server.url("/pic.png") + ";com.example.other;555\r\n"});
    server.answer("/pic.png", {200, bannerPng()});
    banner->bannerServerURL = server.url("/{0}/{1}.txt");
    EXPECT_FALSE(banner->isShown());
    banner->Show();
    runUntil([&] { return banner->isShown(); });
    ASSERT_TRUE(banner->isShown());
    // The picture's address is known only from the list, so the order of the two requests is
    // fixed.
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/example/android.txt", "/pic.png"}));
    ASSERT_TRUE(banner->uiBannerImg->hasPicture());
    EXPECT_EQ(banner->uiBannerImg->picture()->width, 2);
    // The right-hand pixel is blue: packed with red in the highest byte and alpha in the lowest,
    // it reads 00 00 ff ff.
    EXPECT_EQ(banner->uiBannerImg->picture()->at(1, 0), 0x0000ffffu);
    EXPECT_EQ(banner->bannerAppURL, "market://details?id=com.example.other");

    platform::Log::clear();
    ASSERT_TRUE(engine.get<platform::UiSystem>().press("CrossPromoBanner"));
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.example.other"});
    EXPECT_EQ(platform::Log::count("OPEN market://details?id=com.example.other"), 1);
    EXPECT_FALSE(banner->isShown()) << "a tapped banner hides";
    // Gives a second fetch the chance to happen before the requests are counted; the two expected
    // are the list and the picture.
    settle();
    EXPECT_EQ(server.requests().size(), 2u) << "one fetch per start with the short window";
}

TEST_F(CrossPromo, TheListIsParsedOffTheMainThread) {
    test::LocalHttpServer server;
    server.answer("/list", {200, "p.png;bad-bundle\n" + server.url("/p.png") + ";com.example.b\n"});
    server.answer("/p.png", {200, bannerPng()});
    banner->bannerServerURL = server.url("/list");
    // Notes the thread and then hands over to the real parser, so the rest of the road works as
    // usual. The thread id is atomic because it is written on one thread and read on another.
    banner->listParser = [](std::string_view text) {
        parsedOn = std::this_thread::get_id();
        return CrossPromoList::parse(text);
    };
    platform::Log::clear();
    banner->Show();
    runUntil([&] { return banner->isShown(); });
    ASSERT_TRUE(banner->isShown());
    // A default id belongs to no thread, so this proves that the parser ran at all; without it the
    // next check would pass for a parser never called.
    EXPECT_NE(parsedOn.load(), std::thread::id{});
    EXPECT_NE(parsedOn.load(), std::this_thread::get_id());
    EXPECT_EQ(banner->bannerAppURL, "market://details?id=com.example.b");
    EXPECT_TRUE(platform::Log::contains("skipped an entry whose bundle is not a package name: \"bad-bundle\"",
                                        platform::LogLevel::Warning))
        << "the parser's warnings reach the log";
}

TEST_F(CrossPromo, AListOverTheLimitIsRefusedAndShowsNoBanner) {
    ASSERT_EQ(CrossPromoList::kMaxBytes, 64u * 1024u);
    struct Case {
        const char* name;
        // A function and not a ready answer, because the list must contain the picture's address,
        // and that is known only once the case's own server exists.
        test::LocalHttpServer::Answer (*answer)(const std::string& picture);
        bool shown;
    };
    const Case cases[] = {
        {"64 KB exactly",
         [](const std::string& p) {
             return test::LocalHttpServer::Answer{200, listOfSize(p, 64 * 1024)};
         },
         true},
        {"a byte over",
         [](const std::string& p) {
             return test::LocalHttpServer::Answer{200, listOfSize(p, 64 * 1024 + 1)};
         },
         false},
        {"15 MB",
         [](const std::string& p) {
             return test::LocalHttpServer::Answer{200, listOfSize(p, 15 * 1024 * 1024)};
         },
         false},
        {"no length, never ending",
         [](const std::string& p) {
             return test::LocalHttpServer::Answer{200, listOfSize(p, 4096), 0, "", true};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so its request log starts empty and can be compared whole.
        test::LocalHttpServer server;
        server.answer("/list", c.answer(server.url("/p.png")));
        server.answer("/p.png", {200, bannerPng()});
        banner->bannerServerURL = server.url("/list");
        platform::Log::clear();
        banner->Show();
        // Waited for only where a banner is due. In the refused cases the wait would run to its
        // full limit, and settle() is enough.
        if (c.shown) runUntil([&] { return banner->isShown(); });
        settle();
        EXPECT_EQ(banner->isShown(), c.shown);
        if (c.shown) {
            // Hides the banner, so that the next case cannot pass on a banner left over from this
            // one.
            banner->BtnBanner();
            continue;
        }
        // The picture was never asked for, so the list was refused before any entry was used,
        // although its first line is a good one.
        EXPECT_EQ(server.requests(), std::vector<std::string>{"/list"});
        EXPECT_TRUE(platform::Log::contains("failed: the answer is larger than 65536 bytes",
                                            platform::LogLevel::Warning));
    }
}

TEST_F(CrossPromo, TheBannerPicksAmongTheOtherGames) {
    test::LocalHttpServer server;
    // The picture of the game's own entry gets no answer on this server, so picking that entry
    // would leave the banner unshown and fail the loop as well.
    server.answer("/list", {200, server.url("/a.png") + ";com.example.game\n" + server.url("/b.png") +
                                     ";com.example.b\n" + server.url("/c.png") + ";com.example.c\n"});
    server.answer("/b.png", {200, bannerPng()});
    server.answer("/c.png", {200, bannerPng()});
    banner->bannerServerURL = server.url("/list");
    std::set<std::string> seen;
    // Were the pick an even chance between the two games, 24 rounds would miss one of them about
    // once in 8 million runs (2 / 2^24).
    for (int i = 0; i < 24; ++i) {
        banner->Show();
        runUntil([&] { return banner->isShown(); });
        ASSERT_TRUE(banner->isShown());
        seen.insert(banner->bannerAppURL);
        banner->BtnBanner();
    }
    EXPECT_EQ(seen, (std::set<std::string>{"market://details?id=com.example.b",
                                           "market://details?id=com.example.c"}));
}

struct NoBannerCase {
    const char* name;
    std::function<void(test::LocalHttpServer&)> serve;
    // Shows how far the fetch got: the list alone when it gives no usable entry, list and picture
    // when the picture is what fails.
    std::vector<std::string> expectedRequests;
};

TEST_F(CrossPromo, CasesThatShowNoBanner) {
    const std::vector<NoBannerCase> cases = {
        {"list not found", [](test::LocalHttpServer&) {}, {"/example/android.txt"}},
        {"empty list",
         [](test::LocalHttpServer& s) {
             s.answer("/example/android.txt", {200, ""});
         },
         {"/example/android.txt"}},
        {"only this game",
         [](test::LocalHttpServer& s) {
             s.answer("/example/android.txt", {200, s.url("/p.png") + ";com.example.game"});
         },
         {"/example/android.txt"}},
        {"only bad bundles",
         [](test::LocalHttpServer& s) {
             s.answer("/example/android.txt", {200, s.url("/p.png") + ";http://evil.example/x"});
         },
         {"/example/android.txt"}},
        {"a one-field record",
         [](test::LocalHttpServer& s) {
             s.answer("/example/android.txt", {200, s.url("/p.png") + ";com.example.b\nnonsense"});
         },
         {"/example/android.txt"}},
        {"picture that does not decode",
         [](test::LocalHttpServer& s) {
             s.answer("/example/android.txt", {200, s.url("/p.png") + ";com.example.b"});
             s.answer("/p.png", {200, "this is not a picture"});
         },
         {"/example/android.txt", "/p.png"}},
        {"picture not found",
         [](test::LocalHttpServer& s) {
             s.answer("/example/android.txt", {200, s.url("/p.png") + ";com.example.b"});
         },
         {"/example/android.txt", "/p.png"}},
    };
    for (const NoBannerCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::LocalHttpServer server;
        c.serve(server);
        banner->bannerServerURL = server.url("/{0}/{1}.txt");
        banner->Show();
        settle();
        EXPECT_FALSE(banner->isShown());
        // One banner goes through all the cases, so this also shows that no case leaves a picture
        // behind for the next.
        EXPECT_FALSE(banner->uiBannerImg->hasPicture());
        EXPECT_EQ(server.requests(), c.expectedRequests);
    }
    // Checked once for all cases: a banner that is not shown has opened no address either.
    EXPECT_TRUE(opened.empty());
}

TEST_F(CrossPromo, NoServerAddressMeansNoTraffic) {
    content::CrossPromoConfig c;  // the default: no address
    // Asks for a start in the first frame, so that the empty address is the one thing left to hold
    // the banner back.
    c.showOnStart = true;
    CrossPromoBanner& b = content::buildCrossPromoBanner(engine.scene(), nullptr, c);
    settle();
    // More frames after the quiet period, for a start that comes late.
    engine.runFrames(20, kStep);
    EXPECT_EQ(platform::Http::shared().pending(), 0);
    EXPECT_FALSE(b.isShown());
}

TEST_F(CrossPromo, FirstFrameStartsTheBannerOrClearsTheWindow) {
    test::LocalHttpServer server;
    server.answer("/example/android.txt", {200, server.url("/p.png") + ";com.example.b"});
    server.answer("/p.png", {200, bannerPng()});
    content::CrossPromoConfig c;
    c.bannerServerURL = server.url("/{0}/{1}.txt");
    c.delay = 5;
    c.showOnStart = false;
    CrossPromoBanner& idle = content::buildCrossPromoBanner(engine.scene(), nullptr, c);
    c.showOnStart = true;
    CrossPromoBanner& eager = content::buildCrossPromoBanner(engine.scene(), nullptr, c);
    // Both banners live in the same scene and get the same frames, so the idle one had as much
    // time to appear as the eager one.
    runUntil([&] { return eager.isShown(); });
    EXPECT_TRUE(eager.isShown());
    EXPECT_FALSE(idle.isShown());
    // Not started, the banner swaps its 5 s window for -1 in its first frame; the started one
    // keeps the 5 s.
    EXPECT_EQ(idle.delay, -1.0f);
    EXPECT_EQ(eager.delay, 5.0f);
}

// The game as it ships, its promotion server given by the stored setting: a list too large is
// refused and shows nothing, a good one shows the banner on the start menu.
TEST(CrossPromoShipped, TheStoredServerSettingReachesTheBanner) {
    test::LocalHttpServer server;
    server.answer("/big", {200, listOfSize(server.url("/p.png"), 15 * 1024 * 1024)});
    server.answer("/list", {200, server.url("/p.png") + ";com.example.b\n"});
    server.answer("/p.png", {200, bannerPng()});
    // The refused list comes first. Both passes use one server, so its request log grows across
    // them, which the wait below has to allow for.
    for (const auto& [path, shown] : {std::pair{"/big", false}, std::pair{"/list", true}}) {
        SCOPED_TRACE(path);
        std::random_device rd;
        const auto folder = std::filesystem::temp_directory_path() /
                            ("loghaul-promo-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(folder);
        {
            // The address must be on disk before the game is built, since the game gets nothing
            // but the folder. The block closes these settings before that happens.
            platform::Settings stored(folder / platform::Settings::kFileName);
            stored.setString(content::outreach_keys::PromoServer, server.url(path));
            ASSERT_TRUE(stored.save());
        }
        {
            test::ShippedGameOptions options;
            options.dataFolder = folder;
            test::ShippedGame g(options);
            platform::GameObject* o = g.object("CrossPromoCanvas/CrossPromoBanner");
            ASSERT_TRUE(o);
            CrossPromoBanner* b = o->getComponent<CrossPromoBanner>();
            ASSERT_TRUE(b);
            // Until the banner shows, or its list was asked for and nothing is left in flight.
            int quiet = 0;
            // The limit is in real time, as it is the downloads that are being waited for.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!b->isShown() && quiet < 10 && std::chrono::steady_clock::now() < end) {
                g.frames(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                // Idle frames count only once this pass's list is the latest request, so neither
                // the time before the fetch nor the /big request of the first pass can end the
                // wait. After a picture request this is false again, and the loop goes on until
                // the banner shows or time runs out.
                const bool asked = !server.requests().empty() && server.requests().back() == path;
                quiet = asked && platform::Http::shared().pending() == 0 ? quiet + 1 : 0;
            }
            EXPECT_EQ(b->isShown(), shown);
            if (!shown) {
                EXPECT_TRUE(platform::Log::contains("failed: the answer is larger than 65536 bytes",
                                                    platform::LogLevel::Warning));
            }
        }
        // The form with an error code does not throw, so a folder that cannot be removed does not
        // fail the test. The game is already gone by now, having ended with its block.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
}

}  // namespace
}  // namespace loghaul
