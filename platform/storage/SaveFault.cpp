/*
 * Makes a chosen step of a save fail, or kills the process there, as LOGHAUL_FAULT asks. The
 * variable is parsed into one plan at the first call of before(), and later changes to it have no
 * effect. Each call whose step matches the plan raises one process-wide counter, and that number
 * decides the outcome.
 */
#include "platform/storage/SaveFault.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/core/Log.h"

namespace platform::savefault {
namespace {

struct Plan {
    bool on = false;
    Step step = Step::Write;
    bool kill = false;  // else the disk is full from then on
    long at = 0;
};

Plan parse(const char* value) {
    Plan p;
    // Unset and empty both mean no fault, without a log line.
    if (!value || !*value) return p;
    const std::string text = value;
    struct Kind {
        const char* prefix;
        Step step;
        bool kill;
    };
    static constexpr Kind kKinds[] = {{"kill-at-rename:", Step::Rename, true},
                                      {"kill-at-fsync:", Step::Fsync, true},
                                      {"disk-full-at-write:", Step::Write, false}};
    for (const Kind& k : kKinds) {
        const std::string prefix = k.prefix;
        if (text.rfind(prefix, 0) != 0) continue;
        char* end = nullptr;
        const long n = std::strtol(text.c_str() + prefix.size(), &end, 10);
        // "kill-at-fsync:" gives 0 and "kill-at-fsync:2x" leaves the "x" unread. Both end in the
        // error below, with the plan still off.
        if (n < 1 || *end != '\0') break;
        p = {true, k.step, k.kill, n};
        Log::warning("LOGHAUL_FAULT=" + text + ": saves will fail on purpose");
        return p;
    }
    Log::error("LOGHAUL_FAULT='" + text + "' is not understood; no fault is injected");
    return p;
}

const char* nameOf(Step s) {
    switch (s) {
        case Step::Write:
            return "write";
        case Step::Fsync:
            return "fsync";
        case Step::Rename:
            return "rename";
    }
    return "?";
}

}  // namespace

int before(Step step, const char* file) {
    static const Plan plan = parse(std::getenv("LOGHAUL_FAULT"));
    if (!plan.on || step != plan.step) return 0;
    static std::atomic<long> count{0};
    // Atomic, so saves on several threads each get a number of their own and just one of them can
    // be the Nth.
    const long n = ++count;
    if (n < plan.at) return 0;
    // With disk-full-at-write:3, writes 1 and 2 go on, and 3, 4 and later ones get ENOSPC.
    if (!plan.kill) return ENOSPC;
    if (n > plan.at) return 0;
    Log::warning(std::string("LOGHAUL_FAULT: killed at ") + nameOf(step) + " " + std::to_string(n) + " of " +
                 file);
    ::kill(::getpid(), SIGKILL);
    return 0;
}

}  // namespace platform::savefault
