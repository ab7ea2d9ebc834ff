/*
 * Reads the promotion text in one pass and returns whatever was built, with warnings collected
 * instead of logged. Each line is cut out as a view, split into fields and checked. A good entry
 * is kept, a bad bundle costs only that entry, and a record without two fields rejects the whole
 * list.
 */
#include "outreach/CrossPromoList.h"

namespace loghaul {

namespace {

constexpr std::size_t kQuotedChars = 100;

// Outside text in a log line: quoted, and cut short.
std::string quoted(std::string_view text) {
    if (text.size() <= kQuotedChars) return "\"" + std::string(text) + "\"";
    return "\"" + std::string(text.substr(0, kQuotedChars)) + "...\" (" + std::to_string(text.size()) +
           " characters)";
}

std::vector<std::string_view> fields(std::string_view record) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    // Every separator closes a field, so empty fields are kept: "a;;b" gives "a", "" and "b", and
    // a trailing ';' adds an empty last field.
    for (std::size_t at = record.find_first_of(";,"); at != std::string_view::npos;
         at = record.find_first_of(";,", from)) {
        out.push_back(record.substr(from, at - from));
        from = at + 1;
    }
    out.push_back(record.substr(from));
    return out;
}

}  // namespace

CrossPromoList CrossPromoList::parse(std::string_view text) {
    CrossPromoList list;
    int skipped = 0;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find_first_of("\r\n", from);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view record = text.substr(from, end - from);
        // Stepping over one character is enough for CR LF: the LF then yields an empty record,
        // which is dropped below.
        from = end + 1;
        if (record.empty()) continue;

        // Only kept entries count towards the limit, and the check comes before splitting, so a
        // malformed record past the limit cannot reject the list.
        if (list.entries.size() == kMaxEntries) {
            list.warnings.push_back("CrossPromoBanner: the list has more than " +
                                    std::to_string(kMaxEntries) + " entries; the rest are ignored");
            break;
        }
        const auto f = fields(record);
        if (f.size() < 2) {
            list.warnings.push_back("CrossPromoBanner: a list record has fewer than two fields: " +
                                    quoted(record));
            list.entries.clear();
            list.ok = false;
            return list;
        }
        CrossGame game{std::string(f[0]), std::string(f[1]), f.size() > 2 ? std::string(f[2]) : ""};
        if (!CrossGame::isPackageName(game.bundle)) {
            // The count goes on past the named ones: 13 bad bundles give 10 warnings and a last
            // line saying 3 more.
            if (++skipped <= kNamedSkips)
                list.warnings.push_back(
                    "CrossPromoBanner: skipped an entry whose bundle is not a package name: " + quoted(f[1]));
            continue;
        }
        list.entries.push_back(std::move(game));
    }
    if (skipped > kNamedSkips)
        list.warnings.push_back("CrossPromoBanner: skipped " + std::to_string(skipped - kNamedSkips) +
                                " more entries whose bundle is not a package name");
    return list;
}

}  // namespace loghaul
