#pragma once

// A developer panel for the ads: load and show buttons bound to the ad manager, and a label that
// says each frame whether a rewarded ad is ready. Buttons left unset are skipped.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Button;
class Text;
}  // namespace platform

namespace loghaul {

class AdTestPanel : public platform::Component {
  public:
    platform::Ref<platform::Button> loadInterButton;
    platform::Ref<platform::Button> showInterButton;
    platform::Ref<platform::Button> loadRewardButton;
    platform::Ref<platform::Button> showRewardButton;
    platform::Ref<platform::Button> loadBannerButton;
    platform::Ref<platform::Button> showBanner;
    platform::Ref<platform::Text> isAvailableInterstitialText;
    platform::Ref<platform::Text> isAvailableRewardedText;

    void onStart() override;
    void onFrame() override;
    void onDestroy() override;
};

}  // namespace loghaul
