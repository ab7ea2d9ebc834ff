#pragma once

// The one way the game shows ads: interstitials, rewarded ads and a banner through the engine's
// AdSdk, or, for testing, a fake ad of its own (the "AdCanvas" child with its "FakeMessageText"
// and "CloseButton"). Keeps one interstitial and one rewarded ad loading at all times and reports
// outcomes through the three static events. Survives scene loads; a second manager removes itself.

#include <string>

#include "platform/ads/AdSdk.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace platform {
class Button;
class GameObject;
class Text;
}  // namespace platform

namespace loghaul {

class QVAdsManager : public platform::Component {
  public:
    static QVAdsManager* Instance;

    // A rewarded ad granted its reward; a rewarded ad was closed (rewarded or not); an interstitial
    // or the fake ad was closed.
    static platform::Event<> IncentivizedComplited;
    static platform::Event<> IncentivizedIncomplited;
    static platform::Event<> InterstitialCompleted;
    // An interstitial (or the fake one) went on screen; InterstitialCompleted follows when it closes.
    static platform::Event<> InterstitialShown;

    static constexpr double kRetrySeconds = 3;
    static constexpr double kBannerDelaySeconds = 2;

    bool isDebugAds = false;
    bool isNeedBanner = false;
    bool useAdSdk = false;
    // Configuration, never written in code: the build's SDK key and ad-unit identifiers.
    std::string sdkKey;
    std::string interstitialId;
    std::string rewardedId;
    std::string bannerId;
    platform::AdBannerPosition bannerPosition = platform::AdBannerPosition::BottomCenter;

    platform::Ref<platform::GameObject> adCanvasGO;
    platform::Ref<platform::Text> fakeAdevertText;
    platform::Ref<platform::Button> fakeAdevertButton;

    static bool IsAvailableRewarded();
    static bool IsAvailableInterstitial();
    bool IsAvailableRewardedAds() const;
    bool IsAvailableInterstitialAds() const;

    void ShowInterstitial();
    void ShowRewarded();
    void ShowBanner();
    void CreateBanner();
    void HideBanner();
    void ShowFakeAd(const std::string& message);
    void CloseFakeAd();

    void InitAdSdk();
    void InitializeInterstitial();
    void InitializeRewarded();
    void LoadInterstitial();
    void LoadRewardedAd();

    void LoadInterstitialAdsTest();
    void LoadRewardAdsTest();
    void LoadBannerAdsTest();

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;

  private:
    platform::AdSdk* sdk() const;
    void OnAdSdkInitialized();

    void OnRewardedAdLoadedEvent(const std::string& unit);
    void OnRewardedAdFailedEvent(const std::string& unit, int error);
    void OnRewardedAdFailedToDisplayEvent(const std::string& unit, int error);
    void OnRewardedAdDisplayedEvent(const std::string& unit);
    void OnRewardedAdDismissedEvent(const std::string& unit);
    void OnRewardedAdReceivedRewardEvent(const std::string& unit, const platform::AdReward& reward);

    void OnInterstitialLoadedEvent(const std::string& unit);
    void OnInterstitialFailedEvent(const std::string& unit, int error);
    void OnInterstitialDisplayedEvent(const std::string& unit);
    void InterstitialFailedToDisplayEvent(const std::string& unit, int error);
    void OnInterstitialDismissedEvent(const std::string& unit);

    bool duplicate_ = false;
    platform::AdSdk* subscribed_ = nullptr;  // the SDK whose events this manager listens to
};

}  // namespace loghaul
