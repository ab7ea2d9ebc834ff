/*
 * Keeps finished runs as numbered files in one folder, with a separate copy of each career level's
 * fastest win. No index is held: save and list both scan the folder and read what they need back
 * from the file names. The name layout is therefore shared by save, bestOf, runNumber and list,
 * and has to change in all of them together.
 */
#include "content/replay/ReplayStore.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"

namespace loghaul::content {

namespace fs = std::filesystem;

namespace {

std::string twoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// The run number of "run-000042-...", or -1.
long runNumber(const fs::path& p) {
    const std::string name = p.filename().string();
    // The digits sit at characters 4 to 9, so a shorter name cannot hold them. Best files fail the
    // prefix test, which keeps them out of numbering and pruning.
    if (name.rfind("run-", 0) != 0 || name.size() < 10) return -1;
    try {
        return std::stol(name.substr(4, 6));
    } catch (const std::exception&) {
        return -1;
    }
}

std::string resultWord(ReplayResult r) {
    // list reads this word back as the part after the last dash, so no word may contain one.
    return r == ReplayResult::Win ? "win" : r == ReplayResult::Lose ? "lose" : "end";
}

}  // namespace

ReplayStore::ReplayStore(fs::path folder) : folder_(std::move(folder)) {}

ReplayStore ReplayStore::shared() {
    return ReplayStore(fs::path(platform::DataFolder::path()) / kFolder);
}

fs::path ReplayStore::bestOf(int level) const {
    // Levels count from 0 here and from 1 in the name: level 2 gives "best-level-03".
    return folder_ / ("best-level-" + twoDigits(level + 1) + kExtension);
}

void ReplayStore::sweep() const {
    std::error_code ec;
    if (fs::is_directory(folder_, ec)) platform::removeStaleTemporaryFiles(folder_);
}

std::optional<fs::path> ReplayStore::save(const Replay& rp, int kept) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    std::vector<fs::path> runs;
    for (const fs::directory_entry& e : fs::directory_iterator(folder_, ec))
        if (runNumber(e.path()) >= 0) runs.push_back(e.path());
    // Directory order is unspecified; the next number needs the highest last and the pruning needs
    // the oldest first.
    std::sort(runs.begin(), runs.end(),
              [](const fs::path& a, const fs::path& b) { return runNumber(a) < runNumber(b); });
    const long next = runs.empty() ? 1 : runNumber(runs.back()) + 1;
    char number[16];
    std::snprintf(number, sizeof number, "%06ld", next % 1000000);
    const std::string what =
        rp.start.freeride ? std::string("freeride") : "level-" + twoDigits(rp.start.level + 1);
    const fs::path file = folder_ / ("run-" + std::string(number) + "-" + what + "-" +
                                     resultWord(rp.outcome.result) + kExtension);
    const std::vector<std::uint8_t> bytes = ReplayFile::encode(rp);
    std::string error;
    // Leaving before the pruning means a failed write costs no older run.
    if (!platform::writeFileAtomically(file, bytes, &error)) {
        platform::Log::error("The replay could not be written to " + file.string() + ": " + error);
        return std::nullopt;
    }
    runs.push_back(file);
    // At least one is kept, so the run just written survives a setting of 0.
    const std::size_t keep = static_cast<std::size_t>(std::max(1, kept));
    // With 21 runs and 20 to keep, only k = 0 passes. Adding keep to k, not subtracting it from
    // the size, avoids unsigned wraparound when there are fewer runs than that.
    for (std::size_t k = 0; k + keep < runs.size(); ++k) {
        fs::remove(runs[k], ec);
        if (ec)
            platform::Log::warning("An old replay could not be removed: " + runs[k].string() + ": " +
                                   ec.message());
    }
    if (!rp.start.freeride && rp.outcome.result == ReplayResult::Win) {
        const fs::path best = bestOf(rp.start.level);
        // Stays true when there is no best yet or the old one fails to load with a ReplayError; an
        // equal time leaves the old best in place.
        bool faster = true;
        if (fs::exists(best, ec)) {
            try {
                faster = rp.outcome.playSeconds < ReplayFile::load(best.string()).outcome.playSeconds;
            } catch (const ReplayError& e) {
                platform::Log::warning("The best replay " + best.string() + " is replaced: " + e.what());
            }
        }
        // A failure here is only logged, because the run's own file is already written and is
        // still returned.
        if (faster && !platform::writeFileAtomically(best, bytes, &error))
            platform::Log::error("The best replay could not be written to " + best.string() + ": " + error);
    }
    return file;
}

std::vector<ReplayEntry> ReplayStore::list() const {
    std::vector<ReplayEntry> runs, bests;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder_, ec)) {
        const fs::path& p = e.path();
        if (p.extension() != kExtension) continue;
        std::string stem = p.stem().string();
        if (runNumber(p) >= 0) {
            // "run-000042-level-03-win", "run-000043-freeride-end"
            const std::string what = stem.substr(11);
            ReplayEntry run{p, false, what.rfind("freeride", 0) == 0, 0, what.substr(what.rfind('-') + 1)};
            // atoi stops at the dash, so "level-03-win" gives 3; a freeride run keeps level 0.
            if (what.rfind("level-", 0) == 0) run.level = std::atoi(what.c_str() + 6);
            runs.push_back(std::move(run));
        } else if (stem.rfind("best-level-", 0) == 0) {
            bests.push_back({p, true, false, std::atoi(stem.substr(11).c_str()), "win"});
        }
    }
    std::sort(runs.begin(), runs.end(), [](const ReplayEntry& a, const ReplayEntry& b) {
        return runNumber(a.path) > runNumber(b.path);
    });
    // The zero-padded level makes path order the same as level order for two-digit levels.
    std::sort(bests.begin(), bests.end(),
              [](const ReplayEntry& a, const ReplayEntry& b) { return a.path < b.path; });
    runs.insert(runs.end(), bests.begin(), bests.end());
    return runs;
}

}  // namespace loghaul::content
