#pragma once

// The career's level catalogue and the game-wide play settings, kept in "GameData.dat" in the
// persistent data folder. The design values of the levels come from the catalogue configured
// here (the in-code default, or the designer's file copied in before DataMaster loads); only each
// level's lock state, the gold balance, the current level, the first-run flag, the steering scheme
// and the upgrade levels come from the file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/BaseDataContainer.h"
#include "data/ControlTypes.h"
#include "data/GameModes.h"
#include "data/LevelSettings.h"
#include "data/UpgradesData.h"

namespace loghaul {

class GameDataObject;

class DataContainer : public BaseDataContainer {
  public:
    using GameModes = loghaul::GameModes;
    using ControlTypes = loghaul::ControlTypes;
    using LevelSettings = loghaul::LevelSettings;
    using UpgradesData = loghaul::UpgradesData;
    using GameDataObject = loghaul::GameDataObject;

    static constexpr const char* kFileName = "GameData.dat";

    // The registered container (set by initializeContainer).
    static DataContainer* instance;

    bool firstRun = true;
    std::int32_t currentLevel = 0;
    bool showControlsSetup = false;
    bool showMainTutorial = false;
    std::int32_t userCash = 0;
    GameModes gameMode = GameModes::CAREER;
    ControlTypes controlType = ControlTypes::WHEEL;
    std::shared_ptr<UpgradesData> upgradesData = std::make_shared<UpgradesData>();
    std::vector<std::string> gameTutorialMessages;
    std::vector<std::string> freerideTutorialMessages;
    std::vector<std::shared_ptr<LevelSettings>> levelSettings;

    // Starts with the default catalogue and tutorial texts.
    DataContainer();
    ~DataContainer() override;

    static std::vector<std::shared_ptr<LevelSettings>> defaultCatalogue();
    static std::vector<std::string> defaultGameTutorial();
    static std::vector<std::string> defaultFreerideTutorial();

    void initializeContainer() override;
    // Writes the file from the current values; SerializationError when the write fails (the
    // previous file stays whole). While the stored settings hold a paid win that they could not
    // write yet, the file is not written either: the level would count as won without its gold.
    void saveContainer() override;
    // Reads the file into the container; any failure writes the file anew from the container. A
    // win that the stored settings hold as paid but unsaved (SettingsKeys::WinNotSaved) is put
    // back into the level progress and written.
    void loadContainer() override;
    void createContainerData() override;
    void resetAllToInitialValues();

    // "{folder}/GameData.dat" in the persistent data folder.
    static std::string filePath();

  private:
    void write(const char* report);
    void load();
    void keepCurrentLevelInCatalogue();
    bool restoreUnsavedWin();
};

}  // namespace loghaul
