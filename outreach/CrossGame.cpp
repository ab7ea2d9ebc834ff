/*
 * Builds the store address of a promoted game and checks, character by character, that a text has
 * the form of an Android package name.
 */
#include "outreach/CrossGame.h"

namespace loghaul {

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string CrossGame::GetUrl() const {
    return "market://details?id=" + bundle;
}

bool CrossGame::isPackageName(std::string_view text) {
    if (text.size() > kMaxPackageNameLength) return false;
    int segments = 0;
    bool atSegmentStart = true;
    // "com.example" passes with two segments; "com" has too few, "com." ends still waiting for a
    // segment, and so does an empty text.
    for (char c : text) {
        if (atSegmentStart) {
            if (!isLetter(c)) return false;  // also refuses an empty segment: a leading, doubled or final dot
            atSegmentStart = false;
            ++segments;
        } else if (c == '.') {
            atSegmentStart = true;
        } else if (!isLetter(c) && !isDigit(c) && c != '_') {
            return false;
        }
    }
    return !atSegmentStart && segments >= 2;
}

}  // namespace loghaul
