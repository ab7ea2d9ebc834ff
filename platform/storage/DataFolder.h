#pragma once

// The application's persistent data folder (saves, stored settings) and its package identifier.
// By default the folder is "loghaul" under the user's data home ($XDG_DATA_HOME, else
// ~/.local/share); the app's --data-dir replaces it. The folder is created when first asked for.

#include <filesystem>
#include <string>

namespace platform {

class DataFolder {
  public:
    // The folder, without a trailing separator, created (with its parents) on the first call for
    // each location. A folder that cannot be created is logged as an error and still returned, so
    // callers fail on their own file operations and report them.
    static std::string path();

    // Where the folder would be without an override, for the current environment.
    static std::filesystem::path defaultPath();

    // Replaces the location (the app's --data-dir); an empty path goes back to the default.
    static void setOverride(const std::filesystem::path& folder);

    // The application's package identifier, e.g. "com.loghaul.game".
    static std::string packageIdentifier();
    static void setPackageIdentifier(std::string id);

    static constexpr const char* kDefaultPackageIdentifier = "com.loghaul.game";
    static constexpr const char* kFolderName = "loghaul";
};

}  // namespace platform
