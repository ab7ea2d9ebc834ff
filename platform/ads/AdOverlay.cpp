/*
 * Builds the local network's ads out of ordinary scene objects and keeps the text of a full-window
 * ad current. The network is the authority: the overlay asks it each frame for the time shown and
 * the reward state, and the close button calls back into it. If the overlay is destroyed in some
 * other way, it reports that to the network. The banner is only a strip with no component of this
 * class.
 */
#include "platform/ads/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ads/LocalAdNetwork.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform {

namespace {

Text& label(Scene& scene, GameObject& parent, const std::string& name, const std::string& text, float size) {
    GameObject& o = scene.create(name, &parent.transform());
    auto& t = o.addComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.colour = {0.97f, 0.96f, 0.93f, 1};
    t.horizontal = TextHAlign::Centre;
    t.vertical = TextVAlign::Middle;
    t.shrinkToFit = true;
    // Labels let pointers through, so a press on the word "Close" reaches the button beneath it.
    t.raycastTarget = false;
    return t;
}

// Anchors run from 0 to 1, left to right and bottom to top, so TopRight is {1, 1}. A value outside
// the enumerators falls back to bottom centre.
glm::vec2 bannerAnchor(AdBannerPosition p) {
    switch (p) {
        case AdBannerPosition::TopLeft:
            return {0, 1};
        case AdBannerPosition::TopCenter:
            return {0.5f, 1};
        case AdBannerPosition::TopRight:
            return {1, 1};
        case AdBannerPosition::Centered:
            return {0.5f, 0.5f};
        case AdBannerPosition::CenterLeft:
            return {0, 0.5f};
        case AdBannerPosition::CenterRight:
            return {1, 0.5f};
        case AdBannerPosition::BottomLeft:
            return {0, 0};
        case AdBannerPosition::BottomCenter:
            return {0.5f, 0};
        case AdBannerPosition::BottomRight:
            return {1, 0};
    }
    return {0.5f, 0};
}

}  // namespace

AdOverlay& AdOverlay::build(Scene& scene, LocalAdNetwork& network, bool rewarded, const std::string& unit) {
    GameObject& root = scene.create(LocalAdNetwork::kOverlayName);
    auto& canvas = root.addComponent<Canvas>();
    // Higher than the banner's order, so a full-window ad covers a banner that is showing.
    canvas.sortOrder = kSortOrder;

    GameObject& backdrop = scene.create("AdBackdrop", &root.transform());
    auto& shade = backdrop.addComponent<Image>();
    shade.colour = {0.02f, 0.02f, 0.03f, 0.94f};
    // Stretched over the whole canvas so that presses beside the panel land here and not on the
    // game's own screen.
    shade.rectTransform().stretch();

    GameObject& panel = scene.create("AdPanel", &root.transform());
    auto& box = panel.addComponent<Image>();
    box.colour = {0.16f, 0.30f, 0.45f, 1};
    box.cornerRadius = 16;
    box.rectTransform().place({0.5f, 0.5f}, {0, 20}, {820, 460});

    label(scene, panel, "AdTitle", rewarded ? "Rewarded advertisement" : "Advertisement", 44)
        .rectTransform()
        .place({0.5f, 1}, {0, -30}, {760, 80});
    label(scene, panel, "AdUnit", unit, 22).rectTransform().place({0.5f, 1}, {0, -110}, {760, 40});
    // Left empty here; refreshMessage fills it once the overlay is wired up.
    Text& message = label(scene, panel, "AdMessage", "", 30);
    message.rectTransform().place({0.5f, 0.5f}, {0, -10}, {760, 120});

    GameObject& close = scene.create(LocalAdNetwork::kCloseButtonName, &root.transform());
    auto& closeImage = close.addComponent<Image>();
    closeImage.colour = {0.95f, 0.56f, 0.12f, 1};
    closeImage.cornerRadius = 12;
    closeImage.rectTransform().place({0.5f, 0.5f}, {0, -250}, {260, 70});
    label(scene, close, "Label", "Close", 30).rectTransform().stretch();
    auto& button = close.addComponent<Button>();
    button.targetGraphic = &closeImage;
    // Keys and pads close it too: Enter on the focus it takes, or Escape / pad B.
    button.defaultFocus = button.backButton = true;

    // Added after the widgets exist, so its references can be set right away. The network and
    // message must both be set before refreshMessage below, which otherwise returns without
    // writing.
    auto& overlay = root.addComponent<AdOverlay>();
    overlay.network_ = &network;
    overlay.rewarded = rewarded;
    overlay.message = &message;
    overlay.closeButton = &button;
    // Closing goes through the network, not through the overlay, so the button leaves ending the
    // show to it. The overlay is the handler's owner.
    button.onClick.add([n = &network] { n->closeAd(); }, &overlay);
    overlay.refreshMessage();
    scene.keepAcrossLoads(root);
    return overlay;
}

GameObject& AdOverlay::buildBanner(Scene& scene, AdBannerPosition position, const std::string& unit) {
    GameObject& root = scene.create(LocalAdNetwork::kBannerName);
    auto& canvas = root.addComponent<Canvas>();
    canvas.sortOrder = kBannerSortOrder;
    GameObject& strip = scene.create("AdBannerStrip", &root.transform());
    auto& image = strip.addComponent<Image>();
    image.colour = {0.16f, 0.30f, 0.45f, 0.95f};
    image.rectTransform().place(bannerAnchor(position), {0, 0}, {640, 100});
    label(scene, strip, "AdBannerText", "Advertisement  " + unit, 24).rectTransform().stretch(10, 5, 10, 5);
    // Built hidden, because creating and showing a banner are separate requests in the SDK
    // interface.
    root.setActive(false);
    scene.keepAcrossLoads(root);
    return root;
}

void AdOverlay::refreshMessage() {
    // Nothing to write to, or nobody to ask, leaves the text as it is.
    if (!message || !network_) return;
    if (!rewarded) {
        message->text = "An ad from the local ad network.";
        return;
    }
    if (network_->rewardEarned()) {
        message->text = "Reward earned: close the ad to collect it.";
        return;
    }
    const double left = network_->options.rewardedWatchSeconds - network_->secondsShown();
    // Rounding up keeps the count from reading 0 while time remains: 2.1 s left shows "3 s", and
    // 0.2 s shows "1 s". The clamp stops a negative count if the time has run out before the
    // network reports the reward.
    message->text = "Watch to the end for your reward: " +
                    std::to_string(static_cast<int>(std::ceil(std::max(left, 0.0)))) + " s";
}

void AdOverlay::onFrame() {
    refreshMessage();
}

void AdOverlay::onDestroy() {
    // Reports only an end the network did not bring about, such as the object being destroyed from
    // outside. With closed_ set, the network already knows.
    if (!closed_ && network_) network_->overlayGone(*this);
}

}  // namespace platform
