/*
 * Converts banner positions to and from their names through one shared table, so both directions
 * agree.
 */
#include "platform/ads/AdSdk.h"

#include <array>
#include <utility>

namespace platform {

namespace {
// A new enumerator needs a row here and a larger array size; without it, its name would not parse
// and it would print as "?".
constexpr std::array<std::pair<AdBannerPosition, const char*>, 9> kNames{{
    {AdBannerPosition::TopLeft, "TopLeft"},
    {AdBannerPosition::TopCenter, "TopCenter"},
    {AdBannerPosition::TopRight, "TopRight"},
    {AdBannerPosition::Centered, "Centered"},
    {AdBannerPosition::CenterLeft, "CenterLeft"},
    {AdBannerPosition::CenterRight, "CenterRight"},
    {AdBannerPosition::BottomLeft, "BottomLeft"},
    {AdBannerPosition::BottomCenter, "BottomCenter"},
    {AdBannerPosition::BottomRight, "BottomRight"},
}};
}  // namespace

bool parseAdBannerPosition(const std::string& text, AdBannerPosition& out) {
    // The match is exact, including case, and out keeps its old value when nothing matches, so a
    // caller can preset a default.
    for (const auto& [position, name] : kNames)
        if (text == name) {
            out = position;
            return true;
        }
    return false;
}

const char* toString(AdBannerPosition position) {
    for (const auto& [p, name] : kNames)
        if (p == position) return name;
    return "?";
}

}  // namespace platform
