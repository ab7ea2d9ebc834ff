#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The process log: every line goes into a buffer tests can read, exactly as written, and to stderr
// (unless muted) and the log file (once opened) as plain text, without its rich-text tags.
class Log {
  public:
    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    // Lines written since the last clear(), oldest first (the buffer keeps the newest 10,000).
    static std::vector<LogLine> lines();
    static void clear();
    static bool contains(std::string_view fragment, LogLevel level);
    static int count(std::string_view fragment);

    // Lines below this level are not echoed to stderr (they are still buffered).
    static void setEchoLevel(LogLevel level);
    static void setEcho(bool on);

    // Appends every later line, of every level, to `file` (capped and rotated: LogFile). False,
    // with the reason on stderr and in the buffer, when it cannot be opened.
    static bool openFile(const std::filesystem::path& file, std::uintmax_t cap = 1024 * 1024);
    static void closeFile();
};

const char* toString(LogLevel level);

}  // namespace platform
