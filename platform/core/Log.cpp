/*
 * Sends each log line to a capped memory buffer and, when wanted, to stderr and a log file. All
 * state sits in one LogState, made on first use, and write holds its mutex throughout, so lines
 * from different threads don't mix. That mutex isn't recursive: code that holds it must not call
 * another Log function that locks it.
 */
#include "platform/core/Log.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <deque>

#include "platform/core/LogFile.h"
#include "platform/core/RichText.h"

namespace platform {
namespace {

struct LogState {
    std::mutex mutex;
    std::deque<LogLine> lines;
    LogLevel echoLevel = LogLevel::Info;
    bool echo = true;
    LogFile file;
};

LogState& state() {
    static LogState s;
    return s;
}

constexpr size_t kMaxLines = 10000;

std::string localTime(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    // strftime returns 0 when the result doesn't fit and leaves the buffer unspecified, so that
    // case gives an empty string.
    return std::strftime(buf, sizeof buf, format, &tm) ? buf : "";
}

}  // namespace

const char* toString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    const bool echo = s.echo && level >= s.echoLevel;
    // Tags are stripped only if the plain text has a reader. The echo level limits stderr alone:
    // at Error, a warning still reaches an open file and the buffer.
    if (echo || s.file.isOpen()) {
        const std::string plain = stripRichTextTags(text);
        if (echo) std::fprintf(stderr, "[%s] %s\n", toString(level), plain.c_str());
        s.file.writeLine(localTime("%H:%M:%S") + " [" + toString(level) + "] " + plain);
    }
    s.lines.push_back({level, std::string(text)});
    if (s.lines.size() > kMaxLines) s.lines.pop_front();
}

std::vector<LogLine> Log::lines() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return {s.lines.begin(), s.lines.end()};
}

void Log::clear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.lines.clear();
}

bool Log::contains(std::string_view fragment, LogLevel level) {
    // lines() returns a copy and has released the lock by now, so a long search doesn't hold up
    // writers.
    for (const auto& l : lines())
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

int Log::count(std::string_view fragment) {
    int n = 0;
    for (const auto& l : lines())
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

void Log::setEchoLevel(LogLevel level) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echoLevel = level;
}

bool Log::openFile(const std::filesystem::path& file, std::uintmax_t cap) {
    std::string error;
    {
        // This block ends the lock before the warning below, which takes the same mutex and would
        // otherwise deadlock.
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (s.file.open(file, cap, error)) {
            s.file.writeLine("---- " + localTime("%Y-%m-%d %H:%M:%S") + ", process " +
                             std::to_string(getpid()) + " ----");
            return true;
        }
    }
    warning("The log goes to stderr only: " + error);
    return false;
}

void Log::closeFile() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.file.close();
}

void Log::setEcho(bool on) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = on;
}

}  // namespace platform
