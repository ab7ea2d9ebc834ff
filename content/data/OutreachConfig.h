#pragma once

// The outreach settings the designer file outreach.json holds: the ad manager and its local ad
// network, the cross-promotion banner, the share and privacy links. Every key is optional (the
// defaults below apply); an unknown key or a wrong type is an error naming the key, so a typo
// cannot silently switch a setting off.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace loghaul::content {

class OutreachConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct AdsConfig {
    bool useAdSdk = true;
    bool isDebugAds = false;
    bool isNeedBanner = false;
    std::string sdkKey;
    std::string interstitialId;
    std::string rewardedId;
    std::string bannerId;
    std::string bannerPosition = "BottomCenter";
    // The local ad network.
    double initDelaySeconds = 0.5;
    double loadDelaySeconds = 2;
    double rewardedWatchSeconds = 5;
    bool failLoads = false;
    bool failDisplays = false;
};

struct CrossPromoConfig {
    // {0}: the company name, {1}: the platform. Empty: no banner and no traffic.
    std::string bannerServerURL;
    bool showOnStart = true;
    float delay = 0;
    bool removeThisApp = true;
};

struct PrivacyAccount {
    std::string prefix;  // 15 characters of a package identifier
    std::string page;    // ends in "/privacy/"
};

struct SocialConfig {
    std::string storeSite;          // the app-details path is added to it
    std::string facebookShareSite;  // the share path is added to it
    std::string vkShareSite;
    std::string title;
    std::string description;
    std::vector<PrivacyAccount> accounts;
};

struct OutreachConfig {
    AdsConfig ads;
    CrossPromoConfig crossPromo;
    SocialConfig social;

    static constexpr const char* kFileName = "outreach.json";

    // `source` names the text in error messages.
    static OutreachConfig parse(std::string_view json, std::string_view source = kFileName);
    static OutreachConfig load(const std::filesystem::path& file);
};

}  // namespace loghaul::content
