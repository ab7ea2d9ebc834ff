#pragma once

#include <filesystem>
#include <string>

namespace loghaul::content {

// The folder of the designer's data files (levels.json, truck.json, ...), found relative to the
// running program: <prefix>/share/loghaul next to <prefix>/bin when installed or unpacked, and in the
// build tree a link beside build/bin to the source's content/data.
class GameDataFolder {
  public:
    // The file whose absence means the whole folder is missing.
    static constexpr const char* kCheckedFile = "levels.json";

    // The folder for a program in `programFolder`.
    static std::filesystem::path forProgram(const std::filesystem::path& programFolder);
    // The folder for this process's program (the same value every call).
    static const std::filesystem::path& path();

    // Empty when kCheckedFile is in `folder`; otherwise one line for the player that names the file,
    // where it was looked for and the program it was looked for from.
    static std::string problem(const std::filesystem::path& folder, const std::filesystem::path& program);
    // problem() for this process's folder and program.
    static std::string problem();
};

}  // namespace loghaul::content
