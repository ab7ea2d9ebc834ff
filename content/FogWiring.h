#pragma once

namespace platform {
class FogMap;
}

namespace loghaul {
class MapMarkerSource;
}

namespace loghaul::content {

class MapLayout;
class MapPicture;
struct Screens;

// Lays the fog map over the terrain's square, clears it around the truck as it drives, and puts
// the explored minimap ("Minimap", with the car's dot "MinimapCar") on the driving HUD, drawn
// from `picture`; both maps show the markers of `markers` (named "Mini<Kind><n>" on the minimap,
// "Map<Kind><n>" on the map screen).
void wireFog(platform::FogMap& fog, const MapLayout& map, const MapPicture& picture, Screens& screens,
             MapMarkerSource& markers);

}  // namespace loghaul::content
