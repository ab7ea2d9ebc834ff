/*
 * Checks the arithmetic that turns anchors, pivots, offsets and canvas scale into rects on screen.
 * Tests build a canvas and images through the fixture and set the rect fields; setScreen() resizes
 * the screen and runs a frame so that the canvas takes its new scale. Expected rects are in pixels
 * with the origin at the bottom left, except where the conversion to a top-left origin is tested.
 * Two parameterised suites run tables of scales and placements, and the single tests cover
 * nesting, moves in pixels, rotation and unusual parents.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

using namespace platform;

namespace {

// A failure is reported at a line inside this helper, so the text in what is needed to tell which
// call and screen size it came from. The tolerance is a thousandth of a pixel.
void expectRect(const UiRect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(r.x, x, 1e-3) << what;
    EXPECT_NEAR(r.y, y, 1e-3) << what;
    EXPECT_NEAR(r.width, w, 1e-3) << what;
    EXPECT_NEAR(r.height, h, 1e-3) << what;
}

class WidgetLayoutTest : public testing::Test {
  protected:
    Canvas& makeCanvas(const char* name = "Canvas") {
        GameObject& o = engine.scene().create(name);
        return o.addComponent<Canvas>();
    }
    // The canvas is used only as the default parent; when a parent is given, the image goes under
    // that instead.
    Image& makeImage(Canvas& canvas, const char* name, Transform* parent = nullptr) {
        GameObject& o = engine.scene().create(name, parent ? parent : &canvas.transform());
        return o.addComponent<Image>();
    }
    // The new size reaches the canvases during a frame, so without the runFrame() call the rects
    // would still be scaled for the old screen.
    void setScreen(int w, int h) {
        ui.input().setScreenSize(w, h);
        engine.runFrame(1.0 / 60);
    }
    Engine engine;
    // Must be declared after the engine, which it is installed on.
    UiSystem& ui = UiSystem::install(engine);
};

// One row of the scale table: a screen size in pixels, the canvas settings, and the number of
// pixels per canvas unit they should give.
struct ScaleCase {
    int width, height;
    CanvasScaleMode mode;
    float match;
    float interfaceScale;
    float expected;
};

class CanvasScaleTest : public WidgetLayoutTest, public testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScaleTest, ScaleFactorFromScreenReferenceAndMatch) {
    const ScaleCase& c = GetParam();
    Canvas& canvas = makeCanvas();
    canvas.scaleMode = c.mode;
    canvas.matchWidthOrHeight = c.match;
    // Set in every case, yet only the ConstantPixelSize rows show it in their result; with
    // ScaleWithScreenSize it must be ignored.
    canvas.scaleFactor = 2;
    ui.setInterfaceScale(c.interfaceScale);
    setScreen(c.width, c.height);
    EXPECT_NEAR(canvas.scale(), c.expected, 1e-4);
    // The canvas size is in canvas units, so it is the screen divided by the scale: 1920 pixels at
    // 1.5 give 1280 units. The screen rect below stays in pixels.
    EXPECT_NEAR(canvas.size().x, c.width / c.expected, 1e-2);
    EXPECT_NEAR(canvas.size().y, c.height / c.expected, 1e-2);
    expectRect(canvas.rectTransform().screenRect(), 0, 0, static_cast<float>(c.width),
               static_cast<float>(c.height), "the root canvas covers the screen");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasScaleTest,
    testing::Values(ScaleCase{1280, 720, CanvasScaleMode::ScaleWithScreenSize, 0.5f, 1, 1.0f},
                    ScaleCase{1920, 1080, CanvasScaleMode::ScaleWithScreenSize, 0.5f, 1, 1.5f},
                    ScaleCase{640, 360, CanvasScaleMode::ScaleWithScreenSize, 0.0f, 1, 0.5f},
                    ScaleCase{2560, 1080, CanvasScaleMode::ScaleWithScreenSize, 0.0f, 1, 2.0f},
                    ScaleCase{2560, 1080, CanvasScaleMode::ScaleWithScreenSize, 1.0f, 1, 1.5f},
                    ScaleCase{2560, 1080, CanvasScaleMode::ScaleWithScreenSize, 0.5f, 1, std::sqrt(3.0f)},
                    ScaleCase{1920, 1080, CanvasScaleMode::ScaleWithScreenSize, 0.5f, 1.25f, 1.875f},
                    ScaleCase{1920, 1080, CanvasScaleMode::ConstantPixelSize, 0.5f, 1, 2.0f},
                    ScaleCase{1920, 1080, CanvasScaleMode::ConstantPixelSize, 0.5f, 0.5f, 1.0f}));

// One placement with the rect it should give on two screens of the same shape, so each value in
// the second rect is 1.5 times that in the first.
struct PlaceCase {
    const char* what;
    glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    UiRect at720;   // 1280x720, scale 1
    UiRect at1080;  // 1920x1080, scale 1.5
};

class RectPlacementTest : public WidgetLayoutTest, public testing::WithParamInterface<PlaceCase> {};

TEST_P(RectPlacementTest, AnchorsPivotAndScalingGiveTheScreenRect) {
    const PlaceCase& c = GetParam();
    Canvas& canvas = makeCanvas();
    RectTransform& rt = makeImage(canvas, "W").rectTransform();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.sizeDelta = c.sizeDelta;
    rt.setAnchoredPosition(c.position);
    setScreen(1280, 720);
    // The same widget is measured on both screens with no field touched in between, so the
    // difference comes from the canvas scale alone.
    expectRect(rt.screenRect(), c.at720.x, c.at720.y, c.at720.width, c.at720.height,
               std::string(c.what) + " 720");
    setScreen(1920, 1080);
    expectRect(rt.screenRect(), c.at1080.x, c.at1080.y, c.at1080.width, c.at1080.height,
               std::string(c.what) + " 1080");
    EXPECT_EQ(rt.anchoredPosition(), c.position) << "the anchored position does not change with the screen";
}

// Size is the span between the anchors plus sizeDelta, and the position moves the pivot from its
// place within that span. For the right half, the anchors span 640..1280, so the width is 640 - 10
// = 630 and the left edge 640 + 5 = 645. For the margins, 1280 - 20 = 1260 leaves 10 on each side.
// Where both anchors coincide, sizeDelta is the whole size.
INSTANTIATE_TEST_SUITE_P(Cases, RectPlacementTest,
                         testing::Values(PlaceCase{"centred",
                                                   {0.5f, 0.5f},
                                                   {0.5f, 0.5f},
                                                   {0.5f, 0.5f},
                                                   {0, 0},
                                                   {200, 100},
                                                   {540, 310, 200, 100},
                                                   {810, 465, 300, 150}},
                                         PlaceCase{"top-right corner",
                                                   {1, 1},
                                                   {1, 1},
                                                   {1, 1},
                                                   {-20, -20},
                                                   {100, 50},
                                                   {1160, 650, 100, 50},
                                                   {1740, 975, 150, 75}},
                                         PlaceCase{"bottom-left, centre pivot",
                                                   {0, 0},
                                                   {0, 0},
                                                   {0.5f, 0.5f},
                                                   {60, 40},
                                                   {80, 40},
                                                   {20, 20, 80, 40},
                                                   {30, 30, 120, 60}},
                                         PlaceCase{"stretched with 10-unit margins",
                                                   {0, 0},
                                                   {1, 1},
                                                   {0.5f, 0.5f},
                                                   {0, 0},
                                                   {-20, -20},
                                                   {10, 10, 1260, 700},
                                                   {15, 15, 1890, 1050}},
                                         PlaceCase{"bottom strip, full width",
                                                   {0, 0},
                                                   {1, 0},
                                                   {0.5f, 0},
                                                   {0, 10},
                                                   {0, 80},
                                                   {0, 10, 1280, 80},
                                                   {0, 15, 1920, 120}},
                                         PlaceCase{"right half, pivot off-centre",
                                                   {0.5f, 0},
                                                   {1, 1},
                                                   {0, 0},
                                                   {5, 0},
                                                   {-10, 0},
                                                   {645, 0, 630, 720},
                                                   {967.5f, 0, 945, 1080}}));

TEST_F(WidgetLayoutTest, WiderScreenKeepsCornerWidgetsAtTheirCorners) {
    Canvas& canvas = makeCanvas();
    RectTransform& rt = makeImage(canvas, "Pause").rectTransform();
    // Also puts the pivot at the top-right corner, so the position is the gap between that corner
    // and the screen's.
    rt.place({1, 1}, {-20, -20}, {100, 50});
    setScreen(2560, 1080);  // 21:9 against a 16:9 reference, matched halfway
    const float s = std::sqrt(3.0f);
    // The left edge is 20 + 100 units from the right of the screen and the lower edge 20 + 50 from
    // the top, each times the scale. Only the distances scale; the corner itself stays at 2560 by
    // 1080.
    expectRect(rt.screenRect(), 2560 - 120 * s, 1080 - 70 * s, 100 * s, 50 * s, "top-right");
}

TEST_F(WidgetLayoutTest, NestedRectsFollowTheirParents) {
    Canvas& canvas = makeCanvas();
    Image& panel = makeImage(canvas, "Panel");
    panel.rectTransform().place({0, 0}, {50, 50}, {400, 300});
    RectTransform& child = makeImage(canvas, "Child", &panel.transform()).rectTransform();
    // Anchors are fractions of the direct parent, here the right half of the panel at full height,
    // not of the canvas.
    child.anchorMin = {0.5f, 0};
    child.anchorMax = {1, 1};
    child.pivot = {0.5f, 0.5f};
    child.sizeDelta = {-20, 0};
    child.setAnchoredPosition({0, 0});
    setScreen(1280, 720);
    // Parent spans 50..450 x 50..350; the child's anchors span 250..450, shrunk by 20 about its centre.
    expectRect(child.screenRect(), 260, 50, 180, 300, "720");
    setScreen(1920, 1080);
    // The panel's own offset scales along with the child: 260 * 1.5 = 390 and 50 * 1.5 = 75.
    expectRect(child.screenRect(), 390, 75, 270, 450, "1080");
}

TEST_F(WidgetLayoutTest, MovingTheTransformInPixelsMovesTheWidgetAndBackExactly) {
    Canvas& canvas = makeCanvas();
    RectTransform& rt = makeImage(canvas, "Button").rectTransform();
    rt.place({0.5f, 0.5f}, {100, 0}, {200, 80});
    setScreen(1920, 1080);
    const UiRect before = rt.screenRect();
    const glm::vec3 start = rt.transform().position();
    // Transform positions are in pixels while anchored positions are in canvas units, so a move of
    // 3 pixels must be stored as 3 / 1.5 = 2 units.
    rt.transform().setPosition(start + glm::vec3(0, -3, 0));
    EXPECT_NEAR(rt.screenRect().y, before.y - 3, 1e-3);
    EXPECT_NEAR(rt.anchoredPosition().y, -2, 1e-4) << "3 pixels at scale 1.5";
    // A layout pass that rebuilt the position from an old anchored position would undo the move
    // here.
    engine.runFrame(1.0 / 60);
    EXPECT_NEAR(rt.screenRect().y, before.y - 3, 1e-3) << "the move survives layout";
    rt.transform().setPosition(rt.transform().position() + glm::vec3(0, 3, 0));
    // Compared exactly on purpose: moving down and back up must leave no rounding drift.
    EXPECT_EQ(rt.transform().position(), start);
    expectRect(rt.screenRect(), before.x, before.y, before.width, before.height, "back");
}

TEST_F(WidgetLayoutTest, RotatedWidgetReportsAngleCornersAndHits) {
    Canvas& canvas = makeCanvas();
    RectTransform& rt = makeImage(canvas, "Wheel").rectTransform();
    rt.place({0.5f, 0.5f}, {0, 0}, {200, 40});
    setScreen(1280, 720);
    // The pivot is at the centre, so the 200 by 40 bar turns in place and becomes 40 wide and 200
    // tall on screen.
    rt.transform().setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    EXPECT_NEAR(rt.screenRotation(), 90, 1e-3);
    // Corners keep their names from the unrotated rect, so index 0 is still the bar's own
    // bottom-left, wherever it has turned to.
    const auto c = rt.screenCorners();
    // The bottom-left corner (-100, -20) turns anticlockwise to (20, -100) about the centre.
    EXPECT_NEAR(c[0].x, 640 + 20, 1e-3);
    EXPECT_NEAR(c[0].y, 360 - 100, 1e-3);
    // 90 pixels up is within the half length of 100, while 90 to the right is beyond the half
    // width of 20. A test against the unrotated rect would give the opposite answers.
    EXPECT_TRUE(rt.containsScreenPoint({640, 360 + 90}));
    EXPECT_FALSE(rt.containsScreenPoint({640 + 90, 360}));
    // The first component is w, so this is the identity and removes the rotation.
    rt.transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    EXPECT_NEAR(rt.screenRotation(), 0, 1e-3);
    EXPECT_TRUE(rt.containsScreenPoint({640 + 90, 360}));
}

TEST_F(WidgetLayoutTest, RootCanvasCoversTheScreenWhateverItsParent) {
    GameObject& holder = engine.scene().create("Manager");
    // An offset and a doubled scale on the parent, which would shift and enlarge the canvas if
    // they were passed on to it.
    holder.transform().setPosition({12, -40, 7});
    holder.transform().setLocalScale({2, 2, 2});
    GameObject& co = engine.scene().create("AdCanvas", &holder.transform());
    Canvas& canvas = co.addComponent<Canvas>();
    setScreen(1920, 1080);
    expectRect(canvas.rectTransform().screenRect(), 0, 0, 1920, 1080, "canvas");
    RectTransform& rt = makeImage(canvas, "Close").rectTransform();
    rt.stretch();
    // The child shows that the parent's transform does not leak in further down either. It is
    // created after the frame and still gives the right rect without another one.
    expectRect(rt.screenRect(), 0, 0, 1920, 1080, "stretched child");
}

TEST_F(WidgetLayoutTest, OffsetsAndTopLeftConversion) {
    Canvas& canvas = makeCanvas();
    RectTransform& rt = makeImage(canvas, "Bar").rectTransform();
    rt.anchorMin = {0, 1};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 1};
    // Offsets are measured from the two anchor corners, here (0, 720) and (1280, 720). The corners
    // land at (10, 660) and (1270, 710), which gives 1260 by 50.
    rt.setOffsets({10, -60}, {-10, -10});
    setScreen(1280, 720);
    EXPECT_EQ(rt.offsetMin(), glm::vec2(10, -60));
    EXPECT_EQ(rt.offsetMax(), glm::vec2(-10, -10));
    const UiRect r = rt.screenRect();
    expectRect(r, 10, 660, 1260, 50, "bottom-left origin");
    // Turning the axis over needs the rect's top edge: 720 - 660 - 50 = 10.
    expectRect(r.topLeftOrigin(720), 10, 10, 1260, 50, "top-left origin");
}

TEST_F(WidgetLayoutTest, ParentWithoutRectTransformIsAnEmptyRectAtItsOrigin) {
    Canvas& canvas = makeCanvas();
    setScreen(1280, 720);
    GameObject& group = engine.scene().create("Group", &canvas.transform());
    // Measured from the canvas's own origin, which is the middle of the screen, so the group sits
    // at (740, 360).
    group.transform().setLocalPosition({100, 0, 0});
    RectTransform& rt = makeImage(canvas, "Dot", &group.transform()).rectTransform();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {10, 10};
    rt.setAnchoredPosition({5, 5});
    // The full-span anchors add nothing because the parent rect is empty, so the size is just
    // sizeDelta. The centre pivot sits at 740 + 5, and half the width back from it is 740 again.
    expectRect(rt.screenRect(), 640 + 100, 360, 10, 10, "dot");
}

}  // namespace
