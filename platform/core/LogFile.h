#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// A size-capped log file: lines are appended and flushed one by one; a line that would take the
// file past its cap first moves it aside to NAME.1 (replacing the older one), so the logs of a
// machine never take more than about twice the cap. Not thread-safe: the process log locks.
class LogFile {
  public:
    static constexpr std::uintmax_t kDefaultCap = 1024 * 1024;

    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens `file` for appending. False, with the reason in `error`, when it cannot be opened.
    bool open(const std::filesystem::path& file, std::uintmax_t cap, std::string& error);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }
    std::uintmax_t size() const { return size_; }

    // Appends `line` and a newline. A failed write or rotation is reported once on stderr (the
    // log cannot log about itself) and ends the file.
    void writeLine(std::string_view line);

    // Where the rotated file of `file` goes.
    static std::filesystem::path rotatedPath(const std::filesystem::path& file);

  private:
    bool rotate();
    void fail(const std::string& what);

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    std::uintmax_t cap_ = kDefaultCap;
    std::uintmax_t size_ = 0;
};

}  // namespace platform
