/*
 * Turns the outreach settings into live scene objects. The settings are read from the designer's
 * file and overlaid with the stored ones, and each section then goes to its own build function. A
 * build function creates its objects, copies its section into a component's fields and returns
 * that component, leaving the objects in the scene. The builders share no state, and only the ads
 * builder also reaches into the engine, to give it an ad SDK.
 */
#include "content/outreach/OutreachBuilder.h"

#include "content/data/LevelCatalogueFile.h"
#include "outreach/CrossPromoBanner.h"
#include "outreach/QVAdsManager.h"
#include "outreach/QVSocialButtons.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace loghaul::content {

using platform::GameObject;
using platform::Scene;

namespace {

// The two canvases are sorted far apart, 1100 for the fake ad against 40 for the cross-promotion
// banner, so their relative order does not depend on which is built first.
constexpr int kFakeAdSortOrder = 1100;
constexpr int kCrossPromoSortOrder = 40;

// Creates the label as a child of `parent` but leaves its rectangle alone: callers place or
// stretch it through the returned reference.
platform::Text& addLabel(Scene& scene, GameObject& parent, const std::string& name, const std::string& text,
                         float size) {
    GameObject& o = scene.create(name, &parent.transform());
    auto& t = o.addComponent<platform::Text>();
    t.text = text;
    t.fontSize = size;
    t.colour = {0.97f, 0.96f, 0.93f, 1};
    t.horizontal = platform::TextHAlign::Centre;
    t.vertical = platform::TextVAlign::Middle;
    t.shrinkToFit = true;
    // A label takes no pointer hits itself, leaving them to the graphic it is drawn over.
    t.raycastTarget = false;
    return t;
}

// `corner` is the anchor in the parent's 0 to 1 space and `position` the offset from it, so a
// button on the right edge needs a negative x.
platform::Button& addButton(Scene& scene, GameObject& parent, const std::string& name,
                            const std::string& text, glm::vec2 corner, glm::vec2 position, glm::vec2 size) {
    GameObject& o = scene.create(name, &parent.transform());
    auto& image = o.addComponent<platform::Image>();
    image.colour = {0.24f, 0.27f, 0.30f, 0.96f};
    image.cornerRadius = 12;
    image.rectTransform().place(corner, position, size);
    addLabel(scene, o, "Label", text, 22).rectTransform().stretch(6, 4, 6, 4);
    auto& b = o.addComponent<platform::Button>();
    // The background image doubles as the button's target graphic, so both components have to live
    // on the same object or at least as long as each other.
    b.targetGraphic = &image;
    return b;
}

// An unset key leaves the value as it was. A key that is stored with an empty string still counts
// as set and replaces it.
void replaceIfStored(const platform::Settings& s, const char* key, std::string& value) {
    if (s.has(key)) value = s.getString(key);
}

}  // namespace

// Only these four ad values and the promotion server can be overridden; the rest of the config
// keeps what the file or the defaults gave.
void applyStoredSettings(OutreachConfig& c, const platform::Settings& s) {
    replaceIfStored(s, outreach_keys::SdkKey, c.ads.sdkKey);
    replaceIfStored(s, outreach_keys::InterstitialId, c.ads.interstitialId);
    replaceIfStored(s, outreach_keys::RewardedId, c.ads.rewardedId);
    replaceIfStored(s, outreach_keys::BannerId, c.ads.bannerId);
    replaceIfStored(s, outreach_keys::PromoServer, c.crossPromo.bannerServerURL);
}

OutreachConfig loadOutreachConfig(platform::Settings& settings) {
    OutreachConfig c;
    const auto file = LevelCatalogueFile::defaultDirectory() / OutreachConfig::kFileName;
    try {
        c = OutreachConfig::load(file);
    } catch (const OutreachConfigError& e) {
        platform::Log::error(std::string("Outreach settings not used: ") + e.what());
        // Ads are switched off explicitly, whatever the default of `useAdSdk` is, so a broken file
        // cannot start the SDK with default ids.
        c = OutreachConfig{};
        c.ads.useAdSdk = false;
    }
    // Applied after a failed load as well. None of the stored keys touches `useAdSdk`, so ads stay
    // off in that case even when an SDK key is stored.
    applyStoredSettings(c, settings);
    return c;
}

