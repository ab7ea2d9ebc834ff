#include "outreach/QVAdsManager.h"

#include "platform/core/Log.h"

namespace loghaul {

QVAdsManager* QVAdsManager::Instance = nullptr;
platform::Event<> QVAdsManager::IncentivizedComplited;
platform::Event<> QVAdsManager::IncentivizedIncomplited;
platform::Event<> QVAdsManager::InterstitialCompleted;

void QVAdsManager::onAwake() {
    if (!Instance) Instance = this;
}

void QVAdsManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

bool QVAdsManager::IsAvailableRewarded() {
    return Instance && Instance->IsAvailableRewardedAds();
}

bool QVAdsManager::IsAvailableInterstitial() {
    return Instance && Instance->IsAvailableInterstitialAds();
}

bool QVAdsManager::IsAvailableRewardedAds() const {
    return false;  // no ad SDK is wired yet
}

bool QVAdsManager::IsAvailableInterstitialAds() const {
    return false;  // no ad SDK is wired yet
}

void QVAdsManager::ShowInterstitial() {
    platform::Log::warning("QVAdsManager: no ad SDK is wired; the interstitial is not shown");
}

void QVAdsManager::ShowRewarded() {
    platform::Log::warning("QVAdsManager: no ad SDK is wired; the rewarded ad is not shown");
}

}  // namespace loghaul
