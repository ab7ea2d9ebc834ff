#pragma once

// The class layouts of the two save files, "GameData.dat" and the profile file, as recorded in
// their streams, and the library name the game records them under.

#include <string>
#include <string_view>

#include "data/nrbf/Schema.h"

namespace loghaul {

class SaveFormat {
  public:
    static constexpr std::string_view kGameDataObject =
        "Assets.Source.DataControl.GameData.DataContainer+GameDataObject";
    static constexpr std::string_view kControlTypes =
        "Assets.Source.DataControl.GameData.DataContainer+ControlTypes";
    static constexpr std::string_view kUpgradesData =
        "Assets.Source.DataControl.GameData.DataContainer+UpgradesData";
    static constexpr std::string_view kLevelSettings =
        "Assets.Source.DataControl.GameData.DataContainer+LevelSettings";
    static constexpr std::string_view kLevelState =
        "Assets.Source.DataControl.GameData.DataContainer+LevelSettings+LevelState";
    static constexpr std::string_view kCargoType =
        "Assets.Source.DataControl.GameData.DataContainer+LevelSettings+CargoType";
    static constexpr std::string_view kGameData = "GameData";
    static constexpr std::string_view kPlayerCar = "PlayerCar";
    static constexpr std::string_view kCarType = "CarType";
    static constexpr std::string_view kVector3Serializer = "Vector3Serializer";
    static constexpr std::string_view kQuaternionSerializer = "QuaternionSerializer";

    static constexpr std::string_view kDefaultLibrary =
        "Loghaul, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

    // Both files' classes.
    static const nrbf::Schema& schema();
    // The roots a save file may have: GameDataObject and GameData.
    static bool isRootClass(std::string_view className);

    // The library name written into new files (a setting; the default above until changed).
    static const std::string& libraryName();
    static void setLibraryName(std::string name);
};

}  // namespace loghaul
