#pragma once

// The career's level catalogue and the game-wide play settings, kept in "GameData.dat" in the
// persistent data folder. The design values of the levels come from the catalogue configured
// here (the copy of levels.json built into the game, or the designer's file read before
// DataMaster loads); only each level's lock state, the gold balance, the current level, the
// first-run flag, the steering scheme and the upgrade levels come from the file.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "data/BaseDataContainer.h"
#include "data/ControlTypes.h"
#include "data/GameModes.h"
#include "data/LevelSettings.h"
#include "data/SaturatingInt32.h"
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
    static DataContainer& current() {
        return platform::requiredInstance(instance, "DataContainer registered");
    }

    bool firstRun = true;
    std::int32_t currentLevel = 0;
    bool showControlsSetup = false;
    bool showMainTutorial = false;
    SaturatingInt32 userCash = 0;
    GameModes gameMode = GameModes::CAREER;
    ControlTypes controlType = ControlTypes::WHEEL;
    std::shared_ptr<UpgradesData> upgradesData = std::make_shared<UpgradesData>();
    std::vector<std::string> gameTutorialMessages;
    std::vector<std::string> freerideTutorialMessages;
    std::vector<std::shared_ptr<LevelSettings>> levelSettings;
    // The highest upgrade level the garage sells (its price list's last index); levels read from
    // the file are kept within 0..this.
    std::int32_t topUpgradeLevel = std::numeric_limits<std::int32_t>::max();

    // Starts with the catalogue and tutorial texts built into the game (LevelCatalogue); should
    // that copy be broken, with none, and this run does not write the file.
    DataContainer();
    ~DataContainer() override;

    void initializeContainer() override;
    // Writes the file from the current values; SerializationError when the write fails (the
    // previous file stays whole). Does nothing but log while saves are held (see heldReason). While
    // the stored settings hold a paid win that they could not write yet, the file is not written
    // either: the level would count as won without its gold.
    void saveContainer() override;
    // Reads the file into the container. A missing file, or one from a longer catalogue, is
    // written anew from the container; a damaged one is kept aside first (its progress may still
    // be rescued); one that cannot be read at all (no permission, I/O error) is left alone and
    // this run does not write over it. Values outside what the game can play are brought inside. A
    // win that the stored settings hold as paid but unsaved (SettingsKeys::WinNotSaved) is put
    // back into the level progress and written.
    void loadContainer() override;
    void createContainerData() override;
    void resetAllToInitialValues();

    // Why this run does not write the file (empty: it does). Set when the file could not be read,
    // or when the catalogue is not the game's own and would rewrite the saved levels.
    const std::string& heldReason() const { return heldReason_; }
    void holdSaves(std::string reason);

    // "{folder}/GameData.dat" in the persistent data folder.
    static std::string filePath();

  private:
    void write(const char* report);
    void load();
    void keepDamagedFileAside(const std::string& reason);
    void keepLoadedValuesPlayable();
    void keepCurrentLevelInCatalogue();
    bool restoreUnsavedWin();
    void restoreSettingsLostWithADamagedFile();

    std::string heldReason_;
};

}  // namespace loghaul
