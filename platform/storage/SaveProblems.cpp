/*
 * Keeps track of which files failed their last write and which messages the player has already
 * had. failed() and succeeded() feed it, and takeMessage() hands out at most one pending text. The
 * texts themselves are compared, so two files that fail with the same words count as one problem.
 * The memory of shown texts lasts until no file is failing any more. One mutex guards all of it.
 */
#include "platform/storage/SaveProblems.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace platform {
namespace {

struct State {
    std::mutex mutex;
    std::map<std::filesystem::path, int> failing;
    std::set<std::string> shown;  // since the last time every file was written
    std::string pending;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

// Takes no lock, so failed() and takeMessage() can call it while they hold the mutex. The
// full-disk text names no file and the permission text only the folder, which lets several files
// share one message.
std::string SaveProblems::messageFor(const std::filesystem::path& file, int errorCode) {
    const std::string folder = file.parent_path().string();
    const std::string name = file.filename().string();
    switch (errorCode) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return "Could not save: the disk is full";
        case EACCES:
        case EPERM:
            return "Could not save: no permission to write " + folder;
        case EROFS:
            return "Could not save: " + folder + " is read-only";
        case ENOENT:
        case ENOTDIR:
            return "Could not save: the folder " + folder + " is missing";
        case EISDIR:
            return "Could not save: a folder is in the way of " + name + " in " + folder;
        default:
            return "Could not save " + name + ": " + std::strerror(errorCode);
    }
}

void SaveProblems::failed(const std::filesystem::path& file, int errorCode) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.failing[file] = errorCode;
    std::string message = messageFor(file, errorCode);
    // A newer problem replaces one not yet taken. A text already shown leaves the pending one
    // alone, so retries stay silent.
    if (!s.shown.count(message)) s.pending = std::move(message);
}

void SaveProblems::succeeded(const std::filesystem::path& file) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Goes on only when this file was failing and was the last one. While another still fails, the
    // shown texts must stay, or its next retry would be announced again.
    if (s.failing.erase(file) == 0 || !s.failing.empty()) return;
    s.shown.clear();
    // A failure that mends before anyone took its message is never shown.
    s.pending.clear();
}

bool SaveProblems::failing() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return !s.failing.empty();
}

std::string SaveProblems::takeMessage() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.pending.empty()) return {};
    // Told once that saving fails: the other files failing now, however they fail, are told too.
    s.shown.insert(s.pending);
    // If one file fails with ENOSPC and another with EACCES, the pending text is shown and both
    // texts are marked, so neither file's retry brings up a second message.
    for (const auto& [file, code] : s.failing) s.shown.insert(messageFor(file, code));
    return std::exchange(s.pending, {});
}

void SaveProblems::clear() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.failing.clear();
    s.shown.clear();
    s.pending.clear();
}

}  // namespace platform
