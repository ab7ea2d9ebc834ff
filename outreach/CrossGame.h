#pragma once

// One entry of the cross-promotion list: another game of the publisher.

#include <string>

namespace loghaul {

struct CrossGame {
    std::string img;     // address of the banner picture
    std::string bundle;  // the Android package name, also the store id
    std::string iosId;   // read and kept, not used

    // The store page: "market://details?id=" followed by the bundle.
    std::string GetUrl() const;

    // Letters, digits, '_' and '.', not empty: nothing else can reach a store address.
    static bool isPackageName(const std::string& text);
};

}  // namespace loghaul
