#pragma once

// Where the game's window goes, kept across runs in the stored settings: its position and size
// while windowed (full screen is the settings panel's own choice). The window's position, in the
// desktop's coordinates, is dropped when it would be off every display of this run (a monitor
// unplugged since), so the window never opens out of sight.

#include <vector>

namespace platform {
class Settings;
}

namespace render {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct WindowGeometry {
    bool positioned = false;  // false: the system's default place
    int x = 0, y = 0;
    int width = 1280, height = 720;
    bool operator==(const WindowGeometry&) const = default;
};

class WindowPlacement {
  public:
    static constexpr const char* kXKey = "window.x";
    static constexpr const char* kYKey = "window.y";
    static constexpr const char* kWidthKey = "window.width";
    static constexpr const char* kHeightKey = "window.height";
    // How much of a window must lie on one display, each way, for its position to count as on it.
    static constexpr int kMinVisible = 48;
    // Frames a changed geometry must hold before it is written (a drag moves it every frame).
    static constexpr int kSettleFrames = 30;

    // The stored geometry, with `fallback`'s size where none (or a nonsensical one) is stored.
    static WindowGeometry load(const platform::Settings& store, WindowGeometry fallback);
    // Whether a window at `g` shows at least kMinVisible pixels each way on one of `displays`.
    static bool onSomeDisplay(const WindowGeometry& g, const std::vector<ScreenRect>& displays);

    // Follows one run's window and writes where the player moves or resizes it. The geometry
    // first seen is where the window opened (a size given on the command line, the window
    // manager's placement): it is not written, so such a size is for that run alone.
    explicit WindowPlacement(platform::Settings& store) : store_(store) {}

    // Called every frame with the window's geometry; `windowed` is false in full screen or
    // maximized, where the geometry is not the one to come back to.
    void observe(const WindowGeometry& now, bool windowed);
    // Writes a change not written yet (at quit).
    void flush();

  private:
    void write(const WindowGeometry& g);

    platform::Settings& store_;
    WindowGeometry written_;
    WindowGeometry pending_;
    int steadyFrames_ = 0;
    bool seen_ = false;
};

}  // namespace render
