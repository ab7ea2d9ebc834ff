/*
 * Works out which folder holds the saves, makes sure it exists and remembers the package
 * identifier. One mutex-guarded state is shared by the whole process. path() picks the override or
 * the default, brings it to one spelling and compares it with the last location it created, so the
 * disk work is done when the location changes and not on each call. setOverride() creates nothing
 * itself: the next path() sees the new location and does it.
 */
#include "platform/storage/DataFolder.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SaveProblems.h"

namespace platform {
namespace {

struct State {
    std::mutex mutex;
    // Empty means no override, in which case path() asks defaultPath().
    std::filesystem::path override;
    std::filesystem::path created;  // the last location made sure of
    std::filesystem::path failed;   // the last location that could not be made (reported once)
    std::string packageIdentifier = DataFolder::kDefaultPackageIdentifier;
};

State& state() {
    static State s;
    return s;
}

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    // The user database is asked when HOME is unset or relative, for a relative home would move
    // with the working directory.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return std::filesystem::current_path();
}

}  // namespace

std::filesystem::path DataFolder::defaultPath() {
    // Relative values of XDG_DATA_HOME are invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / kFolderName;
    return homeFolder() / ".local" / "share" / kFolderName;
}

std::string DataFolder::path() {
    auto& s = state();
    // Held through creation and sweep, so a second thread asking meanwhile gets the path after
    // both are done.
    std::lock_guard lock(s.mutex);
    std::filesystem::path folder = s.override.empty() ? defaultPath() : s.override;
    folder = folder.lexically_normal();
    // "/data/x/" ends in an empty file name and becomes "/data/x", so both spellings match the
    // same remembered folder. The root "/" has no relative part and stays as it is.
    if (folder.has_relative_path() && !folder.has_filename()) folder = folder.parent_path();
    if (folder != s.created) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec || !std::filesystem::is_directory(folder)) {
            // A failed location is tried again on each call, since it never becomes `created`, but
            // it is logged once.
            if (folder == s.failed) return folder.string();
            s.failed = folder;
            Log::error("Cannot create the data folder " + folder.string() + ": " +
                       (ec ? ec.message() : std::string("a file of that name is in the way")));
        } else {
            s.created = folder;
            // Before this process writes anything there: what killed writes left is swept away.
            if (const int n = removeStaleTemporaryFiles(folder); n > 0)
                Log::info("Removed " + std::to_string(n) + " unfinished save file(s) from " +
                          folder.string());
        }
    }
    return folder.string();
}

void DataFolder::setOverride(const std::filesystem::path& folder) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::error_code ec;
    // A relative folder is tied to the working directory of this moment, so a later change of
    // directory does not move the saves.
    s.override = folder.empty() ? folder : std::filesystem::absolute(folder, ec);
    if (ec) s.override = folder;
    // The problems of the old folder's files are not this one's.
    SaveProblems::clear();
}

std::string DataFolder::packageIdentifier() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.packageIdentifier;
}

void DataFolder::setPackageIdentifier(std::string id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.packageIdentifier = std::move(id);
}

}  // namespace platform
