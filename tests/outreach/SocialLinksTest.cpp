// Share and privacy links on the real engine, headless: the buttons as the game builds them from
// the designer file, pressed by name, with every address caught by a recording opener hook.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/data/LevelCatalogueFile.h"
#include "content/outreach/OutreachBuilder.h"
#include "outreach/OpenUrl.h"
#include "outreach/QVSocialButtons.h"
#include "platform/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/UrlOpener.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace loghaul {
namespace {

constexpr double kStep = 0.02;

// The first two entries share their 15-character length but not their text, and the last two share
// one prefix with different pages. A lookup that took the last match, or ignored the prefix, would
// therefore open a visibly wrong address.
content::SocialConfig socialConfig() {
    content::SocialConfig c;
    c.storeSite = "https://store.example";
    c.facebookShareSite = "https://fb.example";
    c.vkShareSite = "https://vk.example";
    c.accounts = {{"com.other.first", "https://first.example/privacy/"},
                  {"com.example.gam", "https://example.example/privacy/"},
                  {"com.example.gam", "https://second-match.example/privacy/"}};
    return c;
}

class SocialLinks : public ::testing::Test {
  protected:
    // The package identifier and the opener hook are static state, so both are set before any
    // buttons exist. The hook captures this fixture and returns true, so every address a test
    // opens lands in opened, in call order.
    void SetUp() override {
        platform::DataFolder::setPackageIdentifier("com.example.game");
        platform::UrlOpener::setHook([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        platform::EngineServices::install(engine);
        root = &engine.scene().create("Menu");
        root->addComponent<platform::Canvas>();
    }
    // Clears the hook while opened still exists, since the lambda points into this fixture, and
    // puts the default identifier back so that later tests don't inherit the one used here.
    void TearDown() override {
        platform::UrlOpener::setHook({});
        platform::DataFolder::setPackageIdentifier(platform::DataFolder::kDefaultPackageIdentifier);
    }
    // Runs two frames after building because the addresses are made on the first frame, not during
    // construction. A test must set the package identifier and the config before calling this.
    QVSocialButtons& build(const content::SocialConfig& c) {
        QVSocialButtons& s = content::buildSocialButtons(engine.scene(), *root, c);
        engine.runFrames(2, kStep);
        return s;
    }
    // A fatal assertion needs a function returning void, and a failure leaves only this helper.
    // The name is streamed so the message tells which button was not found.
    void press(const std::string& name) { ASSERT_TRUE(engine.get<platform::UiSystem>().press(name)) << name; }

    platform::Engine engine;
    platform::GameObject* root = nullptr;
    std::vector<std::string> opened;
};

// The store page for the identifier set in SetUp. Both share addresses below carry it as it
// stands, without percent-encoding.
const std::string kStore = "https://store.example/store/apps/details?id=com.example.game";

TEST_F(SocialLinks, EachButtonOpensItsAddress) {
    build(socialConfig());
    press("PrivacyPolicy");
    press("FacebookShare");
    press("VkShare");
    // Compares the whole list, so order and count matter too: three presses give exactly three
    // addresses. The privacy page is the second account's, as the first does not match and the
    // third is never reached.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.example/privacy/",
                                                "https://fb.example/sharer.php?u=" + kStore,
                                                "https://vk.example/share.php?url=" + kStore}));
}

