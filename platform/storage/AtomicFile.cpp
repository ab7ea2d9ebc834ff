/*
 * Replaces files so that a reader finds either the old content or the new, never a mixture. The
 * bytes go to a temporary file in the target's folder, are flushed and then renamed over the
 * target; a failure up to the rename removes the temporary and leaves the target alone. A process
 * that dies midway leaves its temporary behind, and removeStaleTemporaryFiles finds it by the
 * process id in its name. The savefault calls mark the steps at which a fault can be brought in.
 */
#include "platform/storage/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "platform/storage/SaveFault.h"

namespace platform {
namespace {

// Takes the error number as a value because building the message may itself change errno.
void setError(std::string* error, const std::string& what, const std::filesystem::path& path, int err) {
    if (error) *error = what + " " + path.string() + ": " + std::strerror(err);
}

// Every piece in order, in as few calls as the system allows; a short write goes on where it stopped.
bool writeAll(int fd, std::span<const std::span<const std::uint8_t>> pieces) {
    std::vector<iovec> io;
    io.reserve(pieces.size());
    // Points at the caller's memory without copying it. The const_cast only satisfies iovec, since
    // writev does not modify the data.
    for (const auto& p : pieces)
        if (!p.empty()) io.push_back({const_cast<std::uint8_t*>(p.data()), p.size()});
    std::size_t first = 0;
    while (first < io.size()) {
        // The system refuses more than IOV_MAX pieces in one call.
        const int count = static_cast<int>(std::min<std::size_t>(io.size() - first, IOV_MAX));
        ssize_t n = ::writev(fd, io.data() + first, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // With pieces of 10 and 20 bytes and 15 written, the first is passed over and the second
        // goes on 5 bytes in with 15 left.
        auto left = static_cast<std::size_t>(n);
        while (first < io.size() && left >= io[first].iov_len) left -= io[first++].iov_len;
        if (left > 0) {
            io[first].iov_base = static_cast<std::uint8_t*>(io[first].iov_base) + left;
            io[first].iov_len -= left;
        }
    }
    return true;
}

constexpr const char* kTempMarker = ".tmp-";
// Names taken by files of earlier processes are skipped; past this many the folder is unusable.
constexpr int kTempNameAttempts = 64;

// Unique within the process and, with the process id, across processes running at once.
std::filesystem::path tempPathFor(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    auto name = path.filename().string() + kTempMarker + std::to_string(::getpid()) + "-" +
                std::to_string(counter.fetch_add(1));
    // The same folder means the same file system in ordinary use, which rename needs.
    return path.parent_path() / name;
}

// The writer's process id in a temporary file's name ("NAME.tmp-PID-N"), or 0 when it is not one.
pid_t writerOf(const std::string& name) {
    // The last marker counts, so for "a.tmp-b.tmp-12-3" the writer is 12.
    const auto at = name.rfind(kTempMarker);
    if (at == std::string::npos || at == 0) return 0;
    const std::string rest = name.substr(at + std::strlen(kTempMarker));
    const auto dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == rest.size()) return 0;
    // Anything but digits around the first dash, a second dash included, means the name is not one
    // of ours and the file must not be removed.
    for (size_t k = 0; k < rest.size(); ++k)
        if (k != dash && (rest[k] < '0' || rest[k] > '9')) return 0;
    try {
        // stol throws when the digits overflow a long. Zero is refused because kill would take it
        // for a process group.
        const long pid = std::stol(rest.substr(0, dash));
        return pid > 0 && pid <= 0x7fffffffL ? static_cast<pid_t>(pid) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

bool running(pid_t pid) {
    // Signal 0 only asks whether the process exists; EPERM means it does but belongs to someone
    // else.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Makes the rename itself durable; failure here is not fatal (the data is already on disk).
void syncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which stands for the current folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    savefault::before(savefault::Step::Fsync, folder.c_str());
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::string* error, int* errorCode) {
    const std::span<const std::uint8_t> one[] = {bytes};
    return writeFileAtomically(path, std::span<const std::span<const std::uint8_t>>(one), error, errorCode);
}

bool writeFileAtomically(const std::filesystem::path& path,
                         std::span<const std::span<const std::uint8_t>> pieces, std::string* error,
                         int* errorCode) {
    auto fail = [&](int err) {
        if (errorCode) *errorCode = err;
        return false;
    };
    if (path.empty() || !path.has_filename()) {
        if (error) *error = "cannot write to an empty file name";
        return fail(EINVAL);
    }
    auto temp = tempPathFor(path);
    // O_EXCL refuses a name that exists, so another writer's temporary is never opened or
    // overwritten.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Only a taken name is worth another try; tempPathFor advances its counter and gives a new
    // one.
    for (int attempt = 1; fd < 0 && errno == EEXIST && attempt < kTempNameAttempts; ++attempt) {
        temp = tempPathFor(path);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    }
    if (fd < 0) {
        const int err = errno;
        setError(error, "cannot create", temp, err);
        return fail(err);
    }
    const char* failed = nullptr;
    int err = 0;
    if (const int injected = savefault::before(savefault::Step::Write, path.c_str())) {
        failed = "cannot write";
        // An injected fault goes through errno and so takes the same way out as a real one.
        errno = injected;
    } else if (!writeAll(fd, pieces)) {
        failed = "cannot write";
    }
    if (!failed) {
        savefault::before(savefault::Step::Fsync, path.c_str());
        // The data must reach the disk before the rename, or a crash could leave the new name on
        // an incomplete file.
        if (::fsync(fd) != 0) failed = "cannot flush";
    }
    // Saved before close and unlink can overwrite errno.
    if (failed) err = errno;
    // Some file systems report a write error only on close. An earlier failure keeps its own
    // message and code.
    if (::close(fd) != 0 && !failed) {
        failed = "cannot close";
        err = errno;
    }
    if (!failed) savefault::before(savefault::Step::Rename, path.c_str());
    if (!failed && ::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        setError(error, "cannot rename " + temp.string() + " to", path, err);
        ::unlink(temp.c_str());
        return fail(err);
    }
    if (failed) {
        setError(error, failed, temp, err);
        ::unlink(temp.c_str());
        return fail(err);
    }
    syncFolder(path.parent_path());
    return true;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error,
                         int* errorCode) {
    return writeFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error, errorCode);
}

// Returns how many files were removed, 0 for a folder that cannot be opened. Files with this
// process's own id count as stale, left by an earlier process with the same id, so call it while
// no save of this process into the folder is under way.
int removeStaleTemporaryFiles(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        const pid_t pid = writerOf(entry.path().filename().string());
        if (pid == 0 || (pid != ::getpid() && running(pid))) continue;
        std::error_code removeError;
        if (std::filesystem::remove(entry.path(), removeError)) ++removed;
    }
    return removed;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path, std::string* error,
                                                  int* errorNumber) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errorNumber) *errorNumber = errno;
        setError(error, "cannot open", path, errno);
        return std::nullopt;
    }
    // Grows by what each read returns, so no size is needed beforehand. An empty file gives an
    // empty vector, not nullopt.
    std::vector<std::uint8_t> out;
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // A folder opens fine and fails here with EISDIR.
            if (errorNumber) *errorNumber = errno;
            setError(error, "cannot read", path, errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return out;
}

}  // namespace platform
