#include "data/DataContainer.h"

#include <algorithm>
#include <stdexcept>

#include "data/DataSerializer.h"
#include "data/GameDataObject.h"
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

struct LevelDesign {
    bool night, enableCrashes;
    int crashCount;
    bool loadLogs;
    int logsCount;
    bool enableCargo;
    CargoType cargoType;
    int startPointNum, finishPointNum, bonus, timeLimit;
    std::vector<std::int32_t> checkPoints;
    const char* tutorial;
};

}  // namespace

DataContainer::DataContainer()
    : gameTutorialMessages(defaultGameTutorial()),
      freerideTutorialMessages(defaultFreerideTutorial()),
      levelSettings(defaultCatalogue()) {}

DataContainer::~DataContainer() {
    if (instance == this) instance = nullptr;
}

std::vector<std::shared_ptr<LevelSettings>> DataContainer::defaultCatalogue() {
    using C = CargoType;
    // Spawn points 1..7 and checkpoints 1..20 of the map; the first level starts open.
    const std::vector<LevelDesign> designs{
        {false,
         false,
         0,
         false,
         0,
         false,
         C::LOGS,
         1,
         3,
         200,
         0,
         {1, 2, 3, 4},
         "Drive the empty truck from the depot to the sawmill gate. Follow the arrow through the "
         "checkpoints."},
        {false,
         true,
         5,
         false,
         0,
         false,
         C::LOGS,
         1,
         5,
         300,
         0,
         {1, 2, 5, 6, 7, 8},
         "Take the central road north to the logging site. After 5 crashes the level is lost."},
        {false,
         false,
         0,
         true,
         2,
         false,
         C::LOGS,
         5,
         5,
         350,
         0,
         {},
         "Load 2 logs onto the truck with the crane."},
        {false,
         false,
         0,
         false,
         0,
         true,
         C::LOGS,
         5,
         3,
         450,
         0,
         {8, 7, 6, 5, 2, 3},
         "Bring the logs on the trailer to the sawmill. Do not drop them."},
        {false,
         true,
         4,
         false,
         0,
         true,
         C::BARRELS,
         3,
         6,
         500,
         420,
         {9, 10, 11, 12},
         "Deliver the fuel barrels to the eastern camp within 7 minutes."},
        {true,
         false,
         0,
         true,
         4,
         false,
         C::LOGS,
         6,
         6,
         600,
         0,
         {},
         "Night shift: load 4 logs with the crane. Switch the headlights on."},
        {false,
         true,
         3,
         false,
         0,
         true,
         C::LOGS,
         6,
         2,
         700,
         0,
         {12, 13, 14, 15, 16},
         "Haul the logs over the hills to the river depot. Only 3 crashes allowed."},
        {false,
         false,
         0,
         false,
         0,
         true,
         C::BARRELS,
         2,
         7,
         800,
         360,
         {16, 17, 18},
         "Take the barrels to the quarry in 6 minutes."},
        {true,
         true,
         3,
         false,
         0,
         true,
         C::LOGS,
         7,
         1,
         900,
         0,
         {18, 19, 20, 1},
         "Bring the logs back to the depot by night."},
        {false, false, 0, true, 6, false, C::LOGS, 4, 4, 1000, 600, {}, "Load 6 logs in 10 minutes."},
        {false,
         true,
         2,
         false,
         0,
         true,
         C::BARRELS,
         4,
         7,
         1200,
         480,
         {4, 9, 13, 17, 19},
         "A long run with barrels across the whole map. 2 crashes, 8 minutes."},
        {true,
         true,
         2,
         false,
         0,
         true,
         C::LOGS,
         7,
         3,
         1500,
         540,
         {20, 15, 10, 5, 3},
         "The last haul of the season, at night: logs to the sawmill in 9 minutes."},
    };
    std::vector<std::shared_ptr<LevelSettings>> levels;
    for (const LevelDesign& d : designs) {
        auto l = std::make_shared<LevelSettings>();
        l->state = levels.empty() ? LevelState::Open : LevelState::Close;
        l->night = d.night;
        l->enableCrashes = d.enableCrashes;
        l->crashCount = d.crashCount;
        l->loadLogs = d.loadLogs;
        l->logsCount = d.logsCount;
        l->enableCargo = d.enableCargo;
        l->cargoType = d.cargoType;
        l->startPointNum = d.startPointNum;
        l->finishPointNum = d.finishPointNum;
        l->bonus = d.bonus;
        l->timeLimit = d.timeLimit;
        l->checkPoints = d.checkPoints;
        l->tutorial = d.tutorial;
        levels.push_back(std::move(l));
    }
    return levels;
}

