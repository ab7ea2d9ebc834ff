/*
 * Widgets are built in an engine's scene, drawn by the real renderer and judged by the pixels that
 * come out. The fixture supplies the window, the renderer and a canvas; a test adds widgets under
 * that canvas, sets their fields and calls frame, which steps the engine, draws the scene,
 * captures the picture and presents it. The same scene can be changed and drawn again, so several
 * tests compare one frame with the next. Rects are given with y up while bitmap rows run
 * downwards, and the at helper converts between them.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "render/Renderer.h"
#include "render/Window.h"

using namespace platform;
using render::Bitmap;
using render::Rgba;

namespace {

// Widgets on a canvas of one unit per pixel over a 400 x 300 screen (y up, origin bottom-left).
struct UiFixture : ::testing::Test {
    void SetUp() override {
        render::WindowOptions o;
        o.width = 400;
        o.height = 300;
        window = render::Window::open(o);
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 context could be created";
        renderer = std::make_unique<render::Renderer>(*window);
        canvas = &engine.scene().create("Canvas").addComponent<Canvas>();
        canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    }
    template <class W>
    W& widget(const char* name, glm::vec2 bottomLeft, glm::vec2 size) {
        // The widget hangs under the canvas so that the canvas's scale applies to it. The scene
        // keeps the object, and the returned reference is for setting its fields.
        GameObject& o = engine.scene().create(name, &canvas->transform());
        W& w = o.addComponent<W>();
        w.rectTransform().place({0, 0}, bottomLeft, size);
        return w;
    }
    // Pixel at screen point (x, y) with y up.
    static Rgba at(const Bitmap& b, int x, int y) { return b.at(x, b.height - 1 - y); }
    // The picture is captured before it is presented, because a back buffer need not keep its
    // contents after a swap.
    Bitmap frame() {
        engine.runFrame(1.0 / 60);
        renderer->drawFrame(engine.scene());
        Bitmap b = renderer->capture();
        renderer->present();
        return b;
    }

    // Members are built in this order and destroyed in reverse: the UI system needs a finished
    // engine, and the renderer goes before both its window and the scene it drew.
    Engine engine;
    UiSystem& ui = UiSystem::install(engine);
    std::unique_ptr<render::Window> window;
    std::unique_ptr<render::Renderer> renderer;
    Canvas* canvas = nullptr;
};

// Each channel may be off by up to 7, which leaves room for rounding and blending; alpha is not
// compared.
bool isColour(Rgba c, int r, int g, int b) {
    return std::abs(c.r - r) < 8 && std::abs(c.g - g) < 8 && std::abs(c.b - b) < 8;
}

}  // namespace

TEST_F(UiFixture, ImagesFillsAndTextLandWhereTheirRectsSay) {
    auto& panel = widget<Image>("Panel", {0, 250}, {400, 50});
    panel.colour = {0, 0, 1, 1};
    auto& fuel = widget<Image>("Fuel", {20, 20}, {200, 20});
    fuel.colour = {0, 1, 0, 1};
    fuel.fill = ImageFill::Horizontal;
    // Half of a gauge from x 20 to 220 ends at x 120, so x = 60 is green and x = 180 stays black.
    fuel.fillAmount = 0.5f;
    auto& dial = widget<Image>("Dial", {250, 20}, {100, 100});
    dial.colour = {1, 0, 0, 1};
    dial.fill = ImageFill::Radial360;
    // A quarter turn clockwise from the top covers the top-right part around the dial's centre
    // (300, 70), where (330, 100) lies.
    dial.fillAmount = 0.25f;
    // Shares the panel's rect and is made after it; the white pixels counted below show that it is
    // drawn on top.
    auto& label = widget<Text>("Label", {0, 250}, {400, 50});
    label.text = "Level 3";
    label.colour = {1, 1, 1, 1};
    label.fontSize = 30;
    label.horizontal = TextHAlign::Centre;
    label.vertical = TextVAlign::Middle;
    Bitmap b = frame();
    b.savePng(::testing::TempDir() + "ui_widgets.png");
    EXPECT_EQ(renderer->canvasRenderer().widgetsDrawn(), 4);

    EXPECT_TRUE(isColour(at(b, 5, 295), 0, 0, 255)) << "panel at the top";
    EXPECT_TRUE(isColour(at(b, 60, 30), 0, 255, 0)) << "left half of the gauge";
    EXPECT_TRUE(isColour(at(b, 180, 30), 0, 0, 0)) << "right half empty";
    EXPECT_TRUE(isColour(at(b, 330, 100), 255, 0, 0)) << "dial's top-right quarter";
    EXPECT_TRUE(isColour(at(b, 270, 100), 0, 0, 0)) << "top-left quarter empty";
    EXPECT_TRUE(isColour(at(b, 330, 40), 0, 0, 0)) << "bottom-right quarter empty";
    int white = 0;
    for (int y = 250; y < 300; ++y)
        for (int x = 100; x < 300; ++x) white += at(b, x, y).r > 200 && at(b, x, y).g > 200;
    EXPECT_GT(white, 150) << "label text";
    // The panel has no red, so a strong red value in the first 80 columns could only come from a
    // glyph.
    int whiteOutside = 0;
    for (int y = 250; y < 300; ++y)
        for (int x = 0; x < 80; ++x) whiteOutside += at(b, x, y).r > 200;
    EXPECT_EQ(whiteOutside, 0) << "centred";

    // Anticlockwise from the end: the top-left quarter instead.
    dial.fillFromEnd = true;
    b = frame();
    EXPECT_TRUE(isColour(at(b, 270, 100), 255, 0, 0));
    EXPECT_TRUE(isColour(at(b, 330, 100), 0, 0, 0));
    // Hidden widgets are not drawn.
    dial.gameObject().setActive(false);
    b = frame();
    EXPECT_TRUE(isColour(at(b, 270, 100), 0, 0, 0));
}

TEST_F(UiFixture, PicturesSpritesAndRotation) {
    auto pic = std::make_shared<RgbaImage>();
    pic->width = 2;
    pic->height = 1;
    // Four bytes make a pixel. Stretched over x 10 to 110, the colours meet at x = 60, and the
    // samples at 30 and 90 keep 30 pixels clear of that seam.
    pic->pixels = {255, 255, 0, 255, 0, 255, 255, 255};  // yellow, cyan
    auto& photo = widget<Image>("Banner", {10, 10}, {100, 50});
    photo.setPicture(pic);
    auto& knob = widget<Image>("Knob", {150, 10}, {100, 100});
    // The disc has radius 50 around (200, 60). Pixel (153, 13) is inside the square rect but about
    // 66 from the centre, so it must stay black.
    knob.sprite = "Circle";
    auto& bar = widget<Image>("Bar", {250, 140}, {140, 20});
    // With the pivot in the middle, the quarter turn below swings the bar about its own centre.
    bar.rectTransform().pivot = {0.5f, 0.5f};
    bar.rectTransform().place({0, 0}, {320, 150}, {140, 20});
    bar.rectTransform().pivot = {0.5f, 0.5f};
    bar.transform().setLocalEulerAngles({0, 0, 90});
    auto& unknown = widget<Image>("Odd", {0, 200}, {20, 20});
    unknown.sprite = "NoSuchSprite";
    Log::clear();
    Bitmap b = frame();
    // A second frame gives the unknown sprite another chance to warn, so a count of 1 means the
    // warning is not repeated.
    frame();
    b.savePng(::testing::TempDir() + "ui_pictures.png");
    EXPECT_TRUE(isColour(at(b, 30, 35), 255, 255, 0));
    EXPECT_TRUE(isColour(at(b, 90, 35), 0, 255, 255));
    EXPECT_TRUE(isColour(at(b, 200, 60), 255, 255, 255)) << "disc centre";
    EXPECT_TRUE(isColour(at(b, 153, 13), 0, 0, 0)) << "disc corner open";
    // The bar is 140 long and 20 thick, so upright it reaches 70 above its pivot but only 10 to
    // the side: the point 50 up is white and the one 50 to the right is black.
    glm::vec2 c = bar.rectTransform().screenPivot();
    EXPECT_TRUE(isColour(at(b, static_cast<int>(c.x), static_cast<int>(c.y) + 50), 255, 255, 255))
        << "bar stands up";
    EXPECT_TRUE(isColour(at(b, static_cast<int>(c.x) + 50, static_cast<int>(c.y)), 0, 0, 0));
    EXPECT_EQ(Log::count("NoSuchSprite"), 1) << "warned once";
    // A new picture replaces the old one.
    auto red = std::make_shared<RgbaImage>();
    red->width = red->height = 1;
    red->pixels = {255, 0, 0, 255};
    photo.setPicture(red);
    b = frame();
    EXPECT_TRUE(isColour(at(b, 30, 35), 255, 0, 0));
}

TEST_F(UiFixture, ReferenceResolutionScalesToTheScreen) {
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {800, 600};  // the 400 x 300 screen is half of it
    // Both sides scale by one half, making the box 200 x 150 pixels: (190, 140) is just inside its
    // top-right corner and (210, 160) just outside.
    auto& box = widget<Image>("Box", {0, 0}, {400, 300});
    box.colour = {1, 1, 0, 1};
    Bitmap b = frame();
    EXPECT_TRUE(isColour(at(b, 190, 140), 255, 255, 0));
    EXPECT_TRUE(isColour(at(b, 210, 160), 0, 0, 0)) << "a quarter of the screen";
}
