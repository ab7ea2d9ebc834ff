/*
 * Measures a 404-widget interface in three ways: walking the draw list and reading screen
 * rectangles, finding the widget at one point, and running whole frames while two touches move.
 * Each benchmark builds its own Hud before its timed loop, so setting up the scene and running the
 * first frame stay out of the measurement.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

using namespace platform;

namespace {

// A HUD-sized interface: 4 canvases, each a panel of 50 buttons with a label (404 widgets,
// canvas > panel > button > label).
struct Hud {
    Engine engine;
    // Declared after engine because members are initialised in that order and install needs a
    // constructed engine.
    UiSystem& ui = UiSystem::install(engine);
    Hud() {
        for (int c = 0; c < 4; ++c) {
            GameObject& co = engine.scene().create("Canvas" + std::to_string(c));
            co.addComponent<Canvas>().sortOrder = c;
            GameObject& panel = engine.scene().create("Panel", &co.transform());
            panel.addComponent<Image>().rectTransform().stretch(20, 20, 20, 20);
            for (int b = 0; b < 50; ++b) {
                GameObject& bo = engine.scene().create("Button" + std::to_string(b), &panel.transform());
                // Ten buttons to a row, 120 apart both ways: b = 23 is column 3, row 2, so its
                // offset is 390, 270.
                bo.addComponent<Image>().rectTransform().place(
                    {0, 0}, {30.0f + (b % 10) * 120, 30.0f + (b / 10) * 120}, {100, 60});
                bo.addComponent<Button>();
                GameObject& lo = engine.scene().create("Label", &bo.transform());
                lo.addComponent<Text>().text = "GO";
                lo.getComponent<RectTransform>()->stretch();
            }
        }
        ui.input().setScreenSize(1920, 1080);
        engine.runFrame(1.0 / 60);
    }
};

// What a renderer does each frame: the draw list and every widget's screen rectangle.
void BM_DrawListWithScreenRects(benchmark::State& state) {
    Hud hud;
    for (auto _ : state) {
        float sum = 0;
        for (Widget* w : hud.ui.drawOrder()) sum += w->rectTransform().screenRect().x;
        benchmark::DoNotOptimize(sum);
    }
    // 404 is 4 * (1 panel + 50 * (button image + label)); it is written out by hand, so it must
    // change together with the loops in Hud.
    state.SetItemsProcessed(state.iterations() * 404);
}
BENCHMARK(BM_DrawListWithScreenRects)->Unit(benchmark::kMicrosecond);

void BM_TopmostWidgetAtAPoint(benchmark::State& state) {
    Hud hud;
    for (auto _ : state) benchmark::DoNotOptimize(hud.ui.widgetAt({700, 500}));
}
BENCHMARK(BM_TopmostWidgetAtAPoint)->Unit(benchmark::kMicrosecond);

// A frame with two fingers held and moving over the interface.
void BM_FrameWithTwoMovingTouches(benchmark::State& state) {
    Hud hud;
    Input& input = hud.ui.input();
    // Both touches begin once and are never ended, so they stay held through the whole timed loop.
    input.touchBegin(1, {100, 100});
    input.touchBegin(2, {900, 500});
    float x = 0;
    for (auto _ : state) {
        // x climbs by 3 up to 801, then drops to 0, so finger 1 sweeps from 100 to 901 while
        // finger 2 mirrors it from 900 to 99.
        x = x > 800 ? 0 : x + 3;
        input.touchMove(1, {100 + x, 100});
        input.touchMove(2, {900 - x, 500});
        hud.engine.runFrame(1.0 / 60);
    }
}
BENCHMARK(BM_FrameWithTwoMovingTouches)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
