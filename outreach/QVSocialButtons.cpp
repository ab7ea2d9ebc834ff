/*
 * Builds the share and privacy addresses once, at start, and ties each to its button. The package
 * identifier is read first and feeds both the store link inside the share addresses and the
 * account lookup for the privacy page. Buttons that are not assigned are passed over.
 */
#include "outreach/QVSocialButtons.h"

#include "platform/core/Log.h"
#include "platform/net/UrlOpener.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/Button.h"

namespace loghaul {

namespace {

// Percent-encodes everything but RFC 3986's unreserved characters, so a title with '&', '#' or
// spaces stays one query value and the address stays one the opener accepts.
std::string encodeQueryValue(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a negative char shifted right would index outside kHex. '&' is
    // 0x26, so it becomes "%26"; a UTF-8 letter is encoded byte by byte.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

void QVSocialButtons::onStart() {
    // Must come before the Get...URL calls, which all depend on bundle.
    bundle = platform::DataFolder::packageIdentifier();
    if (privacyButton) SetUpButton(*privacyButton, GetPrivacyURL());
    if (facebookButton) SetUpButton(*facebookButton, GetFacebookURL());
    if (vkButton) SetUpButton(*vkButton, GetVkURL());
}

void QVSocialButtons::SetUpButton(platform::Button& button, const std::string& url) {
    button.onClick.add(
        [url] {
            if (!platform::UrlOpener::open(url))
                platform::Log::warning("QVSocialButtons: could not open \"" + url + "\"");
        },
        this);
}

std::string QVSocialButtons::storePage(const std::string& storeSite, const std::string& bundle) {
    return storeSite + "/store/apps/details?id=" + bundle;
}

std::string QVSocialButtons::GetStoreURL() const {
    return storePage(storeSite, bundle);
}

std::string QVSocialButtons::GetFacebookURL() const {
    return facebookShareSite + "/sharer.php?u=" + GetStoreURL();
}

std::string QVSocialButtons::GetVkURL() const {
    std::string url = vkShareSite + "/share.php?url=" + GetStoreURL();
    if (!title.empty()) url += "&title=" + encodeQueryValue(title);
    if (!description.empty()) url += "&description=" + encodeQueryValue(description);
    return url;
}

std::string QVSocialButtons::GetPrivacyURL() const {
    // A shorter identifier cannot match and goes straight to the error. If two accounts share a
    // prefix, the first in the table wins.
    if (bundle.size() >= kPrefixLength) {
        const std::string prefix = bundle.substr(0, kPrefixLength);
        for (const Account& a : accounts)
            if (a.prefix == prefix) return a.privacyUrl;
    }
    platform::Log::error("Quorvant.Utilites.QVSocialButtons: Unknown account");
    return "";
}

}  // namespace loghaul
