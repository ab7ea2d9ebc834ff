#pragma once

namespace platform {
class FogMap;
}

namespace loghaul::content {

class MapLayout;
struct Screens;

// Lays the fog map over the terrain's square, clears it around the truck as it drives, and puts
// the explored minimap ("Minimap", with the car's dot "MinimapCar") on the driving HUD.
void wireFog(platform::FogMap& fog, const MapLayout& map, Screens& screens);

}  // namespace loghaul::content
