#pragma once

// A banner for another game of the publisher: downloads the promotion list from the server,
// drops this game, picks an entry at random, downloads its picture into the banner image, shows
// the banner's canvas and opens that game's store page when the banner is tapped. The list is
// outside input: its download is bounded, it is parsed on the download's worker thread (a large
// list costs the frame loop nothing), an entry whose bundle is not a package name is skipped, and
// a picture that does not decode shows nothing. An empty server address means no banner and no
// traffic.

#include <string>
#include <vector>

#include "outreach/CrossGame.h"
#include "outreach/CrossPromoList.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {
class Canvas;
class Image;
}  // namespace platform

namespace loghaul {

class CrossPromoBanner : public platform::Component {
  public:
    static constexpr double kDefaultWindowSeconds = 0.15;

    bool showOnStart = false;
    float delay = 0;  // the repeat window, seconds; set to -1 on the first frame without showOnStart
    bool removeThisApp = true;
    // The list's address: {0} is the company name, {1} the platform.
    std::string bannerServerURL;
    std::string bannerAppURL;
    platform::Ref<platform::Image> uiBannerImg;
    std::vector<CrossGame> tempBase;
    // Reads a downloaded list on the download's worker: a plain function, so it can reach no state.
    using ListParser = CrossPromoList (*)(std::string_view text);
    ListParser listParser = &CrossPromoList::parse;

    void Show();
    void BtnBanner();
    // Parses a downloaded list into tempBase (at most CrossPromoList::kMaxEntries entries) and
    // drops this game. False, with tempBase empty, when a record has fewer than two fields.
    bool Init(const std::string& txtFile);
    // Init's second half, for a list already parsed: logs its warnings, takes its entries and
    // drops this game.
    bool adopt(const CrossPromoList& list);
    void RemoveThis();
    std::string GetCompanyName() const;

    // The nearest canvas on this object or above it.
    platform::Canvas* bannerCanvas() const;
    bool isShown() const;

    void onStart() override;

  private:
    platform::Routine ShowBanner();
    std::string listAddress(const std::string& company, const std::string& platform) const;
};

}  // namespace loghaul
