#pragma once

// A temporary persistent data folder for one test, with stored settings and the log reset.

#include <sys/resource.h>

#include <csignal>
#include <string>

#include "platform/core/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/KeptAside.h"
#include "platform/storage/Settings.h"
#include "tests/support/TempFolder.h"

namespace loghaul::test {

class SaveFolder {
  public:
    SaveFolder() {
        platform::DataFolder::setOverride(folder_.path());
        platform::Settings::closeShared();
        platform::Log::clear();
        platform::Log::setEcho(false);
        platform::KeptAside::takeMessages();
    }
    ~SaveFolder() {
        platform::Settings::closeShared();
        platform::DataFolder::setOverride({});
        platform::Log::setEcho(true);
    }
    std::string file(const std::string& name) const { return (folder_ / name).string(); }
    const TempFolder& folder() const { return folder_; }

  private:
    TempFolder folder_;
};

// While alive, writes that grow a file past `bytes` fail (as on a full disk).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = old_;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

}  // namespace loghaul::test
