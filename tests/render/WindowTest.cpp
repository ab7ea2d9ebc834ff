/*
 * Opens windows on the different backends, clears them with plain OpenGL calls and reads the
 * pixels back through a screenshot, so size, colour and framebuffer are checked together. Each
 * drawing test opens the window first, since the GL calls need its context, then begins a frame,
 * clears and captures. Where a test also presents, it does so after the capture. Machines without
 * a display or a suitable context skip the affected checks instead of failing. The PNG test needs
 * no window and covers only the bitmap's way to disk and back.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "render/Screenshot.h"
#include "render/Window.h"

using namespace render;

namespace {

// The fixture is empty and exists to carry the backend, so that one test body runs once per value.
class WindowBackendTest : public ::testing::TestWithParam<WindowBackend> {};

}  // namespace

TEST_P(WindowBackendTest, ClearColourReadsBack) {
    WindowOptions o;
    o.width = 64;
    o.height = 48;
    o.backend = GetParam();
    auto w = Window::open(o);
    if (!w) GTEST_SKIP() << "no OpenGL 3.3 context with backend " << toString(GetParam());
    EXPECT_EQ(w->width(), 64);
    EXPECT_EQ(w->height(), 48);
    w->beginFrame();
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Bitmap b = Screenshot::capture(*w);
    ASSERT_EQ(b.width, 64);
    ASSERT_EQ(b.height, 48);
    Rgba c = b.at(10, 10);
    EXPECT_EQ(c.r, 255);
    // Half of 255 is 127.5, which may be stored as 127 or 128, so green gets a tolerance of one
    // while the exact 0 and 1 channels get none.
    EXPECT_NEAR(c.g, 128, 1);
    EXPECT_EQ(c.b, 0);
    w->present();
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowBackendTest,
                         ::testing::Values(WindowBackend::Auto, WindowBackend::Desktop,
                                           WindowBackend::SdlOffscreen, WindowBackend::EglSurfaceless),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // hyphens in backend names are replaced.
                             std::string s = toString(info.param);
                             for (char& ch : s)
                                 if (ch == '-') ch = '_';
                             return s;
                         });

TEST(Window, OffscreenResizeChangesTheScreenshotSize) {
    for (WindowBackend backend : {WindowBackend::SdlOffscreen, WindowBackend::EglSurfaceless}) {
        WindowOptions o;
        o.width = 80;
        o.height = 60;
        o.backend = backend;
        auto w = Window::open(o);
        // GTEST_SKIP would return from the whole test and leave the second backend untried;
        // continue passes over just the one that cannot open.
        if (!w) continue;
        EXPECT_TRUE(w->offscreen());
        w->resize(120, 90);
        w->beginFrame();
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Bitmap b = Screenshot::capture(*w);
        EXPECT_EQ(b.width, 120) << toString(backend);
        EXPECT_EQ(b.height, 90) << toString(backend);
        // This is the last pixel of the new size and lies outside the old 80 by 60 area, so it is
        // blue only if the drawing surface itself grew.
        EXPECT_EQ(b.at(119, 89).b, 255) << toString(backend);
        EXPECT_TRUE(w->setVsync(false));
        EXPECT_FALSE(w->vsync());
        w->toggleFullscreen();
        EXPECT_TRUE(w->fullscreen());
        w->present();
    }
}

TEST(Window, DesktopFullscreenToggle) {
    WindowOptions o;
    o.width = 64;
    o.height = 48;
    o.backend = WindowBackend::Desktop;
    auto w = Window::open(o);
    // A window may come back offscreen even though Desktop was asked for, and that counts as
    // having no display too.
    if (!w || w->offscreen()) GTEST_SKIP() << "no display (run under xvfb-run)";
    w->setFullscreen(true);
    EXPECT_TRUE(w->fullscreen());
    w->setFullscreen(false);
    EXPECT_FALSE(w->fullscreen());
    w->setVsync(false);
    EXPECT_FALSE(w->vsync());
}

// Under Xvfb (one 1280x720 screen, no window manager) the window goes exactly where it is asked to.
TEST(Window, DesktopWindowOpensAtItsPlaceUnlessThatIsOffEveryDisplay) {
    struct Case {
        int x, y;
        bool kept;
    };
    for (const Case c : {Case{200, 150, true}, Case{5000, 4000, false}}) {
        WindowOptions o;
        o.width = 320;
        o.height = 200;
        o.backend = WindowBackend::Desktop;
        o.positioned = true;
        o.x = c.x;
        o.y = c.y;
        auto w = Window::open(o);
        if (!w || w->offscreen()) GTEST_SKIP() << "no display (run under xvfb-run)";
        const WindowGeometry g = w->geometry();
        EXPECT_TRUE(g.positioned);
        // For the far-off place this demands only that the window went somewhere else, not where.
        // The size must survive in both cases.
        EXPECT_EQ(g.x == c.x && g.y == c.y, c.kept) << g.x << ", " << g.y;
        EXPECT_EQ(g.width, 320);
        EXPECT_EQ(g.height, 200);
        EXPECT_FALSE(w->maximized());
    }
}

TEST(Screenshot, PngRoundTrips) {
    // Unequal sides and marks in opposite corners would reveal swapped axes or a flipped image.
    Bitmap b(3, 2);
    b.set(0, 0, {255, 0, 0, 255});
    b.set(2, 1, {0, 0, 255, 255});
    std::string path = ::testing::TempDir() + "roundtrip.png";
    ASSERT_TRUE(b.savePng(path));
    std::string error;
    Bitmap back = Bitmap::load(path, &error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.pixels, b.pixels);
    // A failed load gives an empty bitmap and fills in the error text, which the successful load
    // above left empty.
    EXPECT_TRUE(Bitmap::load("/nonexistent/x.png", &error).empty());
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Bitmap().savePng(path)) << "empty image";
}

TEST(Window, HiddenDesktopWindowStillTakesScreenshots) {
    WindowOptions o;
    o.width = 50;
    o.height = 40;
    o.backend = WindowBackend::Desktop;
    o.hidden = true;
    auto w = Window::open(o);
    if (!w || w->backend() != WindowBackend::Desktop) GTEST_SKIP() << "no display (run under xvfb-run)";
    // Framebuffer 0 is the window's own, whose pixels are undefined while it is not visible, so a
    // hidden window has to draw into a separate one.
    EXPECT_NE(w->framebuffer(), 0u);
    w->beginFrame();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Bitmap b = Screenshot::capture(*w);
    ASSERT_EQ(b.width, 50);
    EXPECT_EQ(b.at(25, 20), (Rgba{0, 255, 0, 255}));
}
