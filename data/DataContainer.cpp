#include "data/DataContainer.h"

#include <stdexcept>

#include "data/DataSerializer.h"
#include "data/GameDataObject.h"
#include "data/SettingsKeys.h"
#include "platform/core/Log.h"
#include "platform/storage/DataFolder.h"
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

void DataContainer::write(const char* report) {
    GameDataObject snapshot;
    snapshot.firstRun = firstRun;
    snapshot.currentLevel = currentLevel;
    snapshot.userCash = userCash;
    snapshot.controlType = controlType;
    snapshot.upgradesData = upgradesData;
    snapshot.levelSettings = levelSettings;
    const std::string path = filePath();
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

void DataContainer::load() {
    const std::string path = filePath();
    const auto loaded = DataSerializer::ReadFromBinaryFile<GameDataObject>(path);
    if (!loaded) throw std::runtime_error("the file holds a null object");
    GameDataObject& l = *loaded;
    firstRun = l.firstRun;
    currentLevel = l.currentLevel;
    userCash = l.userCash;
    // A file without upgrade levels would leave nothing for the garage to read: keep ours.
    if (!l.upgradesData) throw std::runtime_error("the file holds no upgrade levels");
    upgradesData = l.upgradesData;
    controlType = l.controlType;
    if (!l.levelSettings) throw std::runtime_error("the file holds no level list");
    auto& saved = *l.levelSettings;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (i >= levelSettings.size())
            throw std::runtime_error("the file holds " + std::to_string(saved.size()) +
                                     " levels, the catalogue " + std::to_string(levelSettings.size()));
        if (!saved[i] || !levelSettings[i])
            throw std::runtime_error("level " + std::to_string(i) + " is missing");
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
    try {
        load();
        keepCurrentLevelInCatalogue();
    } catch (const std::exception& e) {
        platform::Log::warning(std::string("GameData.dat not loaded (") + e.what() + "); writing it anew");
        keepCurrentLevelInCatalogue();
        restoreUnsavedWin();
        createContainerData();
        return;
    }
    if (!restoreUnsavedWin()) return;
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
    userCash = 0;
    if (!upgradesData) upgradesData = std::make_shared<UpgradesData>();
    upgradesData->engine = 0;
    upgradesData->brakes = 0;
    upgradesData->tires = 0;
}

}  // namespace loghaul