TEST_F(SocialLinks, VkAddressCarriesOnlyTheTextsThatAreSet) {
    // The tail is what must follow the store address. An unset text adds no parameter at all, and
    // the title comes before the description when both are set.
    struct Case {
        const char* title;
        const char* description;
        std::string tail;
    };
    const std::vector<Case> cases = {
        {"", "", ""},
        {"", "Haul logs", "&description=Haul%20logs"},
        {"Loghaul", "", "&title=Loghaul"},
        {"Loghaul", "Drive", "&title=Loghaul&description=Drive"},
        // One query value each, whatever they hold, and an address the opener accepts.
        {"Logs & Trucks", "100% #1?", "&title=Logs%20%26%20Trucks&description=100%25%20%231%3F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + std::string(" / ") + c.description);
        auto config = socialConfig();
        config.title = c.title;
        config.description = c.description;
        // Each round builds another set under the same root, so the address is read from the
        // returned object rather than by pressing a button by name.
        QVSocialButtons& s = build(config);
        EXPECT_EQ(s.GetVkURL(), "https://vk.example/share.php?url=" + kStore + c.tail);
        // An empty result would mean that the opener refuses the address, so this ties the
        // encoding of the texts to what can really be opened.
        EXPECT_FALSE(platform::UrlOpener::systemAddressFor(s.GetVkURL()).empty());
    }
}

TEST_F(SocialLinks, PrivacyPageIsThatOfTheFirstMatchingAccount) {
    // An empty page marks a bundle that matches no account, and the log expectations below are
    // derived from it.
    struct Case {
        const char* bundle;
        std::string page;
    };
    // The identifier is cut to 15 characters before comparing: com.example.gamma.two becomes
    // com.example.gam and matches, while com.example.ga has only 14 and cannot.
    const std::vector<Case> cases = {
        {"com.example.game", "https://example.example/privacy/"},
        {"com.example.gamma.two", "https://example.example/privacy/"},  // only 15 characters count
        {"com.other.first.one", "https://first.example/privacy/"},
        {"com.example.ga", ""},  // too short to name an account
        {"org.example.game", ""},
        {"COM.EXAMPLE.GAME", ""},  // exact comparison
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundle);
        // Has to come before build, which fixes the bundle and the address. The log and the list
        // are cleared so the counts belong to this case alone.
        platform::DataFolder::setPackageIdentifier(c.bundle);
        platform::Log::clear();
        opened.clear();
        QVSocialButtons& s = build(socialConfig());
        EXPECT_EQ(s.bundle, c.bundle);
        EXPECT_EQ(platform::Log::count("Quorvant.Utilites.QVSocialButtons: Unknown account"),
                  c.page.empty() ? 1 : 0)
            << "logged once, on the first frame";
        EXPECT_EQ(platform::Log::contains("Unknown account", platform::LogLevel::Error), c.page.empty());
        // The address was built once, on the first frame: pressing does not look it up again.
        press("PrivacyPolicy");
        EXPECT_EQ(platform::Log::count("Unknown account"), c.page.empty() ? 1 : 0);
        // One entry is expected even for an unknown account: the press still reaches the opener,
        // with the empty page as its address.
        EXPECT_EQ(opened, std::vector<std::string>{c.page});
        // Removes this case's object at once, before the next round builds buttons with the same
        // names for press to find.
        engine.scene().destroyNow(s.gameObject());
    }
}

// Checks the shipped settings rather than the fixture's config, so an edit to that file can fail
// here without any code change.
TEST_F(SocialLinks, TheGameFileConfiguresFiveAccountsAndOurOwnFirst) {
    const auto file = content::LevelCatalogueFile::defaultDirectory() / content::OutreachConfig::kFileName;
    const content::OutreachConfig c = content::OutreachConfig::load(file);
    ASSERT_EQ(c.social.accounts.size(), 5u);
    const std::string own = std::string(platform::DataFolder::kDefaultPackageIdentifier).substr(0, 15);
    EXPECT_EQ(c.social.accounts[0].prefix, own);
    for (const auto& a : c.social.accounts) {
        // The lookup compares 15 characters, so a prefix of another length could never match a
        // bundle.
        EXPECT_EQ(a.prefix.size(), 15u) << a.prefix;
        // Guards the subtraction in the next check: size is unsigned, and a page shorter than the
        // 9 characters of /privacy/ would wrap around.
        ASSERT_GE(a.page.size(), 9u);
        EXPECT_EQ(a.page.substr(a.page.size() - 9), "/privacy/") << a.page;
    }
    EXPECT_TRUE(c.crossPromo.bannerServerURL.empty()) << "no promotion traffic unless a server is set";
    EXPECT_TRUE(c.ads.sdkKey.empty()) << "the SDK key belongs in the stored settings of a build";
}

TEST_F(SocialLinks, OpenUrlOpensItsLink) {
    auto& o = root->addComponent<OpenUrl>();
    o.link = "https://example.example/page";
    // No frame has run, so the link is read when the call is made and needs no start hook.
    o.OpenLink();
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.example/page"});
}

}  // namespace
}  // namespace loghaul
