#pragma once

// One builder per screen; each makes its screen's root (hidden) and stores it in `s`.

#include <string>
#include <vector>

namespace loghaul::content {

struct Screens;
struct ScreenRefs;
class ScreenKit;
}  // namespace loghaul::content

namespace platform {
class GameObject;
}

namespace loghaul::content {

// The garage's price list from a designer file {"prices": [...]}; empty (and logged) when unusable.
std::vector<int> loadGaragePrices(const std::string& file);

// The gold balance in the top-right corner of a menu.
void addCashBox(ScreenKit& k, platform::GameObject& root);

// After a steering scheme was picked: the profile keeps it too.
void keepSteeringInProfile();

void buildStartMenu(Screens& s);
void buildModeMenu(Screens& s);
void buildLevelsMenu(Screens& s, int levelCount);
void buildSteeringChoice(Screens& s);
void buildTutorialPanel(Screens& s);
void buildHud(Screens& s);
void buildCraneHud(Screens& s);
void buildPauseScreen(Screens& s);
void buildWinScreen(Screens& s);
void buildLoseScreen(Screens& s);
void buildGarage(Screens& s, const ScreenRefs& refs);
void buildRescuePopup(Screens& s);
void buildLoadingScreen(Screens& s);
void buildPopup(Screens& s);
void buildRateUs(Screens& s, const ScreenRefs& refs);
void buildSaveNotice(Screens& s);

// Draw order of the screens' canvases, back to front.
namespace layer {
inline constexpr int Hud = 0;
inline constexpr int Menu = 10;
inline constexpr int Tutorial = 20;
// A message still fading when a level ends stays under the result screens.
inline constexpr int Popup = 22;
inline constexpr int Rescue = 25;
inline constexpr int Result = 30;
inline constexpr int Garage = 35;
inline constexpr int Loading = 40;
// A failed save is told over every screen, the loading screen too.
inline constexpr int SaveNotice = 45;
inline constexpr int Steering = 50;
inline constexpr int RateUs = 60;
}  // namespace layer

}  // namespace loghaul::content
