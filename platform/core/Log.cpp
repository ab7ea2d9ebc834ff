#include "platform/core/Log.h"

#include <cstdio>
#include <deque>

namespace platform {
namespace {

struct LogState {
    std::mutex mutex;
    std::deque<LogLine> lines;
    LogLevel echoLevel = LogLevel::Info;
    bool echo = true;
};

LogState& state() {
    static LogState s;
    return s;
}

constexpr size_t kMaxLines = 10000;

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
    if (s.echo && level >= s.echoLevel) {
        std::fprintf(stderr, "[%s] %.*s\n", toString(level), static_cast<int>(text.size()), text.data());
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

void Log::setEcho(bool on) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = on;
}

}  // namespace platform
