/*
 * Keeps the career's state in memory and moves it to and from the save file. Construction fills in
 * the built-in catalogue; loading then merges the file's progress into it, brings odd values into
 * range and makes good a win that was paid but not saved. Every write goes through one function,
 * which refuses while a hold reason is set. The stored settings share the work: they carry the
 * marker of an unsaved win, and get the gold and first-run flag back if they were damaged. The
 * catalogue and the top upgrade level must be in place before loading.
 */
#include "data/DataContainer.h"

#include <algorithm>
#include <stdexcept>

#include "data/DataSerializer.h"
#include "data/GameDataObject.h"
#include "data/LevelCatalogue.h"
#include "data/SettingsKeys.h"
#include "data/Wallet.h"
#include "platform/core/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/KeptAside.h"
#include "platform/storage/Settings.h"

namespace loghaul {

DataContainer* DataContainer::instance = nullptr;

namespace {

constexpr const char* kSaveReport =
    "<color=green>[Save report] saved <b>levels</b> resources</color>\npath: ";
constexpr const char* kCreateReport =
    "<color=red>[Create report] created <b>levels</b> resources</color>\npath: ";
constexpr const char* kLoadReport =
    "<color=orange>[Load report] loaded <b>levels</b> resources</color>\npath: ";

}  // namespace

DataContainer::DataContainer() {
    // The catalogue built into the game; the designer's files beside it replace it when they can
    // be read (content/CareerCatalogue).
    try {
        for (const LevelSettings& l : LevelCatalogue::builtInLevels())
            levelSettings.push_back(std::make_shared<LevelSettings>(l));
    } catch (const std::exception& e) {
        platform::Log::error(std::string("The built-in level catalogue cannot be used: ") + e.what());
        holdSaves("the game's own level catalogue could not be read");
    }
    // Tried apart from the levels: the texts are not part of the save file, so losing them does
    // not hold the saves.
    try {
        const TutorialTexts texts = LevelCatalogue::builtInTutorials();
        gameTutorialMessages = texts.gameTutorialMessages;
        freerideTutorialMessages = texts.freerideTutorialMessages;
    } catch (const std::exception& e) {
        platform::Log::error(std::string("The built-in tutorial texts cannot be used: ") + e.what());
    }
}

DataContainer::~DataContainer() {
    // Another container may have registered since; its registration must survive this one's end.
    if (instance == this) instance = nullptr;
}

void DataContainer::initializeContainer() {
    instance = this;
    platform::Log::info("<b>Data Container initialized</b>");
}

std::string DataContainer::filePath() {
    return platform::DataFolder::path() + "/" + kFileName;
}

// The reason doubles as the flag that write() tests, so it must not be empty: an empty one would
// leave writing enabled. It is logged before the move, which may empty the string.
void DataContainer::holdSaves(std::string reason) {
    platform::Log::warning(std::string(kFileName) + " will not be written in this run: " + reason);
    heldReason_ = std::move(reason);
}

void DataContainer::write(const char* report) {
    const std::string path = filePath();
    if (!heldReason_.empty()) {
        platform::Log::warning(std::string(kFileName) + " not written (" + heldReason_ + ")\npath: " + path);
        return;
    }
    GameDataObject snapshot;
    snapshot.firstRun = firstRun;
    snapshot.currentLevel = currentLevel;
    snapshot.userCash = userCash;
    snapshot.controlType = controlType;
    snapshot.upgradesData = upgradesData;
    snapshot.levelSettings = levelSettings;
    platform::Settings& settings = platform::Settings::shared();
    // Remembered up front, since the marker is removed only at the end. If the settings' last
    // write failed, they get one more chance here; a second failure throws before the save file is
    // touched, so progress never gets ahead of the gold.
    const bool winPending = settings.has(SettingsKeys::WinNotSaved);
    if (winPending && !settings.lastWriteSucceeded() && !settings.save())
        throw SerializationError(path +
                                 ": not written while the stored settings, which hold the gold of the "
                                 "last win, cannot be written");
    DataSerializer::WriteToBinaryFile(path, snapshot, false);
    platform::Log::info(std::string(report) + path);
    // Removed only once the file is written. If the write throws, the marker stays and the next
    // load restores the win again.
    if (winPending) settings.deleteKey(SettingsKeys::WinNotSaved);
}

void DataContainer::saveContainer() {
    write(kSaveReport);
}

void DataContainer::createContainerData() {
    write(kCreateReport);
}

namespace {

// A file from a catalogue longer than ours: rewritten for this one, not damaged.
class LongerCatalogue : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace

// Reads the file and merges it into the container, throwing on any trouble; loadContainer()
// decides from the exception type what happens to the file.
void DataContainer::load() {
    const std::string path = filePath();
    const auto loaded = DataSerializer::ReadFromBinaryFile<GameDataObject>(path);
    // Checked before anything is copied: a damaged file leaves the container as configured.
    if (!loaded) throw SerializationError(path + ": the file holds a null object");
    GameDataObject& l = *loaded;
    if (!l.upgradesData) throw SerializationError(path + ": the file holds no upgrade levels");
    if (!l.levelSettings) throw SerializationError(path + ": the file holds no level list");
    auto& saved = *l.levelSettings;
    for (std::size_t i = 0; i < saved.size(); ++i)
        if (!saved[i]) throw SerializationError(path + ": level " + std::to_string(i) + " is missing");
    firstRun = l.firstRun;
    currentLevel = l.currentLevel;
    userCash = l.userCash;
    upgradesData = l.upgradesData;
    controlType = l.controlType;
    // The saved level objects are kept for their progress and take their design from the
    // catalogue. With 12 saved levels and a catalogue of 10, i = 10 throws: gold, upgrades,
    // steering, current level and first-run flag are already taken over by then, while the
    // container's own level list is still untouched.
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (i >= levelSettings.size())
            throw LongerCatalogue("the file holds " + std::to_string(saved.size()) +
                                  " levels, the catalogue " + std::to_string(levelSettings.size()));
        if (!levelSettings[i])
            throw std::runtime_error("catalogue level " + std::to_string(i) + " is missing");
        saved[i]->copyDesignFrom(*levelSettings[i]);
    }
    // A shorter file replaces only the front of the list: with 8 saved levels and 10 in the
    // catalogue, indices 0 to 7 come from the file and 8 and 9 stay as configured. Either way the
    // level objects are exchanged, so a pointer taken before loading no longer refers to the
    // container's level.
    if (saved.size() == levelSettings.size()) {
        levelSettings = std::move(saved);
    } else {
        for (std::size_t i = 0; i < saved.size(); ++i) levelSettings[i] = saved[i];
    }
    platform::Log::info(std::string(kLoadReport) + path);
}

void DataContainer::loadContainer() {
    using Cause = SerializationError::Cause;
    const std::string path = filePath();
    bool loaded = false;
    try {
        load();
        loaded = true;
    } catch (const SerializationError& e) {
        if (e.cause() == Cause::Missing) {
            platform::Log::info(std::string(kFileName) + " not found; writing it anew");
        } else if (e.cause() == Cause::Unreadable) {
            platform::Log::error(std::string(kFileName) + " cannot be read (" + e.what() +
                                 "); it is left as it is");
            platform::KeptAside::reportLeftAlone(path, "save", e.what());
            // Without this hold, createContainerData() further down would write over the file that
            // is meant to be left alone.
            holdSaves("the file there could not be read");
        } else {
            keepDamagedFileAside(e.what());
        }
    } catch (const LongerCatalogue& e) {
        // This handler has to stand before the one for std::exception, which would also match and
        // treat an intact file as damaged.
        platform::Log::warning(std::string(kFileName) + " not loaded (" + e.what() + "); writing it anew");
    } catch (const std::exception& e) {
        keepDamagedFileAside(e.what());
    }
    // Runs after a failed load too, because load() may have copied some values before it threw. It
    // comes before any write, so the file receives the corrected values.
    keepLoadedValuesPlayable();
    const bool winRestored = restoreUnsavedWin();
    if (!loaded) {
        // This write already includes a restored win, so the separate save below is not needed on
        // this path.
        createContainerData();
        return;
    }
    // Reached only with a loaded file; after a failed load the balance in memory may be just the
    // default and must not be passed on as the player's gold.
    restoreSettingsLostWithADamagedFile();
    if (!winRestored) return;
    // A failure is only logged: the win stands in memory, and its marker remains for the next
    // load.
    try {
        saveContainer();
    } catch (const std::exception& e) {
        platform::Log::error(std::string("the restored win is not saved yet: ") + e.what());
    }
}

// True means that a marker was found, not that a level changed; the caller then saves, and a
// completed write removes the marker.
bool DataContainer::restoreUnsavedWin() {
    const platform::Settings& settings = platform::Settings::shared();
    if (!settings.has(SettingsKeys::WinNotSaved)) return false;
    // The fallback of -1 fails the range check below, just like an index past the catalogue.
    const int won = settings.getInt(SettingsKeys::WinNotSaved, -1);
    if (won < 0 || won >= static_cast<int>(levelSettings.size()) || !levelSettings[won]) {
        platform::Log::warning("the unsaved win of level index " + std::to_string(won) +
                               " is not in the catalogue; nothing to restore");
        // Still true, so that the save that follows clears a marker which fits no level.
        return true;
    }
    // The gold is already paid: only the level progress, which winning again would not change, is
    // made good.
    levelSettings[won]->state = LevelState::Clear;
    // Winning index 4 opens index 5, but only if it is still closed, so a level already cleared is
    // not set back. In a catalogue of 10, winning index 9 gives 10, and there is nothing to open.
    const std::size_t next = static_cast<std::size_t>(won) + 1;
    if (next < levelSettings.size() && levelSettings[next] && levelSettings[next]->state == LevelState::Close)
        levelSettings[next]->state = LevelState::Open;
    platform::Log::warning("level " + std::to_string(won + 1) +
                           " was won and paid, but its progress was not saved; restored");
    return true;
}

// On success the path is free for a new file. On failure the saves are held, so the damaged
// original is not overwritten in this run.
void DataContainer::keepDamagedFileAside(const std::string& reason) {
    std::string error;
    const auto aside = platform::KeptAside::keep(filePath(), "save", &error);
    if (aside.empty()) {
        platform::Log::error(std::string(kFileName) + " is damaged (" + reason +
                             ") and could not be kept aside (" + error + ")");
        holdSaves("the damaged file there could not be kept aside");
        return;
    }
    platform::Log::warning(std::string(kFileName) + " not loaded (" + reason + "); kept as " +
                           aside.string() + ", writing it anew");
}

namespace {

// Clamps to lo..hi and logs only when it changes something: for 0..5, 9 becomes 5 and -2 becomes
// 0. Expects lo to be no greater than hi.
std::int32_t inside(const char* what, std::int32_t value, std::int32_t lo, std::int32_t hi) {
    if (value >= lo && value <= hi) return value;
    const std::int32_t fixed = value < lo ? lo : hi;
    platform::Log::warning(std::string(what) + " " + std::to_string(value) + " is outside " +
                           std::to_string(lo) + ".." + std::to_string(hi) + "; using " +
                           std::to_string(fixed));
    return fixed;
}

}  // namespace

void DataContainer::keepLoadedValuesPlayable() {
    keepCurrentLevelInCatalogue();
    if (!upgradesData) upgradesData = std::make_shared<UpgradesData>();
    // Keeps the range valid for a negative top: with -1 as upper bound, even level 0 would be
    // "corrected" to -1. The default top is the largest int32, which sets no upper limit in
    // practice.
    const std::int32_t top = std::max<std::int32_t>(0, topUpgradeLevel);
    upgradesData->engine = inside("engine upgrade level", upgradesData->engine, 0, top);
    upgradesData->brakes = inside("brakes upgrade level", upgradesData->brakes, 0, top);
    upgradesData->tires = inside("tires upgrade level", upgradesData->tires, 0, top);
    // Compared as a number, because the enum can hold a value from the file that names no scheme:
    // 5 becomes 2, which is GYRO.
    controlType = static_cast<ControlTypes>(inside("steering scheme", static_cast<std::int32_t>(controlType),
                                                   0, static_cast<std::int32_t>(ControlTypes::GYRO)));
    // Null entries are skipped here and tested again wherever levels are used. The bounds rely on
    // Clear being the highest state.
    for (std::size_t i = 0; i < levelSettings.size(); ++i) {
        if (!levelSettings[i]) continue;
        const std::string what = "level " + std::to_string(i + 1) + " state";
        levelSettings[i]->state =
            static_cast<LevelState>(inside(what.c_str(), static_cast<std::int32_t>(levelSettings[i]->state),
                                           0, static_cast<std::int32_t>(LevelState::Clear)));
    }
}

// A damaged settings file is kept aside and the store starts empty; the balance and the end of the
// first run are in this file too, so a damaged settings file does not cost the gold nor reset the
// career (a missing "FirstRun" sends the menu down the first-run path).
void DataContainer::restoreSettingsLostWithADamagedFile() {
    // Fills only keys that are absent, so values stored since the damage win over the file. The
    // first-run flag is written only when the first run is over.
    platform::Settings& settings = platform::Settings::shared();
    if (!settings.foundDamaged()) return;
    if (!settings.has(SettingsKeys::Gold)) {
        Wallet(*this).store();
        platform::Log::warning("stored settings were damaged; the gold balance " + std::to_string(userCash) +
                               " is taken from " + kFileName);
    }
    if (!firstRun && !settings.has(SettingsKeys::FirstRun)) settings.setInt(SettingsKeys::FirstRun, 0);
}

void DataContainer::keepCurrentLevelInCatalogue() {
    // A current level past the catalogue (a file from a longer catalogue) would index nothing.
    const auto count = static_cast<std::int32_t>(levelSettings.size());
    // An empty catalogue offers no valid index, so the value is left alone. With 10 levels, 12
    // becomes 9 and -3 becomes 0.
    if (count == 0 || (currentLevel >= 0 && currentLevel < count)) return;
    const std::int32_t fixed = currentLevel < 0 ? 0 : count - 1;
    platform::Log::warning("current level " + std::to_string(currentLevel) + " is outside the catalogue of " +
                           std::to_string(count) + " levels; using level " + std::to_string(fixed));
    currentLevel = fixed;
}

// Resets the career but leaves the steering scheme and the catalogue's design values. It does not
// write the save file; that takes a saveContainer() afterwards.
void DataContainer::resetAllToInitialValues() {
    currentLevel = 0;
    firstRun = true;
    for (auto& l : levelSettings)
        if (l) l->state = LevelState::Close;
    // The first level must start open, since restoring or resetting opens no other and the rest
    // were just closed.
    if (!levelSettings.empty() && levelSettings[0]) levelSettings[0]->state = LevelState::Open;
    Wallet(*this).set(0);
    if (!upgradesData) upgradesData = std::make_shared<UpgradesData>();
    upgradesData->engine = 0;
    upgradesData->brakes = 0;
    upgradesData->tires = 0;
}

}  // namespace loghaul
