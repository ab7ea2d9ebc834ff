#pragma once

// The outreach parts of the game, wired as a designer would: the ad manager with its fake ad and
// the ad network, the cross-promotion banner, the share and privacy buttons. Their settings come
// from content/data/outreach.json, and a few from the stored settings, which win (so a build's
// SDK key or a promotion server need no change to the repository).

#include "content/data/OutreachConfig.h"

namespace platform {
class GameObject;
class Scene;
class Settings;
}  // namespace platform

namespace loghaul {
class CrossPromoBanner;
class QVAdsManager;
class QVSocialButtons;
}  // namespace loghaul

namespace loghaul::content {

// Stored-setting keys that replace the designer file's values when they are set.
namespace outreach_keys {
inline constexpr const char* SdkKey = "ads.sdkKey";
inline constexpr const char* InterstitialId = "ads.interstitialId";
inline constexpr const char* RewardedId = "ads.rewardedId";
inline constexpr const char* BannerId = "ads.bannerId";
inline constexpr const char* PromoServer = "crossPromo.bannerServerURL";
}  // namespace outreach_keys

// outreach.json from the content data folder, with the stored settings' replacements. A missing or
// broken file is logged as an error and gives the defaults (no ads are configured then).
OutreachConfig loadOutreachConfig(platform::Settings& settings);
void applyStoredSettings(OutreachConfig& config, const platform::Settings& settings);

// The ad manager on its own object "QVAdsManager" (kept across scene loads) with its fake ad
// "AdCanvas". Installs the local ad network as the engine's ad SDK when it has none.
QVAdsManager& buildAdsManager(platform::Scene& scene, const AdsConfig& config);

// The cross-promotion banner: a canvas "CrossPromoCanvas" under `parent` (a root canvas when
// null), disabled until a banner arrives, with the banner image "CrossPromoBanner" that opens the
// advertised game when tapped.
CrossPromoBanner& buildCrossPromoBanner(platform::Scene& scene, platform::GameObject* parent,
                                        const CrossPromoConfig& config);

// Three buttons under `parent`: "FacebookShare", "VkShare" and "PrivacyPolicy".
QVSocialButtons& buildSocialButtons(platform::Scene& scene, platform::GameObject& parent,
                                    const SocialConfig& config);

}  // namespace loghaul::content
