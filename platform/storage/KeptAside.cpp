/*
 * Renames files that could not be read to numbered copies beside the original and collects the
 * messages for the player. The numbers live in the file names alone: each call scans the folder
 * again, so the count carries on after a restart. The messages live in one list in memory, which
 * takeMessages() hands over and empties. Nothing here locks that list.
 */
#include "platform/storage/KeptAside.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"

namespace platform {
namespace {

constexpr const char* kMarker = ".damaged-";

std::vector<std::string>& pending() {
    static std::vector<std::string> messages;
    return messages;
}

// N of "<name>.damaged-N", or 0 when `candidate` is not such a copy of `name`.
long copyNumber(const std::string& candidate, const std::string& name) {
    const std::string prefix = name + kMarker;
    // A bare "<name>.damaged-" is refused here, because std::stol would throw on the empty rest.
    if (candidate.size() <= prefix.size() || candidate.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::string digits = candidate.substr(prefix.size());
    // Nine digits at most, so the largest number, 999999999, fits a long even where that has 32
    // bits. The digit test also refuses signs and spaces, which std::stol would accept.
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stol(digits);
}

std::vector<std::pair<long, std::filesystem::path>> numberedCopies(const std::filesystem::path& file) {
    std::vector<std::pair<long, std::filesystem::path>> out;
    const std::string name = file.filename().string();
    std::error_code ec;
    // A bare file name has an empty parent path, which cannot be listed, so the current folder is
    // named instead.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const long n = copyNumber(entry.path().filename().string(), name);
        if (n > 0) out.emplace_back(n, entry.path());
    }
    // Pairs sort by number first, so copy 10 comes after copy 9, where sorting by name would put
    // it before copy 2. keep() relies on the highest number being last.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

std::filesystem::path KeptAside::keep(const std::filesystem::path& file, const std::string& what,
                                      std::string* error) {
    auto copies = numberedCopies(file);
    const long next = copies.empty() ? 1 : copies.back().first + 1;
    const std::filesystem::path aside = file.string() + kMarker + std::to_string(next);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        if (error) *error = ec.message();
        return {};
    }
    // The new number is the highest, so adding it at the end keeps the list sorted without another
    // scan.
    copies.emplace_back(next, aside);
    // Removes from the oldest until kKeepAtMost are left. With copies 1, 2, 3 and the new 4, k = 0
    // passes (0 + 3 < 4) and copy 1 goes, then k = 1 stops the loop.
    for (std::size_t k = 0; k + kKeepAtMost < copies.size(); ++k) {
        std::error_code removeError;
        // remove_all, because a copy can be a folder that stood in the file's place. A failure is
        // only logged: the damaged file has already been moved.
        std::filesystem::remove_all(copies[k].second, removeError);
        if (removeError)
            Log::warning("old copy " + copies[k].second.string() + " not removed: " + removeError.message());
    }
    pending().push_back("Your " + what + " " + file.filename().string() +
                        " could not be read; it was kept as " + aside.string() + " and a new one started.");
    return aside;
}

void KeptAside::reportLeftAlone(const std::filesystem::path& file, const std::string& what,
                                const std::string& reason) {
    pending().push_back("Your " + what + " " + file.string() + " could not be read (" + reason +
                        "); it was left as it is and will not be saved over until the game restarts.");
}

std::vector<std::filesystem::path> KeptAside::copiesOf(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> out;
    for (auto& [n, path] : numberedCopies(file)) out.push_back(std::move(path));
    return out;
}

std::vector<std::string> KeptAside::takeMessages() {
    return std::exchange(pending(), {});
}

bool KeptAside::hasMessages() {
    return !pending().empty();
}

}  // namespace platform