QVAdsManager& buildAdsManager(Scene& scene, const AdsConfig& c) {
    platform::Engine& engine = scene.engine();
    // An SDK already on the engine is kept. The delays and failure switches of the config then
    // have no effect, because they are handed over only while installing the local network.
    if (!engine.find<platform::AdSdk>()) {
        platform::LocalAdNetworkOptions o;
        o.initDelaySeconds = c.initDelaySeconds;
        o.loadDelaySeconds = c.loadDelaySeconds;
        o.rewardedWatchSeconds = c.rewardedWatchSeconds;
        o.failLoads = c.failLoads;
        o.failDisplays = c.failDisplays;
        platform::LocalAdNetwork::install(engine, o);
    }

    GameObject& root = scene.create("QVAdsManager");
    GameObject& fake = scene.create("AdCanvas", &root.transform());
    fake.addComponent<platform::Canvas>().sortOrder = kFakeAdSortOrder;
    GameObject& backdrop = scene.create("FakeAdBackdrop", &fake.transform());
    auto& shade = backdrop.addComponent<platform::Image>();
    shade.colour = {0.35f, 0.05f, 0.35f, 0.92f};
    shade.rectTransform().stretch();
    addLabel(scene, fake, "FakeAdTitle", "Test ad", 56)
        .rectTransform()
        .place({0.5f, 0.5f}, {0, 160}, {900, 90});
    addLabel(scene, fake, "FakeMessageText", "", 40).rectTransform().place({0.5f, 0.5f}, {0, 30}, {900, 120});
    GameObject& close = scene.create("CloseButton", &fake.transform());
    auto& closeImage = close.addComponent<platform::Image>();
    closeImage.colour = {0.95f, 0.56f, 0.12f, 1};
    closeImage.cornerRadius = 12;
    closeImage.rectTransform().place({0.5f, 0.5f}, {0, -140}, {260, 70});
    addLabel(scene, close, "Label", "Close", 30).rectTransform().stretch();
    close.addComponent<platform::Button>().targetGraphic = &closeImage;

    // The manager is added after the SDK is in place and the fake ad's objects exist below its
    // root.
    QVAdsManager& m = root.addComponent<QVAdsManager>();
    m.useAdSdk = c.useAdSdk;
    m.isDebugAds = c.isDebugAds;
    m.isNeedBanner = c.isNeedBanner;
    m.sdkKey = c.sdkKey;
    m.interstitialId = c.interstitialId;
    m.rewardedId = c.rewardedId;
    m.bannerId = c.bannerId;
    // An unknown name is not fatal: the warning reports the position the manager holds after the
    // failed parse, which is the one it will use.
    if (!platform::parseAdBannerPosition(c.bannerPosition, m.bannerPosition))
        platform::Log::warning("Ads: unknown banner position \"" + c.bannerPosition +
                               "\"; the banner goes to " + platform::toString(m.bannerPosition));
    return m;
}

CrossPromoBanner& buildCrossPromoBanner(Scene& scene, GameObject* parent, const CrossPromoConfig& c) {
    // With no parent the canvas becomes a root object of the scene.
    GameObject& holder = scene.create("CrossPromoCanvas", parent ? &parent->transform() : nullptr);
    auto& canvas = holder.addComponent<platform::Canvas>();
    canvas.sortOrder = kCrossPromoSortOrder;
    GameObject& banner = scene.create("CrossPromoBanner", &holder.transform());
    auto& image = banner.addComponent<platform::Image>();
    image.preserveAspect = true;
    image.rectTransform().place({0, 0}, {20, 20}, {400, 120});
    auto& promo = banner.addComponent<CrossPromoBanner>();
    promo.showOnStart = c.showOnStart;
    promo.delay = c.delay;
    promo.removeThisApp = c.removeThisApp;
    promo.bannerServerURL = c.bannerServerURL;
    promo.uiBannerImg = &image;
    // The click handler holds a Ref and tests it on each tap, so a tap does nothing once the
    // component can no longer be reached through it.
    platform::Ref<CrossPromoBanner> ref = promo;
    banner.addComponent<platform::Button>().onClick.add([ref] {
        if (ref) ref->BtnBanner();
    });
    // Only the canvas component is disabled, not its object, so the promotion component on the
    // child is not deactivated along with it.
    canvas.setEnabled(false);
    return promo;
}

QVSocialButtons& buildSocialButtons(Scene& scene, GameObject& parent, const SocialConfig& c) {
    GameObject& group = scene.create("SocialButtons", &parent.transform());
    group.addComponent<platform::RectTransform>().stretch();
    auto& social = group.addComponent<QVSocialButtons>();
    social.title = c.title;
    social.description = c.description;
    social.storeSite = c.storeSite;
    social.facebookShareSite = c.facebookShareSite;
    social.vkShareSite = c.vkShareSite;
    // Accounts are appended in the order of the config, each as its prefix and page.
    for (const PrivacyAccount& a : c.accounts) social.accounts.push_back({a.prefix, a.page});
    // The three buttons share the anchor {1, 0} and step leftwards from it at x = -20, -200 and
    // -380. Changing a width means checking the offsets of its neighbours.
    social.facebookButton =
        &addButton(scene, group, "FacebookShare", "Facebook", {1, 0}, {-380, 20}, {170, 56});
    social.vkButton = &addButton(scene, group, "VkShare", "VK", {1, 0}, {-200, 20}, {90, 56});
    social.privacyButton = &addButton(scene, group, "PrivacyPolicy", "Privacy", {1, 0}, {-20, 20}, {170, 56});
    return social;
}

}  // namespace loghaul::content
