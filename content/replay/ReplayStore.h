#pragma once

// The replays in the data folder's "replays/": every run as "run-000042-level-03-win.lghreplay"
// (numbered in order), of which the last few are kept, and each career level's fastest win as
// "best-level-03.lghreplay".

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/replay/ReplayFile.h"

namespace loghaul::content {

struct ReplayEntry {
    std::filesystem::path path;
    bool best = false;      // a level's best win, else a run
    bool freeride = false;  // a run of freeride
    int level = 0;          // the career level, from 1
    std::string result;     // a run's: "win", "lose" or "end", as its file names it
};

class ReplayStore {
  public:
    static constexpr const char* kFolder = "replays";
    static constexpr const char* kExtension = ".lghreplay";
    // The stored setting with the number of runs kept (the bests come on top).
    static constexpr const char* kKeptSetting = "replaysKept";
    static constexpr int kDefaultKept = 20;

    explicit ReplayStore(std::filesystem::path folder);
    // The data folder's store.
    static ReplayStore shared();

    // Writes the run, drops the oldest beyond `kept`, and makes it its level's best when it is a
    // faster win. Returns the run's file, or nullopt (logged) when it could not be written.
    std::optional<std::filesystem::path> save(const Replay& replay, int kept);
    // Newest first, the bests after the runs.
    std::vector<ReplayEntry> list() const;
    std::filesystem::path bestOf(int level) const;
    // Removes what writes killed before their rename left behind (as the saves' folder is swept).
    void sweep() const;

  private:
    std::filesystem::path folder_;
};

}  // namespace loghaul::content
