#pragma once

// One game per data folder: an advisory lock (flock) on a file in the folder, held while the
// object lives (the game holds it for the whole process). Two games on one folder would write over
// each other's saves and settings; the second is told which process holds the folder.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class InstanceLock {
  public:
    static constexpr const char* kFileName = "loghaul.lock";

    struct Result {
        std::unique_ptr<InstanceLock> lock;  // null when not taken
        bool heldElsewhere = false;          // another process holds the folder
        std::optional<long> holder;          // its process id, when the lock file names it
        std::string error;                   // why the lock could not be tried at all
    };

    // Takes the lock on `folder` without waiting.
    static Result acquire(const std::filesystem::path& folder);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    const std::filesystem::path& file() const { return file_; }

  private:
    InstanceLock(int fd, std::filesystem::path file) : fd_(fd), file_(std::move(file)) {}

    int fd_;
    std::filesystem::path file_;
};

}  // namespace platform
