// The ad manager on the real engine, headless, with the local ad network as its SDK: loads and
// their retries, rewarded ads paid only when watched to the end, the fake ad, the banner.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "content/outreach/OutreachBuilder.h"
#include "outreach/AdTestPanel.h"
#include "outreach/QVAdsManager.h"
#include "platform/EngineServices.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/ShippedGame.h"

namespace loghaul {
namespace {

using platform::LocalAdNetwork;

// Frame length in seconds, so 50 frames make one simulated second. Events land on frame
// boundaries, which is why the time checks below leave a frame or two of slack.
constexpr double kStep = 0.02;

// The baseline that the tests copy and then alter in a field or two. With these delays the first
// ads are ready about 0.1 + 0.5 = 0.6 s after the start.
content::AdsConfig adsConfig() {
    content::AdsConfig c;
    c.useAdSdk = true;
    c.interstitialId = "test-interstitial";
    c.rewardedId = "test-rewarded";
    c.bannerId = "test-banner";
    c.initDelaySeconds = 0.1;
    c.loadDelaySeconds = 0.5;
    // The watch times used below, such as 4.9 and 5.05, are chosen to fall just short of or just
    // past these 5 s, so they must move with this value.
    c.rewardedWatchSeconds = 5;
    return c;
}

// An engine with its services, the local ad network and the manager as the game builds it; the
// outcome events are recorded in the order they came.
class AdsWorld {
  public:
    // The services go in before the UI system is fetched from the engine and before the manager is
    // built on the scene. The handlers are added last, with this object as their owner, so that
    // the destructor can take them off again.
    explicit AdsWorld(content::AdsConfig config = adsConfig()) : config(std::move(config)) {
        platform::EngineServices::install(engine);
        ui = &engine.get<platform::UiSystem>();
        // Inside this body the bare name config is the parameter, which has already been moved
        // from, so the member has to be named through this.
        ads = &content::buildAdsManager(engine.scene(), this->config);
        network = LocalAdNetwork::of(engine);
        QVAdsManager::IncentivizedComplited.add([this] { events.push_back("rewarded"); }, this);
        QVAdsManager::IncentivizedIncomplited.add([this] { events.push_back("closed"); }, this);
        QVAdsManager::InterstitialCompleted.add([this] { events.push_back("interstitial"); }, this);
    }
    // The events are static members of the manager and outlive this object, while the handlers
    // capture it. Left in place, they would push into a destroyed vector when a later test raises
    // an event, or while the engine member is torn down, since events is destroyed before engine.
    ~AdsWorld() {
        QVAdsManager::IncentivizedComplited.removeOwner(this);
        QVAdsManager::IncentivizedIncomplited.removeOwner(this);
        QVAdsManager::InterstitialCompleted.removeOwner(this);
    }

    void run(double seconds) { engine.runSeconds(seconds, kStep); }
    // Steps frame by frame until the condition holds or the limit, in engine time, has passed,
    // then asks the condition once more and reports a failure if it is still false. The assertion
    // returns from this helper alone, so the calling test goes on with its next line.
    void runUntil(const std::function<bool()>& done, double limit = 30) {
        const double end = engine.time().realtimeSinceStartup + limit;
        while (!done() && engine.time().realtimeSinceStartup < end) engine.runFrame(kStep);
        ASSERT_TRUE(done()) << "not reached within " << limit << " s";
    }
    // False both for an object that does not exist and for one that is inactive, itself or through
    // a parent, so a caller cannot tell a destroyed overlay from a hidden one.
    bool shown(const std::string& name) {
        platform::GameObject* o = engine.scene().find(name);
        return o && o->activeInHierarchy();
    }
    void press(const std::string& name) { ASSERT_TRUE(ui->press(name)) << name; }
    int count(const std::string& e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }

