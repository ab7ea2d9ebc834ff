#pragma once

// An advertising SDK as the game sees one: start-up with a key, then rewarded ads, interstitials
// and banners, each kept by an ad-unit identifier. Loads and shows are requests; their outcomes
// come back as events, always on the main thread. Showing a unit with no ad ready shows nothing
// and raises nothing.

#include <string>

#include "platform/core/Event.h"

namespace platform {

enum class AdBannerPosition {
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

// "BottomCenter" and the other enumerator names; false for anything else.
bool parseAdBannerPosition(const std::string& text, AdBannerPosition& out);
const char* toString(AdBannerPosition position);

struct AdReward {
    std::string label;
    int amount = 0;
};

class AdSdk {
  public:
    virtual ~AdSdk() = default;

    virtual void setSdkKey(const std::string& key) = 0;
    // Starts initialisation; onInitialized follows once it is done.
    virtual void initialize() = 0;
    virtual bool isInitialized() const = 0;

    virtual void loadRewardedAd(const std::string& unit) = 0;
    virtual bool isRewardedAdReady(const std::string& unit) const = 0;
    virtual void showRewardedAd(const std::string& unit) = 0;

    virtual void loadInterstitial(const std::string& unit) = 0;
    virtual bool isInterstitialReady(const std::string& unit) const = 0;
    virtual void showInterstitial(const std::string& unit) = 0;

    virtual void createBanner(const std::string& unit, AdBannerPosition position) = 0;
    virtual void showBanner(const std::string& unit) = 0;
    virtual void destroyBanner(const std::string& unit) = 0;

    Event<> onInitialized;

    Event<const std::string&> onRewardedAdLoaded;
    Event<const std::string&, int> onRewardedAdLoadFailed;
    Event<const std::string&, int> onRewardedAdFailedToDisplay;
    Event<const std::string&> onRewardedAdDisplayed;
    Event<const std::string&> onRewardedAdHidden;
    Event<const std::string&, const AdReward&> onRewardedAdReceivedReward;

    Event<const std::string&> onInterstitialLoaded;
    Event<const std::string&, int> onInterstitialLoadFailed;
    Event<const std::string&, int> onInterstitialFailedToDisplay;
    Event<const std::string&> onInterstitialDisplayed;
    Event<const std::string&> onInterstitialHidden;
};

}  // namespace platform
