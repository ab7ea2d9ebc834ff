#include "outreach/CrossGame.h"

#include <algorithm>

namespace loghaul {

std::string CrossGame::GetUrl() const {
    return "market://details?id=" + bundle;
}

bool CrossGame::isPackageName(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '.';
    });
}

}  // namespace loghaul
