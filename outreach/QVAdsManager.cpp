/*
 * Stands between the game and the ad SDK as a single surviving instance. Start-up runs in a chain:
 * onAwake claims the instance and finds the fake ad, onStart starts the SDK if enabled, and the
 * SDK's initialised event then subscribes the handlers and requests the first ads. From there the
 * handlers keep the cycle going, since a failed load, a failed display, a reward or a close each
 * lead to another load. Show requests go to the SDK, or to the fake ad when isDebugAds is set, and
 * the static events tell the game what happened.
 */
#include "outreach/QVAdsManager.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace loghaul {

using platform::Log;

QVAdsManager* QVAdsManager::Instance = nullptr;
platform::Event<> QVAdsManager::IncentivizedComplited;
platform::Event<> QVAdsManager::IncentivizedIncomplited;
platform::Event<> QVAdsManager::InterstitialCompleted;
platform::Event<> QVAdsManager::InterstitialShown;

void QVAdsManager::onAwake() {
    // A second manager marks itself before asking to be destroyed, because its onStart and
    // onDestroy test the flag. It leaves before binding or subscribing to anything, so it has
    // nothing to undo and cannot disturb the first manager.
    if (Instance && Instance != this) {
        duplicate_ = true;
        scene().destroy(gameObject());
        return;
    }
    Instance = this;
    scene().keepAcrossLoads(gameObject());

    if (!engine().find<platform::UiSystem>()) Log::error("It seems that the scene doesn't have EventSystem.");

    // These names must match the strings given to invoke() in the failure handlers and ShowBanner;
    // a renamed one would break the delayed call without a compile error.
    bindCall("LoadRewardedAd", [this] { LoadRewardedAd(); });
    bindCall("LoadInterstitial", [this] { LoadInterstitial(); });
    bindCall("CreateBanner", [this] { CreateBanner(); });

    adCanvasGO = gameObject().findChild("AdCanvas");
    // Each part of the fake ad may be absent. The lookups are guarded one by one, and an
    // incomplete set only gives a warning, so the real ads work without it.
    if (adCanvasGO) {
        if (platform::GameObject* t = adCanvasGO->findChild("FakeMessageText"))
            fakeAdevertText = t->getComponent<platform::Text>();
        if (platform::GameObject* b = adCanvasGO->findChild("CloseButton"))
            fakeAdevertButton = b->getComponent<platform::Button>();
    }
    if (!adCanvasGO || !fakeAdevertText || !fakeAdevertButton)
        Log::warning("QVAdsManager: '" + gameObject().name +
                     "' has no complete fake ad (AdCanvas with FakeMessageText and CloseButton)");
    // Registered with this as owner so that onDestroy can take the handler off again; the lambda
    // holds a bare this pointer.
    if (fakeAdevertButton) fakeAdevertButton->onClick.add([this] { CloseFakeAd(); }, this);

    // Puts the fake ad out of sight until it is asked for. The same call raises
    // InterstitialCompleted, so a listener added before this point hears it once here.
    CloseFakeAd();
}

void QVAdsManager::onStart() {
    if (duplicate_) return;
    // With useAdSdk off, nothing is subscribed and no first ad is requested from here.
    if (useAdSdk) InitAdSdk();
}

void QVAdsManager::onDestroy() {
    if (duplicate_) return;
    if (fakeAdevertButton) fakeAdevertButton->onClick.removeOwner(this);
    // Uses the remembered SDK and not a new lookup, since this is the object that holds the
    // handlers. It is null if initialisation never found an SDK. Every event subscribed in the
    // Init methods needs its line here, or the SDK would call into a destroyed manager.
    if (platform::AdSdk* s = subscribed_) {
        s->onInitialized.removeOwner(this);
        s->onRewardedAdLoaded.removeOwner(this);
        s->onRewardedAdLoadFailed.removeOwner(this);
        s->onRewardedAdFailedToDisplay.removeOwner(this);
        s->onRewardedAdDisplayed.removeOwner(this);
        s->onRewardedAdHidden.removeOwner(this);
        s->onRewardedAdReceivedReward.removeOwner(this);
        s->onInterstitialLoaded.removeOwner(this);
        s->onInterstitialLoadFailed.removeOwner(this);
        s->onInterstitialFailedToDisplay.removeOwner(this);
        s->onInterstitialDisplayed.removeOwner(this);
        s->onInterstitialHidden.removeOwner(this);
    }
    // The static queries test Instance, so after this they answer false instead of reaching a dead
    // object.
    if (Instance == this) Instance = nullptr;
}

platform::AdSdk* QVAdsManager::sdk() const {
    return engine().find<platform::AdSdk>();
}

