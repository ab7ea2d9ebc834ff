/*
 * Fetches a promotion list, picks a game from it and shows its picture as a tappable banner. Show
 * starts a routine that waits for the list and then for the picture without blocking the frame
 * loop; a failure at either step ends the routine before the canvas is enabled. tempBase holds the
 * candidates and bannerAppURL the store page of the game on show, which BtnBanner opens. Init and
 * the routine both pass through adopt, so a list is taken over in the same way from either.
 */
#include "outreach/CrossPromoBanner.h"

#include <any>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/net/Http.h"
#include "platform/net/UrlOpener.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/util/Random.h"

namespace loghaul {

using platform::Log;

namespace {

// Only for the package identifier, which is ours.
std::vector<std::string> split(const std::string& text, const char* separators, bool keepEmpty) {
    // With keepEmpty, "a..b" gives "a", "" and "b", and an empty text gives one empty part;
    // without it, empty parts are dropped.
    std::vector<std::string> out;
    std::string part;
    for (char c : text) {
        if (std::string_view(separators).find(c) != std::string_view::npos) {
            if (keepEmpty || !part.empty()) out.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (keepEmpty || !part.empty()) out.push_back(part);
    return out;
}

std::string lower(std::string s) {
    // The cast matters: std::tolower is undefined for negative values other than EOF, which a
    // plain char can hold.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not expanded again and the loop ends.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

}  // namespace

void CrossPromoBanner::onStart() {
    if (showOnStart)
        Show();
    else
        delay = -1;
}

void CrossPromoBanner::Show() {
    startRoutine(ShowBanner());
}

platform::Canvas* CrossPromoBanner::bannerCanvas() const {
    return gameObject().getComponentInParent<platform::Canvas>();
}

// An enabled canvas is not enough: an inactive object above it hides the banner too.
bool CrossPromoBanner::isShown() const {
    platform::Canvas* c = bannerCanvas();
    return c && c->enabled() && c->gameObject().activeInHierarchy();
}

// The company is the second segment: "com.example.game" gives "example". Empty parts are kept so
// that positions do not shift; an empty result makes ShowBanner stop.
std::string CrossPromoBanner::GetCompanyName() const {
    const auto parts = split(platform::DataFolder::packageIdentifier(), ".", true);
    return parts.size() > 1 ? parts[1] : "";
}

// "{0}_{1}.txt" with "example" and "android" becomes "example_android.txt".
std::string CrossPromoBanner::listAddress(const std::string& company, const std::string& platformName) const {
    std::string url = bannerServerURL;
    replaceAll(url, "{0}", company);
    replaceAll(url, "{1}", platformName);
    return url;
}

platform::Routine CrossPromoBanner::ShowBanner() {
    const auto now = [this] { return engine().time().realtimeSinceStartup; };
    const double start = now();
    while (true) {
        // A delay of 0 or -1 falls back to 0.15 s. Time is checked only between rounds: started at
        // 10.0, a round may begin until just before 10.15, and one already begun runs to its end
        // however long the downloads take.
        const double window = delay > 0 ? delay : kDefaultWindowSeconds;
        if (!(now() < start + window)) co_return;
        const std::string platformName = "android";
        co_await platform::wait::frame();

        if (bannerServerURL.empty()) co_return;  // no server configured: no banner, no traffic
        const std::string company = GetCompanyName();
        if (company.empty()) {
            Log::warning("CrossPromoBanner: the package identifier \"" +
                         platform::DataFolder::packageIdentifier() + "\" names no company; no banner");
            co_return;
        }
        platform::Http::TextOptions listOptions;
        listOptions.maxBodyBytes = CrossPromoList::kMaxBytes;
        // The parser pointer is copied into the lambda, so the worker thread does not touch this
        // component.
        listOptions.parse = [parse = listParser](std::string_view body) { return std::any(parse(body)); };
        auto list =
            platform::Http::shared().getText(listAddress(company, platformName), std::move(listOptions));
        // Named, not temporaries: GCC 12 loses a temporary lambda inside co_await.
        const auto listDone = [list] { return list->done(); };
        auto listArrived = platform::wait::until(listDone);
        co_await listArrived;
        if (!list->result().ok) co_return;  // the failure is logged by Http
        // An empty list parses to no entries: no banner.
        const auto* parsed = std::any_cast<CrossPromoList>(&list->result().parsed);
        if (!parsed) {
            Log::error("CrossPromoBanner: the list download brought no parsed list");
            co_return;
        }
        // Checked after adopt, since dropping this game can empty a list that had entries, and
        // there would be nothing to pick from.
        if (!adopt(*parsed) || tempBase.empty()) co_return;
        // The entry is copied because tempBase can be replaced while the picture is still
        // downloading.
        const CrossGame game =
            tempBase[platform::Random::shared().range(0, static_cast<int>(tempBase.size()))];
        auto picture = platform::Http::shared().getPicture(game.img);
        const auto pictureDone = [picture] { return picture->done(); };
        auto pictureArrived = platform::wait::until(pictureDone);
        co_await pictureArrived;
        if (!picture->result().ok) {
            Log::warning("CrossPromoBanner: the picture of " + game.bundle + " could not be used; no banner");
            co_return;
        }
        if (!uiBannerImg) {
            Log::error("CrossPromoBanner: no banner image is configured");
            co_return;
        }
        uiBannerImg->setPicture(std::make_shared<platform::RgbaImage>(picture->result().image));
        // The canvas is enabled only once the picture is in place. The address follows with no
        // wait between, so the new banner is not left on screen with the old address.
        if (platform::Canvas* c = bannerCanvas()) c->setEnabled(true);
        bannerAppURL = game.GetUrl();
    }
}

bool CrossPromoBanner::Init(const std::string& txtFile) {
    return adopt(listParser(txtFile));
}

// Warnings are logged even for a refused list. A good list replaces the former entries; a refused
// one clears them.
bool CrossPromoBanner::adopt(const CrossPromoList& list) {
    for (const std::string& line : list.warnings) Log::warning(line);
    if (!list.ok) {
        tempBase.clear();
        return false;
    }
    tempBase = list.entries;
    RemoveThis();
    return true;
}

void CrossPromoBanner::RemoveThis() {
    if (!removeThisApp) return;
    const std::string self = lower(platform::DataFolder::packageIdentifier());
    for (auto it = tempBase.begin(); it != tempBase.end(); ++it)
        if (it->bundle == self) {
            // Erasing invalidates the iterator, so the search ends here, having removed one entry.
            tempBase.erase(it);
            return;
        }
}

void CrossPromoBanner::BtnBanner() {
    Log::info("OPEN " + bannerAppURL);
    if (bannerAppURL.empty()) {
        Log::warning("CrossPromoBanner: no game to open yet");
    } else if (!platform::UrlOpener::open(bannerAppURL)) {
        Log::warning("CrossPromoBanner: the store page could not be opened");
    }
    // The banner closes on a tap whether or not the store page opened.
    if (platform::Canvas* c = bannerCanvas()) c->setEnabled(false);
}

}  // namespace loghaul
