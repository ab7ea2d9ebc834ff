/*
 * Checks the headlight switch and the horn through the engine's own widgets, input and audio. Each
 * test builds a fresh LightsWorld, changes state by pressing a button, touching the screen or
 * calling the component directly, and then compares the whole visible result: which icon shows and
 * what both lamps and flares are set to. The lights react within the call, so those tests run no
 * frames, while the horn follows touch input and needs frames to pass.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/EngineServices.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/graphics/LensFlare.h"
#include "platform/graphics/Light.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "services/HeadLights.h"
#include "services/HornButton.h"

using namespace loghaul;
using namespace platform;

namespace {

// A frame lasts 20 ms, so the horn's 0.1 s clip spans five frames.
constexpr double kFrame = 1.0 / 50;

// The engine with its services (silent audio, widgets, input), a HUD canvas with the headlight
// and horn buttons, and a car's two headlights with their flares.
struct LightsWorld {
    Engine engine;
    // Needs the engine above it, and the canvas below is created in that engine's scene, so the
    // member order has to stay.
    EngineServices services = EngineServices::install(engine);
    Canvas* canvas = &engine.scene().create("HUD").addComponent<Canvas>();
    std::vector<Light*> lights;
    std::vector<LensFlare*> flares;
    GameObject* icons[3] = {};
    HeadLights* head = nullptr;

    LightsWorld() {
        GameObject& car = engine.scene().create("Car");
        for (int k = 0; k < 2; ++k) {
            GameObject& lamp = engine.scene().create("HeadLight" + std::to_string(k), &car.transform());
            lights.push_back(&lamp.addComponent<Light>(LightType::Spot));
            flares.push_back(&lamp.addComponent<LensFlare>());
        }
        GameObject& button = widget("LightsButton", {100, 100});
        // The button is kept inactive until the lights, the icons and the click handler are
        // attached. HeadLights acts when it is enabled, and by then it must have lamps and icons
        // to act on.
        button.setActive(false);
        const char* names[3] = {"IconOff", "IconNear", "IconFar"};
        for (int k = 0; k < 3; ++k) icons[k] = &engine.scene().create(names[k], &button.transform());
        head = &button.addComponent<HeadLights>();
        for (Light* l : lights) head->lights.emplace_back(l);
        head->lightOff = icons[0];
        head->lightNear = icons[1];
        head->lightFar = icons[2];
        // Presses made through the UI system therefore take the same path as a direct
        // ChangeLight() call.
        button.addComponent<Button>().onClick.add([this] { head->ChangeLight(); });
        button.setActive(true);
    }
    GameObject& widget(const std::string& name, glm::vec2 centre) {
        GameObject& o = engine.scene().create(name, &canvas->transform());
        o.addComponent<Image>().rectTransform().place({0, 0}, centre, {80, 80});
        // With the pivot in the middle, the widget reaches 40 units to each side of centre: the
        // horn at (300, 100) covers x from 260 to 340, so a touch at its centre lands on it.
        o.getComponent<RectTransform>()->pivot = {0.5f, 0.5f};
        return o;
    }
    void frames(int n) { engine.runFrames(n, kFrame); }
    bool shown(int icon) const { return icons[icon]->activeSelf(); }
    // Checks all three icons, so a leftover one fails too. Passing -1 matches no index and so
    // expects every icon hidden.
    void expectIcon(int icon) const {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(shown(k), k == icon) << "icon " << k;
    }
    // Range, intensity and brightness are compared even when the lamps are off, because switching
    // off is expected to leave them alone.
    void expectLights(bool on, float range, float intensity, float flare) const {
        for (size_t k = 0; k < lights.size(); ++k) {
            EXPECT_EQ(lights[k]->enabled(), on) << k;
            EXPECT_EQ(flares[k]->enabled(), on) << k;
            EXPECT_EQ(lights[k]->range, range) << k;
            EXPECT_EQ(lights[k]->intensity, intensity) << k;
            EXPECT_EQ(flares[k]->brightness, flare) << k;
        }
    }
};

}  // namespace

// Walks one full cycle and one step more; the last press shows that near beam writes its own
// values over those left by far beam.
TEST(LightsTest, StartOffThenCycleNearFarOff) {
    LightsWorld w;
    using S = HeadLights::LightStates;
    // Enabling passes through FAR -> OFF: off, with the lights' own values untouched.
    EXPECT_EQ(w.head->lightState, S::OFF);
    w.expectIcon(0);
    w.expectLights(false, 10, 1, 1);

    // The button is found by its object name, and a failed press ends the test, since the later
    // checks would mean nothing.
    ASSERT_TRUE(w.services.ui.press("LightsButton"));
    EXPECT_EQ(w.head->lightState, S::NEAR);
    w.expectIcon(1);
    w.expectLights(true, 30, 3, 0.4f);
    ASSERT_TRUE(w.services.ui.press("LightsButton"));
    EXPECT_EQ(w.head->lightState, S::FAR);
    w.expectIcon(2);
    w.expectLights(true, 50, 8, 0.6f);
    ASSERT_TRUE(w.services.ui.press("LightsButton"));
    EXPECT_EQ(w.head->lightState, S::OFF);
    w.expectIcon(0);
    w.expectLights(false, 50, 8, 0.6f);  // range and intensity keep the full-beam values
    ASSERT_TRUE(w.services.ui.press("LightsButton"));
    w.expectLights(true, 30, 3, 0.4f);
}

TEST(LightsTest, ReenablingTurnsTheLightsOff) {
    LightsWorld w;
    w.head->ChangeLight();
    ASSERT_EQ(w.head->lightState, HeadLights::LightStates::NEAR);
    // The lamps are at near beam here, so the OFF that follows comes from enabling itself and not
    // from the next step of the cycle, which would be FAR.
    w.head->setEnabled(false);
    w.head->setEnabled(true);
    EXPECT_EQ(w.head->lightState, HeadLights::LightStates::OFF);
    w.expectIcon(0);
    w.expectLights(false, 30, 3, 0.4f);
    // Any other stored value: nothing happens.
    w.head->lightState = static_cast<HeadLights::LightStates>(7);
    // 7 matches none of the three states, so the call must leave both the state and the icon as
    // they are.
    w.head->ChangeLight();
    EXPECT_EQ(static_cast<int>(w.head->lightState), 7);
    w.expectIcon(0);
}

TEST(LightsTest, ShowSpriteShowsOnlyTheGivenIcon) {
    LightsWorld w;
    // Called directly, without ChangeLight(), to test the icon choice on its own.
    w.head->ShowSprite(w.icons[2]);
    w.expectIcon(2);
    w.head->ShowSprite(nullptr);
    w.expectIcon(-1);
}

TEST(LightsTest, HornSoundsWhileHeld) {
    LightsWorld w;
    GameObject& button = w.widget("Horn", {300, 100});
    button.setActive(false);
    auto& source = button.addComponent<AudioSource>();
    source.playOnAwake = false;
    // A clip of 0.1 s, so holding longer needs it restarted.
    source.setClip(AudioClip::create("horn", 48000, 1, std::vector<float>(4800, 0.3f)));
    auto& horn = button.addComponent<HornButton>();
    button.setActive(true);
    // The test assigns no sound to the horn; the component has to pick up the AudioSource on its
    // own object.
    EXPECT_EQ(horn.hornSound.get(), &source);
    EXPECT_FALSE(horn.playSound);

    Input& input = w.services.input;
    // A touch is seen in the next frame, which sets playSound; the test allows one more frame
    // before it expects sound.
    input.touchBegin(1, {300, 100});
    w.frames(1);
    EXPECT_TRUE(horn.playSound);
    w.frames(1);
    EXPECT_TRUE(source.isPlaying());
    w.frames(25);  // half a second, five clip lengths: the clip was restarted each time it ended
    // 25 frames are exactly five clip lengths, where a clip may just have ended. One more frame
    // moves playback into a clip.
    w.frames(1);
    EXPECT_TRUE(source.isPlaying());
    // A position past the start shows that the release below cuts the clip short instead of
    // meeting its natural end.
    ASSERT_GT(source.time(), 0);  // in the middle of the clip
    input.touchEnd(1, {300, 100});
    w.frames(1);
    EXPECT_FALSE(horn.playSound);
    EXPECT_FALSE(source.isPlaying());
    // Five frames are a full clip length, enough to show that a released horn does not start
    // again.
    w.frames(5);
    EXPECT_FALSE(source.isPlaying());
}
