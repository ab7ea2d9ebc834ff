#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace loghaul::content {

class GameProbe;

// Presses its way from wherever the menus are into a career level or freeride, one button a
// frame, by the buttons' object names, as a player taps them: the start menu, the mode menu, the
// level list, the steering choice, the tutorial pages, and the rate prompt or the local ad's close
// button when they come up.
class MenuPilot {
  public:
    // `level` is 1-based; ignored for freeride.
    MenuPilot(GameProbe& probe, std::ostream& out, bool freeride, int level)
        : probe_(probe), out_(out), freeride_(freeride), level_(level) {}

    // One step; true once the level is being played with nothing over the HUD.
    bool update();
    // Why it could not get in (a level that does not exist), or empty.
    const std::string& failure() const { return failure_; }
    // Told when it opens a level locked in the save (a recording keeps it as a line).
    std::function<void(int level)> onOpenLevel;

  private:
    bool active(const char* name) const;
    bool press(const std::string& name);

    GameProbe& probe_;
    std::ostream& out_;
    bool freeride_;
    int level_;
    std::string failure_;
    bool announcedUnlock_ = false;
};

}  // namespace loghaul::content