bool QVAdsManager::IsAvailableRewarded() {
    // Answers false while no manager exists, so callers need not check Instance first.
    return Instance && Instance->IsAvailableRewardedAds();
}

bool QVAdsManager::IsAvailableInterstitial() {
    return Instance && Instance->IsAvailableInterstitialAds();
}

bool QVAdsManager::IsAvailableRewardedAds() const {
    platform::AdSdk* s = sdk();
    return s && s->isRewardedAdReady(rewardedId);
}

bool QVAdsManager::IsAvailableInterstitialAds() const {
    platform::AdSdk* s = sdk();
    return s && s->isInterstitialReady(interstitialId);
}

void QVAdsManager::InitAdSdk() {
    platform::AdSdk* s = sdk();
    if (!s) {
        Log::error("QVAdsManager: no ad SDK is installed on the engine; ads stay off");
        return;
    }
    subscribed_ = s;
    // Removing first keeps a repeated call from leaving two handlers. The handler goes on before
    // initialize(), so the event is heard even if it is raised during that call.
    s->onInitialized.removeOwner(this);
    s->onInitialized.add([this] { OnAdSdkInitialized(); }, this);
    s->setSdkKey(sdkKey);
    s->initialize();
}

void QVAdsManager::OnAdSdkInitialized() {
    InitializeInterstitial();
    InitializeRewarded();
}

void QVAdsManager::InitializeRewarded() {
    platform::AdSdk* s = sdk();
    if (!s) return;
    subscribed_ = s;
    using U = const std::string&;
    // The SDK's initialised event may lead here more than once. Without these removals a second
    // pass would double every handler, and one reward would raise IncentivizedComplited twice.
    s->onRewardedAdLoaded.removeOwner(this);
    s->onRewardedAdLoadFailed.removeOwner(this);
    s->onRewardedAdFailedToDisplay.removeOwner(this);
    s->onRewardedAdDisplayed.removeOwner(this);
    s->onRewardedAdHidden.removeOwner(this);
    s->onRewardedAdReceivedReward.removeOwner(this);
    s->onRewardedAdLoaded.add([this](U u) { OnRewardedAdLoadedEvent(u); }, this);
    s->onRewardedAdLoadFailed.add([this](U u, int e) { OnRewardedAdFailedEvent(u, e); }, this);
    s->onRewardedAdFailedToDisplay.add([this](U u, int e) { OnRewardedAdFailedToDisplayEvent(u, e); }, this);
    s->onRewardedAdDisplayed.add([this](U u) { OnRewardedAdDisplayedEvent(u); }, this);
    s->onRewardedAdHidden.add([this](U u) { OnRewardedAdDismissedEvent(u); }, this);
    s->onRewardedAdReceivedReward.add(
        [this](U u, const platform::AdReward& r) { OnRewardedAdReceivedRewardEvent(u, r); }, this);
    // The first request comes after the handlers are in place, so that its success or failure is
    // not missed.
    LoadRewardedAd();
}

void QVAdsManager::InitializeInterstitial() {
    platform::AdSdk* s = sdk();
    if (!s) return;
    subscribed_ = s;
    using U = const std::string&;
    // Same rule as for rewarded ads: clear this manager's handlers, add them afresh, and only then
    // load.
    s->onInterstitialLoaded.removeOwner(this);
    s->onInterstitialLoadFailed.removeOwner(this);
    s->onInterstitialFailedToDisplay.removeOwner(this);
    s->onInterstitialDisplayed.removeOwner(this);
    s->onInterstitialHidden.removeOwner(this);
    s->onInterstitialLoaded.add([this](U u) { OnInterstitialLoadedEvent(u); }, this);
    s->onInterstitialLoadFailed.add([this](U u, int e) { OnInterstitialFailedEvent(u, e); }, this);
    s->onInterstitialFailedToDisplay.add([this](U u, int e) { InterstitialFailedToDisplayEvent(u, e); },
                                         this);
    s->onInterstitialDisplayed.add([this](U u) { OnInterstitialDisplayedEvent(u); }, this);
    s->onInterstitialHidden.add([this](U u) { OnInterstitialDismissedEvent(u); }, this);
    LoadInterstitial();
}

void QVAdsManager::LoadRewardedAd() {
    if (platform::AdSdk* s = sdk()) s->loadRewardedAd(rewardedId);
}

void QVAdsManager::LoadInterstitial() {
    if (platform::AdSdk* s = sdk()) s->loadInterstitial(interstitialId);
}

// The SDK's events.

void QVAdsManager::OnRewardedAdLoadedEvent(const std::string&) {}

