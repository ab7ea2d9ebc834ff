#pragma once

// Share and privacy buttons: on its first frame it wires the Facebook and VK share buttons (which
// share this game's store page) and the privacy-policy button (the page of the publisher account
// the package identifier belongs to). Every address is opened through the platform's opener.
// The site addresses and the account table are configuration; the paths and query keys are fixed.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Button;
}

namespace loghaul {

class QVSocialButtons : public platform::Component {
  public:
    struct Account {
        std::string prefix;      // the first 15 characters of the account's package identifiers
        std::string privacyUrl;  // its privacy-policy page
    };
    static constexpr size_t kPrefixLength = 15;

    std::string title;
    std::string description;
    platform::Ref<platform::Button> facebookButton;
    platform::Ref<platform::Button> vkButton;
    platform::Ref<platform::Button> privacyButton;
    std::string bundle;

    // Site addresses, without a trailing '/': "https://play.google.com" and the like.
    std::string storeSite;
    std::string facebookShareSite;
    std::string vkShareSite;
    std::vector<Account> accounts;  // in table order; the first is this publisher's own

    // The store page of a package on a store site (what the share links share and the rate prompt
    // opens).
    static std::string storePage(const std::string& storeSite, const std::string& bundle);

    void SetUpButton(platform::Button& button, const std::string& url);
    std::string GetStoreURL() const;
    std::string GetFacebookURL() const;
    std::string GetVkURL() const;
    std::string GetPrivacyURL() const;

    void onStart() override;
};

}  // namespace loghaul
