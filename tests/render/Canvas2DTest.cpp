/*
 * Drawing calls are checked by what they leave on a 400 x 300 OpenGL window. The fixture opens the
 * window, begins a frame, clears it to black and only then builds the canvas; each test draws
 * between begin and end, captures the window into a bitmap and looks at chosen pixels. Positions
 * count from the top left in both canvas and bitmap, so a pixel can be worked out directly from
 * the rectangle that was drawn.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "render/Canvas2D.h"
#include "render/Screenshot.h"
#include "render/Window.h"

using namespace render;

namespace {

// Each edge is truncated and the right and bottom ones are left out, so {80, 10, 300, 50} covers x
// 80 to 379 and y 10 to 59. The rectangle must lie inside the bitmap, since it is not clamped
// here.
int countPixels(const Bitmap& b, const Rect& r, const std::function<bool(Rgba)>& pred) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) n += pred(b.at(x, y));
    return n;
}

struct CanvasFixture : ::testing::Test {
    void SetUp() override {
        WindowOptions o;
        o.width = 400;
        o.height = 300;
        window = Window::open(o);
        // Skipping returns from SetUp and keeps the test body from running, so no test meets a
        // null canvas.
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 context could be created";
        window->beginFrame();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        canvas = std::make_unique<Canvas2D>();
        ASSERT_TRUE(canvas->valid());
    }
    // Declared before the canvas so that it is destroyed after it, while the canvas may still need
    // the context.
    std::unique_ptr<Window> window;
    std::unique_ptr<Canvas2D> canvas;
};

}  // namespace

TEST_F(CanvasFixture, RectsImagesAndTextLandWhereAsked) {
    auto font = Font::regular();
    ASSERT_TRUE(font);
    Bitmap checker(2, 2);
    // Blue on one diagonal and yellow on the other: at 100 x 100 from (280, 10), pixel (300, 30)
    // falls in the blue top-left cell and (360, 30) in the yellow top-right one.
    checker.set(0, 0, {0, 0, 255, 255});
    checker.set(1, 1, {0, 0, 255, 255});
    checker.set(1, 0, {255, 255, 0, 255});
    checker.set(0, 1, {255, 255, 0, 255});
    Texture tex(checker, false);

    canvas->begin(window->width(), window->height());
    canvas->fillRect({10, 10, 100, 50}, glm::vec4(0, 1, 0, 1));
    // With radius 30 the top-left corner's arc is centred on (180, 40). Pixel (151, 11) is about
    // 40 away and stays black, while (200, 11) is on the straight edge.
    canvas->fillRect({150, 10, 100, 100}, glm::vec4(1, 0, 0, 1), 30);
    canvas->image(tex, {280, 10, 100, 100});
    TextStyle s;
    s.size = 28;
    s.align = HAlign::Centre;
    s.valign = VAlign::Middle;
    // A blue shadow has almost no red, which lets shadow and glyph pixels be counted apart.
    s.shadowColour = glm::vec4(0, 0, 1, 1);
    s.shadowOffset = glm::vec2(2, 2);
    TextLayout l = canvas->text(*font, "Loghaul 123", {0, 150, 400, 60}, s);
    canvas->pushClip({0, 240, 50, 60});
    canvas->fillRect({0, 240, 400, 60}, glm::vec4(1, 1, 1, 1));
    canvas->popClip();
    canvas->end();
    Bitmap b = Screenshot::capture(*window);
    b.savePng(::testing::TempDir() + "canvas.png");

    EXPECT_EQ(b.at(60, 35), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(b.at(200, 60), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(b.at(151, 11).r, 0) << "rounded corner left open";
    EXPECT_EQ(b.at(200, 11).r, 255) << "edge between corners filled";
    Rgba tl = b.at(300, 30), tr = b.at(360, 30);
    EXPECT_EQ(tl.b, 255);
    EXPECT_EQ(tr.r, 255);
    EXPECT_TRUE(l.fits);
    int textPixels = countPixels(b, {0, 150, 400, 60}, [](Rgba c) { return c.r > 200 && c.g > 200; });
    EXPECT_GT(textPixels, 300);
    int shadowPixels = countPixels(b, {0, 150, 400, 60}, [](Rgba c) { return c.b > 200 && c.r < 50; });
    EXPECT_GT(shadowPixels, 50);
    int outsideText = countPixels(b, {0, 150, 60, 60}, [](Rgba c) { return c.r > 0; });
    EXPECT_EQ(outsideText, 0) << "centred text stays near the middle";
    EXPECT_EQ(b.at(25, 270).r, 255);
    EXPECT_EQ(b.at(100, 270).r, 0) << "clipped away";
}

TEST_F(CanvasFixture, RotatedImageTurnsClockwise) {
    Bitmap bar(1, 1);
    bar.set(0, 0, {255, 255, 255, 255});
    Texture tex(bar, false);
    canvas->begin(window->width(), window->height());
    // A wide bar turned 90 degrees stands upright.
    canvas->image(tex, {100, 140, 200, 20}, glm::vec4(1), glm::vec4(0, 0, 1, 1), 90);
    // The bar's centre is (200, 150), so upright it spans x 190 to 210 and y 50 to 250: (200, 60)
    // is newly covered and (120, 150) is uncovered.
    canvas->end();
    Bitmap b = Screenshot::capture(*window);
    EXPECT_EQ(b.at(200, 60).r, 255);
    EXPECT_EQ(b.at(120, 150).r, 0);
}

// Pictures and glyphs are read from units of their own: text between two images joins the open
// batch, and only a change of picture starts a new one, each image keeping its own picture.
TEST_F(CanvasFixture, TextJoinsTheOpenBatchAndAChangeOfPictureStartsANewOne) {
    auto font = Font::regular();
    ASSERT_TRUE(font);
    Bitmap red(1, 1), blue(1, 1);
    red.set(0, 0, {255, 0, 0, 255});
    blue.set(0, 0, {0, 0, 255, 255});
    Texture redTex(red), blueTex(blue);
    TextStyle s;
    s.size = 28;
    canvas->begin(window->width(), window->height());
    canvas->image(redTex, {10, 10, 50, 50});
    TextLayout l = canvas->text(*font, "Loghaul", {80, 10, 300, 50}, s);
    canvas->image(redTex, {10, 70, 50, 50});
    canvas->image(blueTex, {10, 130, 50, 50});
    canvas->end();
    Bitmap b = Screenshot::capture(*window);
    // Red picture, text and red picture again make one draw; the blue picture makes the second.
    EXPECT_EQ(canvas->drawCalls(), 2);
    EXPECT_EQ(b.at(35, 35), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(b.at(35, 95), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(b.at(35, 155), (Rgba{0, 0, 255, 255}));
    EXPECT_TRUE(l.fits);
    EXPECT_GT(countPixels(b, {80, 10, 300, 50}, [](Rgba c) { return c.r > 200 && c.g > 200; }), 100);
}
