#pragma once

// The ad network the game runs on when there is no other: an AdSdk that serves its own ads. A
// load completes after a set delay (or fails, when told to); a shown ad is a full-window overlay of
// widgets (AdOverlay) that the player closes. A rewarded ad grants its reward only when it stayed
// on screen for the whole watch time before it was closed. Delays run in real time, so a paused
// game still gets its ads. Everything happens on the main thread, in the frame loop's first phase
// or in the overlay's close button.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ads/AdSdk.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace platform {

class AdOverlay;
class GameObject;

struct LocalAdNetworkOptions {
    double initDelaySeconds = 0.5;
    double loadDelaySeconds = 2;
    // How long a rewarded ad must stay on screen to earn its reward.
    double rewardedWatchSeconds = 5;
    bool failLoads = false;
    bool failDisplays = false;
    AdReward reward{"reward", 1};
};

class LocalAdNetwork : public AdSdk, public EngineSystem {
  public:
    // Error codes of the failure events.
    static constexpr int kErrorNoFill = 204;
    static constexpr int kErrorNotInitialized = -5001;
    static constexpr int kErrorDisplayFailed = -23;
    static constexpr int kErrorAlreadyShowing = -24;

    enum class Format { None, Rewarded, Interstitial };

    // Provides the network as the engine's AdSdk and joins the frame loop; a second call returns
    // the network already there.
    static LocalAdNetwork& install(Engine& engine, LocalAdNetworkOptions options = {});
    // The engine's AdSdk when it is a local network, or null.
    static LocalAdNetwork* of(Engine& engine);

    LocalAdNetwork(Engine& engine, LocalAdNetworkOptions options);
    ~LocalAdNetwork() override;

    // May be changed at any time; a change applies to the loads and shows that follow.
    LocalAdNetworkOptions options;

    void setSdkKey(const std::string& key) override;
    void initialize() override;
    bool isInitialized() const override { return initialized_; }

    void loadRewardedAd(const std::string& unit) override;
    bool isRewardedAdReady(const std::string& unit) const override;
    void showRewardedAd(const std::string& unit) override;

    void loadInterstitial(const std::string& unit) override;
    bool isInterstitialReady(const std::string& unit) const override;
    void showInterstitial(const std::string& unit) override;

    void createBanner(const std::string& unit, AdBannerPosition position) override;
    void showBanner(const std::string& unit) override;
    void destroyBanner(const std::string& unit) override;

    // The ad on screen.
    bool isShowing() const { return showing_.format != Format::None; }
    Format showingFormat() const { return showing_.format; }
    const std::string& showingUnit() const { return showing_.unit; }
    // Whether the rewarded ad on screen has been watched long enough for its reward.
    bool rewardEarned() const;
    double secondsShown() const;
    // What the overlay's close button does.
    void closeAd();
    GameObject* overlay() const { return overlay_.get(); }

    // Load requests for a unit: every call, also those ignored while one is loading or ready.
    int loadRequests(const std::string& unit) const;
    bool isBannerShown(const std::string& unit) const;
    GameObject* banner(const std::string& unit) const;

    void beginFrame() override;

    // Overlay object names, for tests and the scenario runner.
    static constexpr const char* kOverlayName = "AdNetworkOverlay";
    static constexpr const char* kCloseButtonName = "AdNetworkClose";
    static constexpr const char* kBannerName = "AdNetworkBanner";

  private:
    friend class AdOverlay;
    struct Unit {
        bool loading = false;
        bool ready = false;
        int loadRequests = 0;
    };
    struct Showing {
        Format format = Format::None;
        std::string unit;
        double shownAt = 0;
    };
    struct Pending {
        double due;
        std::function<void()> action;
    };
    struct Banner {
        Ref<GameObject> object;
        AdBannerPosition position;
    };

    double now() const;
    void later(double delay, std::function<void()> action);
    void load(Format format, const std::string& unit);
    void show(Format format, const std::string& unit);
    void finishShow();
    void overlayGone(AdOverlay& overlay);
    std::map<std::string, Unit>& units(Format format);
    const std::map<std::string, Unit>& units(Format format) const;

    Engine& engine_;
    std::string sdkKey_;
    bool initializing_ = false;
    bool initialized_ = false;
    std::map<std::string, Unit> rewarded_, interstitials_;
    std::vector<Pending> pending_;
    Showing showing_;
    Ref<GameObject> overlay_;
    std::map<std::string, Banner> banners_;
};

}  // namespace platform