void QVAdsManager::OnRewardedAdFailedEvent(const std::string&, int) {
    // Waits kRetrySeconds so a lasting failure does not become a tight loop of requests. A load
    // that fails at 0 s is asked for again at 3 s, and if that one fails at once, again at 6 s;
    // there is no limit on attempts.
    invoke("LoadRewardedAd", kRetrySeconds);
}

void QVAdsManager::OnRewardedAdFailedToDisplayEvent(const std::string&, int) {
    // The delay applies to failed loads only; after a failed display the replacement is requested
    // at once.
    LoadRewardedAd();
}

void QVAdsManager::OnRewardedAdDisplayedEvent(const std::string&) {}

void QVAdsManager::OnRewardedAdDismissedEvent(const std::string&) {
    // Raised for every rewarded ad that is hidden, so it does not by itself mean that no reward
    // was given. Listeners must go by IncentivizedComplited for that.
    IncentivizedIncomplited.raise();
    LoadRewardedAd();
}

void QVAdsManager::OnRewardedAdReceivedRewardEvent(const std::string&, const platform::AdReward&) {
    // Listeners run before the next load is requested, and the unit and the SDK's reward details
    // are not passed on to them.
    IncentivizedComplited.raise();
    LoadRewardedAd();
}

void QVAdsManager::OnInterstitialLoadedEvent(const std::string&) {}

void QVAdsManager::OnInterstitialFailedEvent(const std::string&, int) {
    // Follows the same unlimited, delayed retry as rewarded ads.
    invoke("LoadInterstitial", kRetrySeconds);
}

void QVAdsManager::InterstitialFailedToDisplayEvent(const std::string&, int) {
    LoadInterstitial();
}

void QVAdsManager::OnInterstitialDisplayedEvent(const std::string&) {
    InterstitialShown.raise();
}

void QVAdsManager::OnInterstitialDismissedEvent(const std::string&) {
    // The game is told first, then the next interstitial is requested so that one can be ready for
    // the next break.
    InterstitialCompleted.raise();
    LoadInterstitial();
}

void QVAdsManager::ShowInterstitial() {
    if (isDebugAds) {
        ShowFakeAd("Interstitial");
        // Raised only if there is a canvas to show. Otherwise listeners that pause on
        // InterstitialShown would wait for a close button that never appeared.
        if (adCanvasGO) InterstitialShown.raise();
        return;
    }
    if (platform::AdSdk* s = sdk())
        s->showInterstitial(interstitialId);
    else
        Log::warning("QVAdsManager: no ad SDK is installed; the interstitial is not shown");
}

void QVAdsManager::ShowRewarded() {
    // The fake rewarded ad raises neither of the Incentivized events; closing it goes through
    // CloseFakeAd like the fake interstitial.
    if (isDebugAds) {
        ShowFakeAd("Incentivized");
        return;
    }
    if (platform::AdSdk* s = sdk())
        s->showRewardedAd(rewardedId);
    else
        Log::warning("QVAdsManager: no ad SDK is installed; the rewarded ad is not shown");
}

void QVAdsManager::ShowBanner() {
    // The banner is made later through the bound CreateBanner call, and without isNeedBanner the
    // request does nothing.
    if (isNeedBanner) invoke("CreateBanner", kBannerDelaySeconds);
}

void QVAdsManager::CreateBanner() {
    platform::AdSdk* s = sdk();
    if (!s) {
        Log::warning("QVAdsManager: no ad SDK is installed; no banner");
        return;
    }
    // The banner must exist under its identifier before it can be shown. HideBanner destroys it,
    // so showing it again means coming back through here.
    s->createBanner(bannerId, bannerPosition);
    s->showBanner(bannerId);
}

void QVAdsManager::HideBanner() {
    if (platform::AdSdk* s = sdk()) s->destroyBanner(bannerId);
}

void QVAdsManager::ShowFakeAd(const std::string& message) {
    if (!adCanvasGO) {
        Log::warning("QVAdsManager: no fake ad to show \"" + message + "\"");
        return;
    }
    adCanvasGO->setActive(true);
    // The text is optional: a canvas without it still opens, just without the message.
    if (fakeAdevertText) fakeAdevertText->text = message;
}

void QVAdsManager::CloseFakeAd() {
    if (adCanvasGO) adCanvasGO->setActive(false);
    // The event does not depend on the canvas, and it is the same one for both kinds of fake ad.
    InterstitialCompleted.raise();
}

void QVAdsManager::LoadInterstitialAdsTest() {
    // Unlike LoadInterstitial itself, this entry point respects useAdSdk.
    if (useAdSdk) LoadInterstitial();
}

void QVAdsManager::LoadRewardAdsTest() {
    if (useAdSdk) LoadRewardedAd();
}

void QVAdsManager::LoadBannerAdsTest() {}

}  // namespace loghaul
