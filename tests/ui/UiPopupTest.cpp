/*
 * Drives a PopupInfo through simulated frames and reads back its label's text, its opacity and
 * whether its object is active. The fixture builds canvas, popup and label; each test sets the two
 * durations, calls one of the show methods and lets the engine run in 0.02 s frames. Elapsed time
 * adds up over the calls in a test, so each check depends on the ones before it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "ui/PopupInfo.h"

using namespace loghaul;
using namespace platform;

namespace {

constexpr double kDt = 0.02;

class UiPopupTest : public testing::Test {
  protected:
    // The label starts red so that a change to white can be noticed. The popup object is switched
    // off last, once its label is wired, so a show call has to activate it.
    UiPopupTest() {
        GameObject& canvas = engine.scene().create("Canvas");
        canvas.addComponent<Canvas>();
        GameObject& o = engine.scene().create("Popup", &canvas.transform());
        GameObject& l = engine.scene().create("Label", &o.transform());
        label = &l.addComponent<Text>();
        label->colour = {1, 0, 0, 1};
        popup = &o.addComponent<PopupInfo>();
        popup->label = label;
        o.setActive(false);
    }
    void configure(float show, float flash) {
        popup->show_time = show;
        popup->flash_time = flash;
    }
    bool showing() const { return popup->gameObject().activeSelf(); }
    float alpha() const { return label->colour.a; }
    // Runs frames for `seconds` and returns the opacity then.
    float after(double seconds) {
        // Time goes on from the previous call: after(0.9) followed by after(0.6) reads the opacity
        // at 1.5 s.
        engine.runSeconds(seconds, kDt);
        return alpha();
    }

    Engine engine;
    Text* label = nullptr;
    PopupInfo* popup = nullptr;
};

TEST_F(UiPopupTest, HoldsOpaqueWhiteThenFadesLinearlyOverTheSameTime) {
    configure(1, 1);
    popup->Show("YOU OUT OF FUEL");
    EXPECT_TRUE(showing());
    EXPECT_EQ(label->text, "YOU OUT OF FUEL");
    EXPECT_EQ(label->colour, glm::vec4(1, 1, 1, 1)) << "the scene's colour is replaced by white";
    EXPECT_FLOAT_EQ(after(0.9), 1.0f);
    EXPECT_NEAR(after(0.6), 0.5f, 0.05f) << "half-way through the fade at 1.5 s";
    EXPECT_NEAR(after(0.25), 0.25f, 0.05f);
    EXPECT_TRUE(showing());
    engine.runSeconds(0.3, kDt);
    EXPECT_FALSE(showing()) << "gone after show_time of hold and show_time of fade";
}

TEST_F(UiPopupTest, StaysOpaqueWhileRemainingExceedsFlashTime) {
    configure(2, 1);
    popup->Show("x");
    // At 2.9 s the fade phase has 1.1 s left, above the flash_time of 1, so opacity is still full.
    // At 3.5 s, 0.5 s is left and opacity is about 0.5.
    EXPECT_FLOAT_EQ(after(2.9), 1.0f) << "2 s hold, then 1 s with remaining time above flash_time";
    EXPECT_NEAR(after(0.6), 0.5f, 0.05f);
    engine.runSeconds(0.45, kDt);
    EXPECT_TRUE(showing());
    engine.runSeconds(0.1, kDt);
    EXPECT_FALSE(showing()) << "hold 2 s, fade phase 2 s";
}

TEST_F(UiPopupTest, SecondShowIsDroppedWhileTheFirstIsVisible) {
    configure(0.5f, 0.5f);
    popup->Show("first");
    engine.runSeconds(0.3, kDt);
    popup->Show("second");
    EXPECT_EQ(label->text, "first");
    // With the earlier 0.3 s this makes 1.3 s, past the 1 s of hold and fade, so the popup is free
    // to accept the third message.
    engine.runSeconds(1.0, kDt);
    ASSERT_FALSE(showing());
    popup->Show("third");
    EXPECT_TRUE(showing());
    EXPECT_EQ(label->text, "third");
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
}

TEST_F(UiPopupTest, NonPositiveShowTimeHidesOnTheNextFrame) {
    for (float t : {0.0f, -1.0f}) {
        SCOPED_TRACE(t);
        configure(t, 1);
        popup->Show("gone");
        EXPECT_TRUE(showing());
        engine.runFrames(2, kDt);
        EXPECT_FALSE(showing());
    }
}

TEST_F(UiPopupTest, ShowFreezesWhileTimeIsStoppedAndGoesOnAfter) {
    configure(0.5f, 0.5f);
    engine.time().timeScale = 0;
    popup->Show("paused");
    // At time scale 0 these 5 s of frames use up none of the popup's 1 s.
    engine.runSeconds(5, kDt);
    EXPECT_TRUE(showing());
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    engine.time().timeScale = 1;
    engine.runSeconds(1.1, kDt);
    EXPECT_FALSE(showing());
}

TEST_F(UiPopupTest, TimeIndependentFadesInRealTimeAndReplacesTheMessage) {
    configure(1, 1);
    engine.time().timeScale = 0;
    popup->ShowTimeIndependent("one");
    EXPECT_NEAR(after(0.5), 0.5f, 0.05f) << "no hold phase: the fade starts at once";
    popup->ShowTimeIndependent("two");
    EXPECT_EQ(label->text, "two");
    EXPECT_FLOAT_EQ(alpha(), 1.0f) << "the fade starts over";
    EXPECT_NEAR(after(0.75), 0.25f, 0.05f);
    engine.runSeconds(0.35, kDt);
    EXPECT_FALSE(showing());
}

}  // namespace
