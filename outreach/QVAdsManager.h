#pragma once

// Still to be filled by the ad manager's owner: the AdSdk wiring (initialisation, loads and their
// retries, the SDK's ad events), ShowInterstitial, the banner, the fake-ad overlay and the test
// panel. What is here is the instance, the three outcome events and the rewarded-ad calls the game
// controller makes; with no SDK wired no rewarded ad is ever ready.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace loghaul {

class QVAdsManager : public platform::Component {
  public:
    static QVAdsManager* Instance;

    // A rewarded ad granted its reward; a rewarded ad was closed; an interstitial was closed.
    static platform::Event<> IncentivizedComplited;
    static platform::Event<> IncentivizedIncomplited;
    static platform::Event<> InterstitialCompleted;

    bool isDebugAds = false;
    bool isNeedBanner = false;
    bool useAdSdk = false;
    std::string interstitialId;
    std::string rewardedId;
    std::string bannerId;

    static bool IsAvailableRewarded();
    static bool IsAvailableInterstitial();
    bool IsAvailableRewardedAds() const;
    bool IsAvailableInterstitialAds() const;

    void ShowInterstitial();
    void ShowRewarded();

    void onAwake() override;
    void onDestroy() override;
};

}  // namespace loghaul
