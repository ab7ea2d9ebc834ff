#pragma once

// Save files the game cannot read are moved out of the way, never deleted or written over: the
// player's progress may still be in them. Each move (or a file left in place because it could not
// even be opened) leaves a message for the player, shown once by the start menu. Main thread only.

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class KeptAside {
  public:
    // Copies kept per file; older ones are removed when a newer one is kept.
    static constexpr int kKeepAtMost = 3;

    // Renames `file` (a file or a folder in its place) to "<file>.damaged-N", N one above the
    // highest such copy, and removes the oldest copies past kKeepAtMost. `what` names the file for
    // the player ("save", "settings"). Returns the new path, or an empty one when the rename
    // failed (`error` then says why; no message is left: the file stays where it was).
    static std::filesystem::path keep(const std::filesystem::path& file, const std::string& what,
                                      std::string* error = nullptr);

    // A file that exists but cannot be read (no permission, an I/O error): it stays as it is, and
    // the player is told that this run will not save over it.
    static void reportLeftAlone(const std::filesystem::path& file, const std::string& what,
                                const std::string& reason);

    // The kept copies of `file`, oldest first.
    static std::vector<std::filesystem::path> copiesOf(const std::filesystem::path& file);

    // The messages not yet shown; taking them empties the list.
    static std::vector<std::string> takeMessages();
    static bool hasMessages();
};

}  // namespace platform
