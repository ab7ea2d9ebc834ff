#pragma once

// One entry of the cross-promotion list: another game of the publisher.

#include <cstddef>
#include <string>
#include <string_view>

namespace loghaul {

struct CrossGame {
    std::string img;     // address of the banner picture
    std::string bundle;  // the Android package name, also the store id
    std::string iosId;   // read and kept, not used

    // The store page: "market://details?id=" followed by the bundle.
    std::string GetUrl() const;

    // Google Play refuses longer package names.
    static constexpr std::size_t kMaxPackageNameLength = 150;

    // An Android package name: two or more segments joined by single dots, each a letter followed
    // by letters, digits or '_'. Nothing else can reach a store address.
    static bool isPackageName(std::string_view text);
};

}  // namespace loghaul
