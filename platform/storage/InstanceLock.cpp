#include "platform/storage/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

std::optional<long> readPid(int fd) {
    char buf[32] = {};
    const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return std::nullopt;
    char* end = nullptr;
    const long pid = std::strtol(buf, &end, 10);
    if (end == buf || pid <= 0) return std::nullopt;
    return pid;
}

}  // namespace

InstanceLock::Result InstanceLock::acquire(const std::filesystem::path& folder) {
    Result r;
    const std::filesystem::path file = folder / kFileName;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        r.error = "cannot open " + file.string() + ": " + std::strerror(errno);
        return r;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            r.heldElsewhere = true;
            r.holder = readPid(fd);
        } else {
            r.error = "cannot lock " + file.string() + ": " + std::strerror(err);
        }
        ::close(fd);
        return r;
    }
    // The holder's id, for the message a second game shows.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
        r.error = "cannot write " + file.string() + ": " + std::strerror(errno);
    r.lock.reset(new InstanceLock(fd, file));
    return r;
}

InstanceLock::~InstanceLock() {
    // The file stays: removing it could let a third game lock a new file while a second one still
    // waits on the old one.
    ::close(fd_);
}

}  // namespace platform
