/*
 * Simulates an ad network entirely inside the engine, with a timed queue standing in for remote
 * work. Requests such as initialize() and the two load calls put closures into pending_ through
 * later(), and beginFrame() runs them once due; that is where flags flip and result events fire. A
 * show consumes a unit's ready flag, records the ad in showing_ and puts an overlay in the scene;
 * closeAd() or overlayGone() leads to finishShow(), which reports the outcome. State is updated
 * before the matching event is raised, so handlers may call straight back in. Banners live apart
 * in banners_.
 */
#include "platform/ads/LocalAdNetwork.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ads/AdOverlay.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace platform {

namespace {

// Tolerance in seconds for comparing times, so that rounding in a sum such as start plus delay
// cannot postpone an action by a frame or deny a reward at the exact limit.
constexpr double kEpsilon = 1e-9;
constexpr size_t kSdkKeyLength = 86;

bool wellFormedKey(const std::string& key) {
    if (key.size() != kSdkKeyLength) return false;
    return std::all_of(key.begin(), key.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

const char* formatName(LocalAdNetwork::Format f) {
    return f == LocalAdNetwork::Format::Rewarded ? "rewarded ad" : "interstitial";
}

}  // namespace

LocalAdNetwork& LocalAdNetwork::install(Engine& engine, LocalAdNetworkOptions options) {
    // A repeated call returns the existing network and ignores the options passed this time. A
    // different AdSdk is an error because the engine's slot is already taken.
    if (AdSdk* sdk = engine.find<AdSdk>()) {
        if (auto* local = dynamic_cast<LocalAdNetwork*>(sdk)) return *local;
        throw std::logic_error("another ad SDK is already installed on this engine");
    }
    auto network = std::make_unique<LocalAdNetwork>(engine, std::move(options));
    // Taken before the move below, which leaves the unique_ptr empty.
    LocalAdNetwork& ref = *network;
    engine.provide<AdSdk>(std::move(network));
    engine.addSystem(ref);
    return ref;
}

LocalAdNetwork* LocalAdNetwork::of(Engine& engine) {
    return dynamic_cast<LocalAdNetwork*>(engine.find<AdSdk>());
}

LocalAdNetwork::LocalAdNetwork(Engine& engine, LocalAdNetworkOptions o)
    : options(std::move(o)), engine_(engine) {}

LocalAdNetwork::~LocalAdNetwork() {
    // Undoes the addSystem() of install(), so the frame loop keeps no reference to a dead object.
    engine_.removeSystem(*this);
}

double LocalAdNetwork::now() const {
    return engine_.time().realtimeSinceStartup;
}

// Negative delays count as zero, and even a zero delay waits for a beginFrame(); the action never
// runs inside this call. At time 10 a delay of 2 gives a due time of 12.
void LocalAdNetwork::later(double delay, std::function<void()> action) {
    pending_.push_back({now() + std::max(0.0, delay), std::move(action)});
}

void LocalAdNetwork::beginFrame() {
    const double t = now();
    // Due entries are moved out before one of them runs, because an action may call later() and so
    // grow pending_, which would invalidate the iterators. Whatever it queues waits for a later
    // frame, even with no delay.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= t + kEpsilon) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // A long frame can make several entries due at once: at time 3, entries due at 2.0 and 0.5 run
    // as 0.5, then 2.0. The stable sort keeps equal times in the order they were requested.
    std::stable_sort(due.begin(), due.end(),
                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
    for (auto& p : due) p.action();
}

// A missing or malformed key only causes a warning: it is stored all the same and has no effect on
// initialisation or loads.
void LocalAdNetwork::setSdkKey(const std::string& key) {
    sdkKey_ = key;
    // The key itself never goes to the log.
    if (key.empty())
        Log::warning("Local ad network: no SDK key is set (the local network serves its ads anyway)");
    else if (!wellFormedKey(key))
        Log::warning("Local ad network: the SDK key is not 86 letters, digits, '-' or '_'");
}

void LocalAdNetwork::initialize() {
    // Calls made during or after initialisation are dropped, so onInitialized is raised once at
    // most.
    if (initialized_ || initializing_) return;
    initializing_ = true;
    later(options.initDelaySeconds, [this] {
        initializing_ = false;
        initialized_ = true;
        Log::info("Local ad network: initialised");
        onInitialized.raise();
    });
}

std::map<std::string, LocalAdNetwork::Unit>& LocalAdNetwork::units(Format format) {
    return format == Format::Rewarded ? rewarded_ : interstitials_;
}

const std::map<std::string, LocalAdNetwork::Unit>& LocalAdNetwork::units(Format format) const {
    // Format::None also ends up here, so callers must pass one of the two real formats.
    return format == Format::Rewarded ? rewarded_ : interstitials_;
}

// Creates the unit's record on first use and counts the request even when it is then ignored. One
// load per unit and format runs at a time, and a ready ad must be shown before another can load.
void LocalAdNetwork::load(Format format, const std::string& unit) {
    Unit& u = units(format)[unit];
    ++u.loadRequests;
    if (u.ready || u.loading) return;
    u.loading = true;
    // The outcome is fixed at request time, not when the delay ends. With the default delays,
    // initialize() at 0 and a load at 0.2 fail that load at 2.2, although initialisation finished
    // at 0.5. Being uninitialised takes precedence over failLoads in the choice of code.
    const bool fail = options.failLoads || !initialized_;
    const int code = initialized_ ? kErrorNoFill : kErrorNotInitialized;
    later(options.loadDelaySeconds, [this, format, unit, fail, code] {
        Unit& done = units(format)[unit];
        // Cleared before the events, so a failure handler that retries at once is not ignored as a
        // duplicate.
        done.loading = false;
        if (fail) {
            Log::info(std::string("Local ad network: ") + formatName(format) + " load failed for '" + unit +
                      "' (" + std::to_string(code) + ")");
            if (format == Format::Rewarded)
                onRewardedAdLoadFailed.raise(unit, code);
            else
                onInterstitialLoadFailed.raise(unit, code);
            return;
        }
        // Set before the event, so a handler can show the ad directly from it.
        done.ready = true;
        if (format == Format::Rewarded)
            onRewardedAdLoaded.raise(unit);
        else
            onInterstitialLoaded.raise(unit);
    });
}

void LocalAdNetwork::show(Format format, const std::string& unit) {
    auto& map = units(format);
    auto it = map.find(unit);
    // Asking for an ad that is not ready only writes to the log; no failure event is raised, so a
    // caller waiting for one must check readiness first.
    if (it == map.end() || !it->second.ready) {
        Log::info(std::string("Local ad network: no ") + formatName(format) + " ready for '" + unit + "'");
        return;
    }
    auto failed = [&](int code) {
        if (format == Format::Rewarded)
            onRewardedAdFailedToDisplay.raise(unit, code);
        else
            onInterstitialFailedToDisplay.raise(unit, code);
    };
    // Tested before the ready flag is cleared: the refused ad stays loaded and can be shown once
    // the current one closes.
    if (isShowing()) {
        failed(kErrorAlreadyShowing);
        return;
    }
    // From here the ad is used up, even if the display then fails. Clearing the flag before the
    // events lets their handlers request the next load, which load() would ignore while the unit
    // was ready.
    it->second.ready = false;
    if (options.failDisplays) {
        failed(kErrorDisplayFailed);
        return;
    }
    // Starts the watch clock and makes isShowing() true before the displayed event goes out.
    showing_ = {format, unit, now()};
    overlay_ = &AdOverlay::build(engine_.scene(), *this, format == Format::Rewarded, unit).gameObject();
    if (format == Format::Rewarded)
        onRewardedAdDisplayed.raise(unit);
    else
        onInterstitialDisplayed.raise(unit);
}

void LocalAdNetwork::loadRewardedAd(const std::string& unit) {
    load(Format::Rewarded, unit);
}

bool LocalAdNetwork::isRewardedAdReady(const std::string& unit) const {
    auto it = rewarded_.find(unit);
    return it != rewarded_.end() && it->second.ready;
}

void LocalAdNetwork::showRewardedAd(const std::string& unit) {
    show(Format::Rewarded, unit);
}

void LocalAdNetwork::loadInterstitial(const std::string& unit) {
    load(Format::Interstitial, unit);
}

bool LocalAdNetwork::isInterstitialReady(const std::string& unit) const {
    auto it = interstitials_.find(unit);
    return it != interstitials_.end() && it->second.ready;
}

void LocalAdNetwork::showInterstitial(const std::string& unit) {
    show(Format::Interstitial, unit);
}

double LocalAdNetwork::secondsShown() const {
    return isShowing() ? now() - showing_.shownAt : 0;
}

bool LocalAdNetwork::rewardEarned() const {
    // With nothing on screen the format is None, so this is false. With a watch time of 5, an ad
    // shown at 10 earns its reward from 15 on, not at 14.9.
    return showing_.format == Format::Rewarded && secondsShown() + kEpsilon >= options.rewardedWatchSeconds;
}

void LocalAdNetwork::closeAd() {
    if (!isShowing()) return;
    if (GameObject* o = overlay_.get()) {
        if (auto* view = o->getComponent<AdOverlay>()) view->closed_ = true;
        engine_.scene().destroy(*o);
    }
    // Must come before finishShow(): a handler there may show the next ad, and a later reset would
    // drop that ad's overlay.
    overlay_.reset();
    finishShow();
}

void LocalAdNetwork::finishShow() {
    // The copy and the reward check come first because both read showing_, which is cleared before
    // the events so that a handler can show another ad. The reward event precedes the hidden one.
    const Showing shown = showing_;
    const bool earned = rewardEarned();
    showing_ = {};
    if (shown.format == Format::Rewarded) {
        if (earned) onRewardedAdReceivedReward.raise(shown.unit, options.reward);
        onRewardedAdHidden.raise(shown.unit);
    } else if (shown.format == Format::Interstitial) {
        onInterstitialHidden.raise(shown.unit);
    }
}

void LocalAdNetwork::overlayGone(AdOverlay& overlay) {
    // Ignores an overlay that is no longer the current one while another is held.
    if (overlay_.get() != &overlay.gameObject() && overlay_) return;
    overlay_.reset();
    // Reported on the next frame: a frame that never comes (the engine shutting down) reports nothing.
    const double shownAt = showing_.shownAt;
    later(0, [this, shownAt] {
        // Still true only if the same ad is up without an overlay. After closeAd() nothing is
        // showing, and an ad shown since then has a later shownAt or an overlay of its own, so
        // neither gets finished by this check.
        if (isShowing() && showing_.shownAt == shownAt && !overlay_) {
            Log::warning("Local ad network: the ad on screen was removed without being closed");
            finishShow();
        }
    });
}

int LocalAdNetwork::loadRequests(const std::string& unit) const {
    // A name used for both formats is counted in both: 2 rewarded and 1 interstitial requests give
    // 3.
    int n = 0;
    for (const auto* map : {&rewarded_, &interstitials_})
        if (auto it = map->find(unit); it != map->end()) n += it->second.loadRequests;
    return n;
}

void LocalAdNetwork::createBanner(const std::string& unit, AdBannerPosition position) {
    // Replacing the map entry alone would leave the old banner's object in the scene.
    destroyBanner(unit);
    banners_[unit] = {&AdOverlay::buildBanner(engine_.scene(), position, unit), position};
}

void LocalAdNetwork::showBanner(const std::string& unit) {
    auto it = banners_.find(unit);
    // An entry can outlive its object, which counts as having no banner.
    if (it == banners_.end() || !it->second.object) {
        Log::warning("Local ad network: no banner was created for '" + unit + "'");
        return;
    }
    it->second.object->setActive(true);
}

void LocalAdNetwork::destroyBanner(const std::string& unit) {
    auto it = banners_.find(unit);
    if (it == banners_.end()) return;
    if (GameObject* o = it->second.object.get()) engine_.scene().destroy(*o);
    banners_.erase(it);
}

bool LocalAdNetwork::isBannerShown(const std::string& unit) const {
    GameObject* o = banner(unit);
    // An object already marked for destruction counts as gone, although it still exists for now.
    return o && o->activeSelf() && !o->destroyPending();
}

GameObject* LocalAdNetwork::banner(const std::string& unit) const {
    auto it = banners_.find(unit);
    return it == banners_.end() ? nullptr : it->second.object.get();
}

}  // namespace platform
