#pragma once

// Names the game scene is wired with: tags the rules test, physics layers, and the names of the
// objects that other code looks up.
namespace loghaul::content {

namespace tags {
inline constexpr const char* Player = "Player";
inline constexpr const char* Cargo = "Cargo";
inline constexpr const char* Tree = "Tree";          // breakable trees
inline constexpr const char* RopeTree = "RopeTree";  // winch anchors
inline constexpr const char* MainCamera = "MainCamera";
}  // namespace tags

namespace layers {
inline constexpr int Default = 0;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int Ground = 8;  // terrain and mud
inline constexpr int Trees = 9;
inline constexpr int Buildings = 10;
inline constexpr int Vehicle = 11;  // the truck, its trailer and the crane
inline constexpr int Cargo = 12;    // logs and barrels
inline constexpr int Crowns = 13;   // tree crowns: touch nothing, only keep the camera out
inline constexpr unsigned bit(int layer) {
    return 1u << layer;
}
// What a winch touch may anchor to, and what counts as ground below an anchor.
inline constexpr unsigned WinchTargets = (1u << Trees) | (1u << Buildings);
inline constexpr unsigned WinchGround = (1u << Ground) | (1u << Buildings);
}  // namespace layers

namespace names {
inline constexpr const char* PlayerCar = "PlayerCar";
inline constexpr const char* Trailer = "Trailer";
inline constexpr const char* CargoSpawnPoint = "CargoSpawnPoint";
inline constexpr const char* TopCollider = "TopCollider";
inline constexpr const char* DirtParticles = "DirtParticles";
inline constexpr const char* WinchPoint = "WinchPoint";
inline constexpr const char* Crane = "Crane";
inline constexpr const char* SpawnPoints = "SpawnPoints";
inline constexpr const char* CheckPoints = "CheckPoints";
inline constexpr const char* RescuePoints = "RescuePoints";
inline constexpr const char* NightLights = "NightLights";
inline constexpr const char* LogSpawnPoints = "LogSpawnPoints";
inline constexpr const char* ArrowGO = "ArrowGO";
inline constexpr const char* MenuCamera = "MenuCamera";
inline constexpr const char* GameCamera = "GameCamera";
inline constexpr const char* Sun = "Sun";
inline constexpr const char* Explosion = "Explosion";
}  // namespace names

}  // namespace loghaul::content
