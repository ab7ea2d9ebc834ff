// The window's place and size across runs: what the stored settings give the next run, which
// places count as on a display, and that only the player's changes are written.

#include "render/WindowPlacement.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"
#include "platform/storage/Settings.h"

using render::ScreenRect;
using render::WindowGeometry;
using render::WindowPlacement;

namespace {

constexpr WindowGeometry kDefault{false, 0, 0, 1280, 720};

WindowGeometry at(int x, int y, int w = 1280, int h = 720) {
    return {true, x, y, w, h};
}

void hold(WindowPlacement& p, const WindowGeometry& g, int frames, bool windowed = true) {
    for (int i = 0; i < frames; ++i) p.observe(g, windowed);
}

}  // namespace

TEST(WindowPlacement, OnlyAPlaceOnSomeDisplayCounts) {
    // A laptop screen and a monitor to its right.
    const std::vector<ScreenRect> displays = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        WindowGeometry g;
        bool on;
    };
    const Case cases[] = {
        {at(100, 100), true},
        {at(2000, 100), true},                                 // on the monitor
        {at(-1200, 0), true},                                  // 80 px still on the screen
        {at(-1260, 0), false},                                 // 20 px: out of reach
        {at(3300, 200), false},                                // where a monitor was unplugged
        {at(1900, 1050), false},                               // a corner of 20 x 30 px
        {at(100, -700), false},                                // above everything
        {at(600, 400, 40, 30), true},                          // a tiny window wholly on the screen
        {WindowGeometry{false, 9999, 9999, 1280, 720}, true},  // no place: the default one
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowPlacement::onSomeDisplay(c.g, displays), c.on) << c.g.x << ", " << c.g.y;
    EXPECT_FALSE(WindowPlacement::onSomeDisplay(at(0, 0), {}));
}

TEST(WindowPlacement, AMovedAndResizedWindowComesBackThere) {
    TempFolder dir;
    platform::Settings store(dir / "settings.json");
    EXPECT_EQ(WindowPlacement::load(store, kDefault), kDefault);
    {
        WindowPlacement p(store);
        // Where the window manager put it: not a choice of the player's.
        hold(p, at(320, 180), 100);
        EXPECT_TRUE(store.keys().empty());
        // A drag moves it every frame; it is written once it stays.
        for (int x = 320; x < 400; x += 10) p.observe(at(x, 200), true);
        EXPECT_TRUE(store.keys().empty());
        hold(p, at(400, 200), WindowPlacement::kSettleFrames + 1);
        EXPECT_EQ(WindowPlacement::load(store, kDefault), at(400, 200));
        // A resize just before quitting is written at quit.
        p.observe(at(400, 200, 1024, 600), true);
        p.flush();
    }
    // The next run: a fresh store reads the file again.
    platform::Settings again(dir / "settings.json");
    EXPECT_EQ(WindowPlacement::load(again, kDefault), at(400, 200, 1024, 600));
}

TEST(WindowPlacement, FullScreenAndACommandLineSizeAreNotWritten) {
    TempFolder dir;
    platform::Settings store(dir / "settings.json");
    store.setInt(WindowPlacement::kWidthKey, 1600);
    store.setInt(WindowPlacement::kHeightKey, 900);
    WindowPlacement p(store);
    // Opened at 800x600 from --size, then full screen, then back.
    hold(p, at(10, 10, 800, 600), 5);
    hold(p, at(0, 0, 1920, 1080), 100, false);
    hold(p, at(10, 10, 800, 600), 100);
    p.flush();
    EXPECT_EQ(WindowPlacement::load(store, kDefault), (WindowGeometry{false, 0, 0, 1600, 900}));
    // Moved in that run: the place is the player's, the size still the command line's.
    hold(p, at(50, 60, 800, 600), WindowPlacement::kSettleFrames + 1);
    EXPECT_EQ(WindowPlacement::load(store, kDefault), at(50, 60, 1600, 900));
}

TEST(WindowPlacement, ADamagedStoredSizeFallsBackToTheDefault) {
    TempFolder dir;
    platform::Settings store(dir / "settings.json");
    store.setInt(WindowPlacement::kWidthKey, 12);
    store.setInt(WindowPlacement::kHeightKey, 700);
    EXPECT_EQ(WindowPlacement::load(store, kDefault), kDefault);
}