std::vector<std::string> DataContainer::defaultGameTutorial() {
    return {"Drive with the pedals: the right one speeds up, the left one brakes.",
            "Steer with the wheel, the arrows or by tilting, as chosen in the settings.",
            "Use the crane to load logs: the joysticks move the boom and the grapple.",
            "Deliver the cargo to the finish zone to earn gold."};
}

std::vector<std::string> DataContainer::defaultFreerideTutorial() {
    return {"Freeride: the whole map is open and logs appear at the logging sites.",
            "Fuel runs down while the engine runs; refuel and repair at the stations.",
            "Stuck? Call the rescue service or use the winch."};
}

void DataContainer::initializeContainer() {
    instance = this;
    platform::Log::info("<b>Data Container initialized</b>");
}

std::string DataContainer::filePath() {
    return platform::DataFolder::path() + "/" + kFileName;
}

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
    const bool winPending = settings.has(SettingsKeys::WinNotSaved);
    if (winPending && !settings.lastWriteSucceeded() && !settings.save())
        throw SerializationError(path +
                                 ": not written while the stored settings, which hold the gold of the "
                                 "last win, cannot be written");
    DataSerializer::WriteToBinaryFile(path, snapshot, false);
    platform::Log::info(std::string(report) + path);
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
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (i >= levelSettings.size())
            throw LongerCatalogue("the file holds " + std::to_string(saved.size()) +
                                  " levels, the catalogue " + std::to_string(levelSettings.size()));
        if (!levelSettings[i])
            throw std::runtime_error("catalogue level " + std::to_string(i) + " is missing");
        saved[i]->copyDesignFrom(*levelSettings[i]);
    }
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
            holdSaves("the file there could not be read");
        } else {
            keepDamagedFileAside(e.what());
        }
    } catch (const LongerCatalogue& e) {
        platform::Log::warning(std::string(kFileName) + " not loaded (" + e.what() + "); writing it anew");
    } catch (const std::exception& e) {
        keepDamagedFileAside(e.what());
    }
    keepLoadedValuesPlayable();
    const bool winRestored = restoreUnsavedWin();
    if (!loaded) {
        createContainerData();
        return;
    }
    restoreSettingsLostWithADamagedFile();
    if (!winRestored) return;
    try {
        saveContainer();
    } catch (const std::exception& e) {
        platform::Log::error(std::string("the restored win is not saved yet: ") + e.what());
    }
}

bool DataContainer::restoreUnsavedWin() {
    const platform::Settings& settings = platform::Settings::shared();
    if (!settings.has(SettingsKeys::WinNotSaved)) return false;
    const int won = settings.getInt(SettingsKeys::WinNotSaved, -1);
    if (won < 0 || won >= static_cast<int>(levelSettings.size()) || !levelSettings[won]) {
        platform::Log::warning("the unsaved win of level index " + std::to_string(won) +
                               " is not in the catalogue; nothing to restore");
        return true;
    }
    // The gold is already paid: only the level progress, which winning again would not change, is
    // made good.
    levelSettings[won]->state = LevelState::Clear;
    const std::size_t next = static_cast<std::size_t>(won) + 1;
    if (next < levelSettings.size() && levelSettings[next] && levelSettings[next]->state == LevelState::Close)
        levelSettings[next]->state = LevelState::Open;
    platform::Log::warning("level " + std::to_string(won + 1) +
                           " was won and paid, but its progress was not saved; restored");
    return true;
}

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
    const std::int32_t top = std::max<std::int32_t>(0, topUpgradeLevel);
    upgradesData->engine = inside("engine upgrade level", upgradesData->engine, 0, top);
    upgradesData->brakes = inside("brakes upgrade level", upgradesData->brakes, 0, top);
    upgradesData->tires = inside("tires upgrade level", upgradesData->tires, 0, top);
    controlType = static_cast<ControlTypes>(inside("steering scheme", static_cast<std::int32_t>(controlType),
                                                   0, static_cast<std::int32_t>(ControlTypes::GYRO)));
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
    if (count == 0 || (currentLevel >= 0 && currentLevel < count)) return;
    const std::int32_t fixed = currentLevel < 0 ? 0 : count - 1;
    platform::Log::warning("current level " + std::to_string(currentLevel) + " is outside the catalogue of " +
                           std::to_string(count) + " levels; using level " + std::to_string(fixed));
    currentLevel = fixed;
}

void DataContainer::resetAllToInitialValues() {
    currentLevel = 0;
    firstRun = true;
    for (auto& l : levelSettings)
        if (l) l->state = LevelState::Close;
    if (!levelSettings.empty() && levelSettings[0]) levelSettings[0]->state = LevelState::Open;
    Wallet(*this).set(0);
    if (!upgradesData) upgradesData = std::make_shared<UpgradesData>();
    upgradesData->engine = 0;
    upgradesData->brakes = 0;
    upgradesData->tires = 0;
}

}  // namespace loghaul
