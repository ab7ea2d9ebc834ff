#pragma once

// The local ad network's full-window ad: a backdrop that catches every pointer (nothing under the
// ad can be pressed), a panel with the ad's text and a close button. A rewarded ad counts down its
// watch time on the panel. Also the banner strip. Widgets on canvases drawn above every screen.

#include "platform/ads/AdSdk.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {

class Button;
class GameObject;
class LocalAdNetwork;
class Scene;
class Text;

class AdOverlay : public Component {
  public:
    static constexpr int kSortOrder = 1000;
    static constexpr int kBannerSortOrder = 900;

    // Builds the overlay, shown, kept across scene loads.
    static AdOverlay& build(Scene& scene, LocalAdNetwork& network, bool rewarded, const std::string& unit);
    // Builds a banner strip at `position`, hidden, kept across scene loads.
    static GameObject& buildBanner(Scene& scene, AdBannerPosition position, const std::string& unit);

    Ref<Text> message;
    Ref<Button> closeButton;
    bool rewarded = false;

    void onFrame() override;
    void onDestroy() override;

  private:
    friend class LocalAdNetwork;
    void refreshMessage();
    LocalAdNetwork* network_ = nullptr;
    bool closed_ = false;  // the network finished the show itself
};

}  // namespace platform
