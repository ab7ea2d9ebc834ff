/*
 * Locates the data folder from the running executable's own path and words the message for when
 * the folder is not usable. The parent folder of the program is joined with the build-time
 * relative path LOGHAUL_DATA_FROM_BIN, and the first result is kept for the life of the process.
 */
#include "content/data/GameDataFolder.h"

#include <system_error>

namespace loghaul::content {
namespace {

std::filesystem::path programPath() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without /proc the working folder is the best guess left, and the message then says so.
    if (ec) return std::filesystem::current_path(ec) / "loghaul";
    return exe;
}

}  // namespace

std::filesystem::path GameDataFolder::forProgram(const std::filesystem::path& programFolder) {
    // The join is purely textual: ".." parts are folded without touching the disk, so the folder
    // need not exist and links stay unresolved.
    return (programFolder / LOGHAUL_DATA_FROM_BIN).lexically_normal();
}

const std::filesystem::path& GameDataFolder::path() {
    // Worked out once, on the first call, so a later change of working folder cannot move it.
    static const std::filesystem::path folder = forProgram(programPath().parent_path());
    return folder;
}

std::string GameDataFolder::problem(const std::filesystem::path& folder,
                                    const std::filesystem::path& program) {
    std::error_code ec;
    // The error_code overload makes a failed lookup count as missing instead of throwing.
    if (std::filesystem::is_regular_file(folder / kCheckedFile, ec)) return {};
    return std::string("The game's data is missing: ") + kCheckedFile + " is not in " + folder.string() +
           " (looked for as " + LOGHAUL_DATA_FROM_BIN + " from the program " + program.string() + ")";
}

std::string GameDataFolder::problem() {
    return problem(path(), programPath());
}

}  // namespace loghaul::content