    content::AdsConfig config;
    // The three pointers below are looked up through this engine and never deleted here, so they
    // must not be used once the engine is gone.
    platform::Engine engine;
    platform::UiSystem* ui = nullptr;
    QVAdsManager* ads = nullptr;
    LocalAdNetwork* network = nullptr;
    // Tests clear this just before the action they check, so that the whole vector can be
    // compared, order included.
    std::vector<std::string> events;
};

TEST(AdsManager, FakeAdStartsHiddenAndShowsEachMessage) {
    auto c = adsConfig();
    c.isDebugAds = true;
    AdsWorld w(c);
    w.run(0.1);
    EXPECT_FALSE(w.shown("AdCanvas"));
    w.ads->ShowInterstitial();
    w.run(0.1);
    EXPECT_TRUE(w.shown("AdCanvas"));
    EXPECT_EQ(w.ads->fakeAdevertText->text, "Interstitial");
    // Showing again replaces the message.
    w.ads->ShowRewarded();
    // No frame runs between the call and this check, so the message has to change inside
    // ShowRewarded itself.
    EXPECT_EQ(w.ads->fakeAdevertText->text, "Incentivized");
    EXPECT_FALSE(w.network->isShowing()) << "the fake ad replaces the SDK's ads";
}

TEST(AdsManager, FakeRewardedAdClosedRaisesOnlyInterstitialCompleted) {
    auto c = adsConfig();
    c.isDebugAds = true;
    AdsWorld w(c);
    // Waiting until a real rewarded ad is ready makes the case strict: the fake ad is used
    // although the network could have served one.
    w.runUntil([&] { return w.ads->IsAvailableRewardedAds(); });
    w.events.clear();
    w.ads->ShowRewarded();
    w.run(10);  // however long it stays up, the fake ad pays nothing
    w.press("CloseButton");
    w.run(0.1);
    EXPECT_FALSE(w.shown("AdCanvas"));
    // The fake ad was opened as a rewarded one, yet closing it raises neither the paid nor the
    // closed event of rewarded ads, only the interstitial one.
    EXPECT_EQ(w.events, std::vector<std::string>{"interstitial"});
}

TEST(AdsManager, WithoutTheSdkFlagNothingIsLoadedOrReady) {
    auto c = adsConfig();
    c.useAdSdk = false;
    AdsWorld w(c);
    // With the flag on, ads would be ready after about 0.6 s, so 5 s without a request shows that
    // none is coming late.
    w.run(5);
    EXPECT_FALSE(w.network->isInitialized());
    EXPECT_EQ(w.network->loadRequests("test-rewarded"), 0);
    EXPECT_EQ(w.network->loadRequests("test-interstitial"), 0);
    EXPECT_FALSE(QVAdsManager::IsAvailableRewarded());
    EXPECT_FALSE(QVAdsManager::IsAvailableInterstitial());
    // A show request still goes to the SDK, which has nothing to show.
    w.ads->ShowInterstitial();
    w.run(0.1);
    EXPECT_FALSE(w.network->isShowing());
    EXPECT_TRUE(w.events.empty());
}

TEST(AdsManager, AfterInitialisationOneAdOfEachKindIsLoaded) {
    AdsWorld w;
    EXPECT_FALSE(QVAdsManager::IsAvailableRewarded());
    // Initialisation delay, load delay and 0.1 s of slack for frame rounding.
    w.run(0.1 + 0.5 + 0.1);
    EXPECT_TRUE(w.network->isInitialized());
    EXPECT_TRUE(QVAdsManager::IsAvailableRewarded());
    EXPECT_TRUE(QVAdsManager::IsAvailableInterstitial());
    EXPECT_EQ(w.network->loadRequests("test-rewarded"), 1);
    EXPECT_EQ(w.network->loadRequests("test-interstitial"), 1);
}

TEST(AdsManager, TheSdkKeyComesFromConfigurationAndStaysOutOfTheLog) {
    auto c = adsConfig();
    // 40 + 1 + 40 + 5 = 86 characters, the length asserted below. The run of one letter lets the
    // log be searched for a fragment, so a key printed only in part would be found too.
    c.sdkKey = std::string(40, 'k') + "-" + std::string(40, 'Q') + "_abcd";
    ASSERT_EQ(c.sdkKey.size(), 86u);
    // Cleared before the world is built, so that messages from earlier tests are not counted and
    // those written during start-up are.
    platform::Log::clear();
    AdsWorld w(c);
    w.run(1);
    EXPECT_TRUE(w.network->isInitialized());
    EXPECT_EQ(platform::Log::count("kkkkkkkk"), 0);
    EXPECT_EQ(platform::Log::count("SDK key"), 0) << "a well-formed key gives no warning";
}

// Failing loads are asked for again 3 s after each failure, without limit; once the network
// serves again the next retry brings an ad and the retries stop.
TEST(AdsManager, FailingLoadsAreRetriedEveryThreeSeconds) {
    for (const bool rewarded : {true, false}) {
        SCOPED_TRACE(rewarded ? "rewarded" : "interstitial");
        auto c = adsConfig();
        c.failLoads = true;
        // With no load delay a failure follows its request almost at once, so the gaps measured
        // below are the retry wait and not wait plus load time.
        c.loadDelaySeconds = 0;
        AdsWorld w(c);
        std::vector<double> failures;
        auto record = [&](const std::string&, int) {
            failures.push_back(w.engine.time().realtimeSinceStartup);
        };
        if (rewarded)
            w.network->onRewardedAdLoadFailed.add(record);
        else
            w.network->onInterstitialLoadFailed.add(record);
        // Failures come at about 0.1, 3.1, 6.1, 9.1, 12.1 and 15.1 s, so six fit into 16 s; asking
        // for five leaves room for frame rounding.
        w.run(16);
        ASSERT_GE(failures.size(), 5u);
        for (size_t i = 1; i < failures.size(); ++i) {
            const double gap = failures[i] - failures[i - 1];
            EXPECT_GE(gap, 3.0 - 1e-6);
            // The request and its failure may each slip to the next frame, which allows 3.04 s;
            // the tiny extra term absorbs floating-point error.
            EXPECT_LE(gap, 3.0 + 2 * kStep + 1e-6);
        }
        const std::string unit = rewarded ? "test-rewarded" : "test-interstitial";
        const int n = static_cast<int>(failures.size());
        EXPECT_GE(w.network->loadRequests(unit), n);
        // One request more than the failures is allowed because the run may stop after a retry was
        // sent and before its failure was reported.
        EXPECT_LE(w.network->loadRequests(unit), n + 1) << "each failure brings exactly one new request";

        w.network->options.failLoads = false;
        // Slightly longer than one retry wait, so the next retry falls inside this run whatever
        // the moment at which the failures were switched off.
        w.run(3.3);
        EXPECT_TRUE(rewarded ? QVAdsManager::IsAvailableRewarded() : QVAdsManager::IsAvailableInterstitial());
        const int requests = w.network->loadRequests(unit);
        // Long enough for three more retries, had they gone on.
        w.run(10);
        EXPECT_EQ(w.network->loadRequests(unit), requests) << "no more loads once an ad is held";
    }
}

TEST(AdsManager, RewardedAdWatchedToTheEndPaysAndReloads) {
    AdsWorld w;
    w.runUntil([] { return QVAdsManager::IsAvailableRewarded(); });
    w.events.clear();
    w.ads->ShowRewarded();
    EXPECT_TRUE(w.shown(LocalAdNetwork::kOverlayName));
    EXPECT_FALSE(QVAdsManager::IsAvailableRewarded()) << "the shown ad is used up";
    // 0.05 s past the watch time. The reward is earned by now, but the events wait for the close
    // button.
    w.run(5.05);
    EXPECT_TRUE(w.network->rewardEarned());
    EXPECT_TRUE(w.events.empty()) << "nothing is announced while the ad is on screen";
    w.press(LocalAdNetwork::kCloseButtonName);
    // Both events are raised inside the press, the payment first. A listener that acts on the
    // closed event has therefore already been told of the reward.
    EXPECT_EQ(w.events, (std::vector<std::string>{"rewarded", "closed"}));
    w.run(0.1);
    EXPECT_FALSE(w.shown(LocalAdNetwork::kOverlayName));
    // The limit of 1 s covers the 0.5 s load but not the 3 s retry wait, so the replacement must
    // have been requested directly.
    w.runUntil([] { return QVAdsManager::IsAvailableRewarded(); }, 1);
}

TEST(AdsManager, RewardedAdClosedEarlyPaysNothing) {
    // Closed at once, midway, and five frames before the 5 s are up.
    for (const double watched : {0.0, 2.0, 4.9}) {
        SCOPED_TRACE(watched);
        // A new world for each watch time, so no ad or watch time carries over from the one
        // before.
        AdsWorld w;
        w.runUntil([] { return QVAdsManager::IsAvailableRewarded(); });
        w.events.clear();
        w.ads->ShowRewarded();
        w.run(watched);
        EXPECT_FALSE(w.network->rewardEarned());
        w.press(LocalAdNetwork::kCloseButtonName);
        w.run(0.1);
        EXPECT_EQ(w.events, std::vector<std::string>{"closed"});
    }
}

TEST(AdsManager, TheOverlayCountsDownTheWatchTime) {
    AdsWorld w;
    w.runUntil([] { return QVAdsManager::IsAvailableRewarded(); });
    w.ads->ShowRewarded();
    w.run(1.5);
    auto* message = w.engine.scene().find("AdMessage")->getComponent<platform::Text>();
    // 1.5 s of 5 are watched, and the 3.5 s left read as 4 s. The next run brings the total to 5.5
    // s, past the end of the countdown.
    EXPECT_NE(message->text.find("4 s"), std::string::npos) << message->text;
    w.run(4);
    EXPECT_NE(message->text.find("Reward earned"), std::string::npos) << message->text;
}

TEST(AdsManager, TheOverlayCatchesEveryPointer) {
    AdsWorld w;
    w.runUntil([] { return QVAdsManager::IsAvailableInterstitial(); });
    w.ads->ShowInterstitial();
    w.run(0.05);
    // Both ends of a diagonal and its midpoint.
    for (glm::vec2 p : {glm::vec2{5, 5}, glm::vec2{640, 360}, glm::vec2{1275, 715}}) {
        platform::Widget* hit = w.ui->widgetAt(p);
        ASSERT_NE(hit, nullptr);
        // The widget hit may be a child of the overlay, such as its close button, so the roots are
        // compared and not the widgets.
        EXPECT_EQ(&hit->gameObject().transform().root().gameObject(), w.network->overlay());
    }
}

TEST(AdsManager, InterstitialClosedIsAnnouncedAndReplaced) {
    AdsWorld w;
    w.runUntil([] { return QVAdsManager::IsAvailableInterstitial(); });
    w.events.clear();
    w.ads->ShowInterstitial();
    EXPECT_EQ(w.network->showingFormat(), LocalAdNetwork::Format::Interstitial);
    w.run(0.5);
    w.press(LocalAdNetwork::kCloseButtonName);
    // Checked before another frame runs: the event is raised by the press itself.
    EXPECT_EQ(w.events, std::vector<std::string>{"interstitial"});
    w.runUntil([] { return QVAdsManager::IsAvailableInterstitial(); }, 1);
}

TEST(AdsManager, ShowingWithNoAdReadyShowsNothingAndRaisesNothing) {
    auto c = adsConfig();
    // Keeps the loads in flight for the whole test: after 1 s the SDK has started, but an ad would
    // be ready only after about 10.1 s.
    c.loadDelaySeconds = 10;
    AdsWorld w(c);
    w.run(1);
    w.ads->ShowRewarded();
    w.ads->ShowInterstitial();
    w.run(0.5);
    EXPECT_FALSE(w.network->isShowing());
    EXPECT_FALSE(w.shown(LocalAdNetwork::kOverlayName));
    EXPECT_TRUE(w.events.empty());
}

TEST(AdsManager, ADisplayFailureReloadsAtOnce) {
    AdsWorld w;
    w.runUntil([] { return QVAdsManager::IsAvailableRewarded() && QVAdsManager::IsAvailableInterstitial(); });
    // Loads still succeed with this option; it is the step of putting a ready ad on screen that
    // fails.
    w.network->options.failDisplays = true;
    w.events.clear();
    const int rewardedLoads = w.network->loadRequests("test-rewarded");
    const int interstitialLoads = w.network->loadRequests("test-interstitial");
    w.ads->ShowRewarded();
    w.ads->ShowInterstitial();
    // Compared straight after the calls, with no frame in between, so the reload is requested
    // inside the failing show and not by the 3 s retry.
    EXPECT_EQ(w.network->loadRequests("test-rewarded"), rewardedLoads + 1);
    EXPECT_EQ(w.network->loadRequests("test-interstitial"), interstitialLoads + 1);
    EXPECT_FALSE(w.network->isShowing());
    EXPECT_TRUE(w.events.empty());
    w.network->options.failDisplays = false;
    w.runUntil([] { return QVAdsManager::IsAvailableRewarded() && QVAdsManager::IsAvailableInterstitial(); },
               1);
}

TEST(AdsManager, BannerOnlyWhenWantedAndTwoSecondsAfterTheCall) {
    {
        // The block ends this world before the second is built. The manager's instance is static,
        // and a manager that finds another one in place removes itself.
        AdsWorld w;
        w.ads->ShowBanner();
        w.run(5);
        EXPECT_EQ(w.network->banner("test-banner"), nullptr);
    }
    auto c = adsConfig();
    c.isNeedBanner = true;
    c.bannerPosition = "TopRight";
    AdsWorld w(c);
    // Gets past the 0.1 s initialisation first, so that the wait measured next is the banner's
    // own.
    w.run(0.2);
    w.ads->ShowBanner();
    // 1.9 s and then 0.2 s put the two checks on either side of the 2 s delay.
    w.run(1.9);
    EXPECT_EQ(w.network->banner("test-banner"), nullptr);
    w.run(0.2);
    ASSERT_TRUE(w.network->isBannerShown("test-banner"));
    EXPECT_EQ(w.ads->bannerPosition, platform::AdBannerPosition::TopRight);
    w.ads->HideBanner();
    w.run(0.1);
    // Hiding leaves the network with no banner under this id at all, not one that is merely
    // invisible.
    EXPECT_EQ(w.network->banner("test-banner"), nullptr);
}

TEST(AdsManager, ASecondManagerRemovesItselfAndTheFirstKeepsServing) {
    AdsWorld w;
    QVAdsManager& second = content::buildAdsManager(w.engine.scene(), adsConfig());
    // The reference would dangle once the copy is destroyed, while a Ref turns false and can be
    // tested.
    platform::Ref<QVAdsManager> secondRef = second;
    w.run(0.1);
    EXPECT_FALSE(secondRef) << "the second copy is destroyed";
    EXPECT_EQ(QVAdsManager::Instance, w.ads);
    w.runUntil([] { return QVAdsManager::IsAvailableRewarded(); });
    EXPECT_EQ(w.network->loadRequests("test-rewarded"), 1) << "only the first manager loads";
}

TEST(AdsManager, TheManagerAndAShownAdSurviveSceneLoads) {
    AdsWorld w;
    w.engine.registerScene("other", [](platform::Engine& e) { e.scene().create("OtherRoot"); });
    w.runUntil([] { return QVAdsManager::IsAvailableRewarded(); });
    w.ads->ShowRewarded();
    w.engine.loadScene("other");
    // The watch time goes on across the scene load: 5.1 s in the new scene are enough for the
    // rewarded event below.
    w.run(5.1);
    EXPECT_EQ(QVAdsManager::Instance, w.ads);
    ASSERT_TRUE(w.shown(LocalAdNetwork::kOverlayName));
    w.events.clear();
    w.press(LocalAdNetwork::kCloseButtonName);
    EXPECT_EQ(w.events, (std::vector<std::string>{"rewarded", "closed"}));
}

TEST(AdsManager, TestPanelBindsItsButtonsAndShowsRewardedAvailability) {
    AdsWorld w;
    platform::Scene& s = w.engine.scene();
    platform::GameObject& panel = s.create("AdTestPanelCanvas");
    panel.addComponent<platform::Canvas>().sortOrder = 5;
    // Builds a child of the panel with an image and a button. Callers space y by 50 for a height
    // of 40, so the buttons do not overlap.
    auto button = [&](const std::string& name, float y) {
        platform::GameObject& b = s.create(name, &panel.transform());
        b.addComponent<platform::Image>().rectTransform().place({0, 0}, {10, y}, {100, 40});
        return platform::Ref<platform::Button>(b.addComponent<platform::Button>());
    };
    auto& t = panel.addComponent<AdTestPanel>();
    // The fields are filled before any frame runs, so the panel finds its buttons and label when
    // it starts.
    t.loadInterButton = button("LoadInter", 10);
    t.showInterButton = button("ShowInter", 60);
    t.showRewardButton = button("ShowReward", 110);
    t.showBanner = button("ShowBannerButton", 160);
    platform::GameObject& label = s.create("RewLabel", &panel.transform());
    t.isAvailableRewardedText = label.addComponent<platform::Text>();
    w.run(0.1);
    // 0.1 s is too early for any ad, since a load alone takes 0.5 s.
    EXPECT_EQ(t.isAvailableRewardedText->text, "IsAvailableRew = False");
    w.runUntil([] { return QVAdsManager::IsAvailableRewarded(); });
    // The label is refreshed by the panel as frames run, so it gets a moment to catch up with the
    // new state.
    w.run(0.05);
    EXPECT_EQ(t.isAvailableRewardedText->text, "IsAvailableRew = True");

    const int loads = w.network->loadRequests("test-interstitial");
    w.press("LoadInter");
    EXPECT_EQ(w.network->loadRequests("test-interstitial"), loads + 1);
    w.press("ShowReward");
    EXPECT_EQ(w.network->showingFormat(), LocalAdNetwork::Format::Rewarded);
    // Closed before the next show, so that the format read afterwards belongs to the interstitial.
    w.network->closeAd();
    w.press("ShowInter");
    EXPECT_EQ(w.network->showingFormat(), LocalAdNetwork::Format::Interstitial);
    w.network->closeAd();
    // ShowBanner does nothing while the banner is not wanted.
    w.press("ShowBannerButton");
    // Longer than the banner's 2 s delay, so a banner that was merely late would be seen.
    w.run(3);
    EXPECT_EQ(w.network->banner("test-banner"), nullptr);
}

// The whole road in the shipped game: the garage's earn button shows a rewarded ad of the local
// network, and the game controller pays for it only when the player watched it to the end.
TEST(AdsInTheGame, EarnButtonPaysOnlyForAWatchedAd) {
    for (const double watched : {5.2, 3.0}) {
        SCOPED_TRACE(watched);
        test::ShippedGame game;
        platform::Settings::shared().setInt("FirstRun", 0);
        game.frames(2);
        game.press("OpenLevelsMenu");
        game.press("OpenGarage");
        // The garage may need some frames before its button can be pressed; the bound of 500 keeps
        // a broken menu from hanging the test.
        for (int i = 0; i < 500 && !game.canPress("AddGold"); ++i) game.frames(1);
        const int cash = game.data().userCash;
        game.press("AddGold");
        ASSERT_TRUE(game.active(LocalAdNetwork::kOverlayName));
        game.run(static_cast<float>(watched));
        game.press(LocalAdNetwork::kCloseButtonName);
        game.frames(2);
        EXPECT_FALSE(game.active(LocalAdNetwork::kOverlayName));
        // Only the difference counts, whatever the starting cash: 5.2 s watched adds 500, 3.0 s
        // adds nothing.
        EXPECT_EQ(game.data().userCash, cash + (watched >= 5 ? 500 : 0));
    }
}

}  // namespace
}  // namespace loghaul
