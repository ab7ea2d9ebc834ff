#pragma once

// The promotion list as read from the server's text, a pure function of that text so it can run
// on the download's worker thread. The list comes from outside: it is bounded in bytes (by the
// download) and in entries, and an entry whose bundle is not a package name is skipped.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "outreach/CrossGame.h"

namespace loghaul {

struct CrossPromoList {
    // A publisher's list is a few lines: 64 KB holds some 600 entries with long picture
    // addresses, 1,000 is more than any publisher has games.
    static constexpr std::size_t kMaxBytes = 64 * 1024;
    static constexpr std::size_t kMaxEntries = 1000;
    // Skipped entries named in the log one by one; the rest are counted in one line.
    static constexpr int kNamedSkips = 10;

    bool ok = true;  // false, with no entries, when a record has fewer than two fields
    std::vector<CrossGame> entries;
    std::vector<std::string> warnings;  // for the main thread to log, in order

    // Records end at CR or LF (empty ones skipped); fields are separated by ';' or ',' and taken
    // as they are: img, bundle and an optional iosId, further fields ignored.
    static CrossPromoList parse(std::string_view text);
};

}  // namespace loghaul
