#pragma once

// Every stored-settings key the game itself uses (the legacy flow's keys live with it).

namespace loghaul {

struct SettingsKeys {
    static constexpr const char* GoldCurrent = "GoldCurrent";
    static constexpr const char* Gold = "gold";
    static constexpr const char* Fuel = "fuel";
    static constexpr const char* Durability = "durability";
    static constexpr const char* HasFreeRidePos = "HasFreeRidePos";
    static constexpr const char* PlayerPosX = "playerPosX";
    static constexpr const char* PlayerPosY = "playerPosY";
    static constexpr const char* PlayerPosZ = "playerPosZ";
    static constexpr const char* PlayerRotX = "playerRotX";
    static constexpr const char* PlayerRotY = "playerRotY";
    static constexpr const char* PlayerRotZ = "playerRotZ";
    static constexpr const char* FirstRun = "FirstRun";
    static constexpr const char* FromGame = "fromGame";
    // The index of a career level whose win is paid into "gold" while "GameData.dat" may not hold
    // it yet; written with that gold, removed once the file is written.
    static constexpr const char* WinNotSaved = "winNotSaved";
};

}  // namespace loghaul
