#pragma once

// What the player is told about failed saves. The writers of save files (stored settings, the
// game-data and profile files) report each write here; the interface takes one short message per
// new problem. Retries, and the other files failing at the time the message is taken, add
// nothing, so the player reads it once; once every failing file has been written again, a later
// failure is news again. The details go to the log
// by the writers themselves.

#include <filesystem>
#include <string>

namespace platform {

class SaveProblems {
  public:
    // The last write of `file` failed with errno `errorCode`.
    static void failed(const std::filesystem::path& file, int errorCode);
    // The last write of `file` succeeded.
    static void succeeded(const std::filesystem::path& file);

    // Some save file's last write failed.
    static bool failing();
    // The message not yet shown to the player, once; empty when there is none.
    static std::string takeMessage();

    // For the player: "Could not save: the disk is full", "Could not save: no permission to
    // write /home/.../loghaul", ...
    static std::string messageFor(const std::filesystem::path& file, int errorCode);

    // Forgets every problem (a new data folder, between tests).
    static void clear();
};

}  // namespace platform
