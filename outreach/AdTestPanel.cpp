/*
 * Connects a panel of test buttons to the ad manager and refreshes a label with the rewarded ad's
 * state. Buttons are bound once at start, with this panel as the owner of the listeners, and
 * released by that owner when the panel is destroyed.
 */
#include "outreach/AdTestPanel.h"

#include <functional>

#include "outreach/QVAdsManager.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace loghaul {

void AdTestPanel::onStart() {
    // Without a manager at start nothing is bound, and a manager created later does not change
    // that.
    if (!QVAdsManager::Instance) {
        platform::Log::error("AdTestPanel: there is no QVAdsManager to bind the buttons to");
        return;
    }
    // Through Instance at click time: the manager that answers is the one alive then.
    auto bind = [this](platform::Ref<platform::Button>& button, void (QVAdsManager::*op)()) {
        if (!button) return;
        // The listener captures just the method pointer; passing this as owner is what lets
        // onDestroy find and remove it.
        button->onClick.add(
            [op] {
                if (QVAdsManager::Instance) (QVAdsManager::Instance->*op)();
            },
            this);
    };
    bind(loadInterButton, &QVAdsManager::LoadInterstitialAdsTest);
    bind(showInterButton, &QVAdsManager::ShowInterstitial);
    bind(loadRewardButton, &QVAdsManager::LoadRewardAdsTest);
    bind(showRewardButton, &QVAdsManager::ShowRewarded);
    bind(loadBannerButton, &QVAdsManager::LoadBannerAdsTest);
    bind(showBanner, &QVAdsManager::ShowBanner);
}

void AdTestPanel::onFrame() {
    if (isAvailableRewardedText)
        isAvailableRewardedText->text =
            std::string("IsAvailableRew = ") + (QVAdsManager::IsAvailableRewarded() ? "True" : "False");
}

void AdTestPanel::onDestroy() {
    for (auto* b : {&loadInterButton, &showInterButton, &loadRewardButton, &showRewardButton,
                    &loadBannerButton, &showBanner})
        if (*b) (*b)->onClick.removeOwner(this);
}

}  // namespace loghaul
