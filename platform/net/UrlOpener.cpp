/*
 * Sends an address to the installed hook, or to a desktop backend when there is none. The backend
 * first has systemAddressFor() check and rewrite the address, then starts the opener program
 * through two forks and an exec. The parent waits just long enough to learn whether that exec
 * worked, not for the opener to end. The hook and the program name live in one static State,
 * changed without a lock.
 */
#include "platform/net/UrlOpener.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Log.h"

namespace platform {
namespace {

struct State {
    UrlOpener::Hook hook;
    std::string program = "xdg-open";
};

State& state() {
    static State s;
    return s;
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

constexpr size_t kMaxLength = 8192;

}  // namespace

bool UrlOpener::open(const std::string& url) {
    auto& hook = state().hook;
    return hook ? hook(url) : openWithSystem(url);
}

void UrlOpener::setHook(Hook hook) {
    state().hook = std::move(hook);
}

void UrlOpener::setSystemProgram(std::string program) {
    state().program = std::move(program);
}

std::string UrlOpener::systemAddressFor(const std::string& url) {
    if (url.empty() || url.size() > kMaxLength) return "";
    // Read as unsigned, so the bytes of UTF-8 text count as 0x80 and up and are not taken for
    // control characters.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f || c == ' ') return "";
    auto colon = url.find(':');
    if (colon == std::string::npos) return "";
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme == "http" || scheme == "https") return url.size() > colon + 3 ? url : "";
    const std::string marketPrefix = "market://details?id=";
    // The prefix matches in any case, while the id after it is copied unchanged.
    if (lower(url.substr(0, marketPrefix.size())) == marketPrefix && url.size() > marketPrefix.size())
        return "https://play.google.com/store/apps/details?id=" + url.substr(marketPrefix.size());
    return "";
}

bool UrlOpener::openWithSystem(const std::string& url) {
    const std::string address = systemAddressFor(url);
    if (address.empty()) {
        Log::warning("Not opening \"" + url + "\": only http, https and market addresses are opened");
        return false;
    }
    // A local copy, which argv points into, so it has to outlive the exec.
    const std::string program = state().program;
    // Built before fork: between fork and exec only async-signal-safe calls are made.
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(address.c_str()), nullptr};

    // The opener runs as a grandchild, so nothing waits for it and no zombie is left; a pipe that
    // closes on exec tells whether the exec worked.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        Log::error(std::string("Cannot open an address: pipe failed: ") + std::strerror(errno));
        return false;
    }
    pid_t child = ::fork();
    if (child < 0) {
        int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        Log::error(std::string("Cannot open an address: fork failed: ") + std::strerror(err));
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        // The child exits right after this fork, so the grandchild is adopted and reaped
        // elsewhere.
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            int devnull = ::open("/dev/null", O_RDONLY);
            if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
            // The opener inherits none of the game's files or sockets.
            ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
            ::execvp(argv[0], argv);
            // Reached only when exec failed. The pipe is still open, as close_range merely marked
            // it to close on exec, so the error number can be sent to the parent.
            int err = errno;
            [[maybe_unused]] auto n = ::write(report[1], &err, sizeof err);
            ::_exit(127);
        }
        if (grandchild < 0) {
            int err = errno;
            [[maybe_unused]] auto n = ::write(report[1], &err, sizeof err);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    // A signal can interrupt the wait, which is then simply repeated.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    do {
        // Blocks until the exec closes the last write end, giving 0 bytes, or until an error
        // number arrives from a failed fork or exec. The parent's own write end must be closed
        // before this, or the read would never end.
        n = ::read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n > 0) {
        Log::error("Cannot open an address: cannot start " + program + ": " + std::strerror(err));
        return false;
    }
    Log::info("Opened " + address + " with " + program);
    return true;
}

}  // namespace platform
