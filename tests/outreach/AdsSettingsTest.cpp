// The outreach settings: the designer file's checks and the stored settings that replace its
// values in a build.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "content/data/OutreachConfig.h"
#include "content/outreach/OutreachBuilder.h"
#include "platform/storage/Settings.h"

namespace loghaul::content {
namespace {

TEST(OutreachSettings, MissingKeysKeepTheDefaults) {
    // One key of one section is given. The rest of that section, and the sections left out
    // altogether, must come from the defaults.
    const OutreachConfig c = OutreachConfig::parse(R"({"ads": {"rewardedId": "r1"}})");
    EXPECT_EQ(c.ads.rewardedId, "r1");
    EXPECT_TRUE(c.ads.useAdSdk);
    EXPECT_EQ(c.ads.bannerPosition, "BottomCenter");
    EXPECT_TRUE(c.crossPromo.bannerServerURL.empty());
    EXPECT_TRUE(c.social.accounts.empty());
}

TEST(OutreachSettings, MistakesNameTheirKey) {
    struct Case {
        const char* json;
        // Text the error must contain: the dotted path of the offending key, or the general
        // complaint when the text is not JSON at all.
        const char* where;
    };
    // In order: a key in the wrong letter case, a string for a number, a number for a flag, an
    // account lacking fields, a list for a section, an unknown section, and text that breaks off.
    const std::vector<Case> cases = {
        {R"({"ads": {"useAdSDK": true}})", "ads.useAdSDK"},
        {R"({"ads": {"loadDelaySeconds": "2"}})", "ads.loadDelaySeconds"},
        {R"({"crossPromo": {"showOnStart": 1}})", "crossPromo.showOnStart"},
        {R"({"social": {"accounts": [{"prefix": "com.a.b"}]}})", "social.accounts"},
        {R"({"social": []})", "social"},
        {R"({"sharing": {}})", "sharing"},
        {R"({"ads": )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            OutreachConfig::parse(c.json, "outreach.json");
            // Reached only if parse returns. An exception of another type is not caught here and
            // fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const OutreachConfigError& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
            // Searching backwards from position 0 can match only at the start, so this checks that
            // the message begins with the file name.
            EXPECT_EQ(std::string(e.what()).rfind("outreach.json", 0), 0u) << e.what();
        }
    }
}

TEST(OutreachSettings, StoredSettingsReplaceTheFilesIdsKeyAndServer) {
    // A random name keeps test runs that go on at the same time from sharing one settings file.
    std::random_device rd;
    const auto file = std::filesystem::temp_directory_path() /
                      ("loghaul-outreach-" + std::to_string(rd()) + std::to_string(rd()) + ".json");
    {
        platform::Settings s(file);
        OutreachConfig c =
            OutreachConfig::parse(R"({"ads": {"rewardedId": "file-r", "bannerId": "file-b"}})");
        applyStoredSettings(c, s);
        // Nothing is stored yet, so the file's value has to survive rather than be overwritten
        // with an empty one.
        EXPECT_EQ(c.ads.rewardedId, "file-r");
        s.setString(outreach_keys::RewardedId, "build-r");
        s.setString(outreach_keys::SdkKey, "build-key");
        s.setString(outreach_keys::PromoServer, "https://promo.example/{0}/{1}.txt");
        applyStoredSettings(c, s);
        EXPECT_EQ(c.ads.rewardedId, "build-r");
        EXPECT_EQ(c.ads.sdkKey, "build-key");
        EXPECT_EQ(c.ads.bannerId, "file-b");
        // The placeholders stay as they are; applying the settings does not fill them in.
        EXPECT_EQ(c.crossPromo.bannerServerURL, "https://promo.example/{0}/{1}.txt");
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace loghaul::content
