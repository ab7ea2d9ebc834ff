/*
 * Appends lines to one file and keeps a running byte count in size_, so the cap is checked without
 * asking the file system each time. A null file_ means closed: fail leaves it so after an error,
 * and writeLine then drops lines until open succeeds again.
 */
#include "platform/core/LogFile.h"

#include <cerrno>
#include <cstring>

namespace platform {

LogFile::~LogFile() {
    close();
}

std::filesystem::path LogFile::rotatedPath(const std::filesystem::path& file) {
    std::filesystem::path p = file;
    p += ".1";
    return p;
}

bool LogFile::open(const std::filesystem::path& file, std::uintmax_t cap, std::string& error) {
    close();
    path_ = file;
    cap_ = cap;
    // The "e" sets close-on-exec, so programs started by this process don't inherit the log.
    file_ = std::fopen(file.c_str(), "ae");
    if (!file_) {
        error = "cannot open " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    std::error_code ec;
    const std::uintmax_t existing = std::filesystem::file_size(file, ec);
    // Counts what earlier runs left in the file towards the cap.
    size_ = ec ? 0 : existing;
    return true;
}

void LogFile::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void LogFile::fail(const std::string& what) {
    std::fprintf(stderr, "[error] log file %s: %s; the log goes on without it\n", path_.c_str(),
                 what.c_str());
    close();
}

bool LogFile::rotate() {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    std::filesystem::rename(path_, rotatedPath(path_), ec);
    // A file that cannot be moved aside is started over, so the cap still holds.
    file_ = std::fopen(path_.c_str(), ec ? "we" : "ae");
    if (!file_) {
        fail(std::string("cannot reopen after rotation: ") + std::strerror(errno));
        return false;
    }
    if (ec) {
        std::fprintf(stderr, "[warning] log file %s could not be moved aside (%s); started over\n",
                     path_.c_str(), ec.message().c_str());
    }
    size_ = 0;
    return true;
}

void LogFile::writeLine(std::string_view line) {
    if (!file_) return;
    const std::uintmax_t bytes = line.size() + 1;
    // With a cap of 100 and 95 bytes written, "hello" plus its newline makes 101 and rotates,
    // while "hell" just fits. An empty file is never rotated, so a line longer than the cap is
    // still written.
    if (size_ > 0 && size_ + bytes > cap_ && !rotate()) return;
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fputc('\n', file_) == EOF ||
        std::fflush(file_) != 0) {
        fail(std::string("write failed: ") + std::strerror(errno));
        return;
    }
    size_ += bytes;
}

}  // namespace platform
