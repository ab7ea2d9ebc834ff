/*
 * Checks the headlight button's cycle of states and the horn button's hold-to-sound behaviour in
 * the shipped scene. SetUp starts the first level and gathers the HeadLights component, both
 * lights with their flares, and the three icons. The tests then press the button or call the
 * component directly, and compare the result through expectIcon and expectLights.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/graphics/LensFlare.h"
#include "platform/graphics/Light.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "services/HeadLights.h"
#include "services/HornButton.h"
#include "tests/support/ShippedGame.h"

using namespace loghaul;
using namespace platform;

namespace {

// The HUD's light and horn buttons and the truck's two headlights with their flares, as the game
// wires them, on the first career level.
class LightsTest : public testing::Test {
  protected:
    void SetUp() override {
        game.frames(2);
        game.startCareer(0, 0.1f);
        ASSERT_TRUE(game.active("ChangeLight"));
        head = game.object("ChangeLight")->getComponent<HeadLights>();
        ASSERT_TRUE(head) << "the light button drives the headlights";
        for (const auto& l : game.parts->truck.headlights) {
            // Filled side by side, so index k in both lists is the same headlight.
            lights.push_back(l.get());
            flares.push_back(l->gameObject().getComponent<LensFlare>());
            ASSERT_TRUE(flares.back());
        }
        // The loop in expectLights would pass without checking anything if the list were empty, so
        // the count is fixed here.
        ASSERT_EQ(lights.size(), 2u);
        // This order gives the icon numbers used by the tests: 0 off, 1 near, 2 far.
        const char* names[3] = {"ChangeLight/LightOff", "ChangeLight/LightNear", "ChangeLight/LightFar"};
        for (int k = 0; k < 3; ++k) {
            icons[k] = game.object(names[k]);
            ASSERT_TRUE(icons[k]) << names[k];
        }
    }
    bool shown(int icon) const { return icons[icon]->activeSelf(); }
    // Exactly the given icon must be shown. Passing -1 matches none, so it expects all three
    // hidden.
    void expectIcon(int icon) const {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(shown(k), k == icon) << "icon " << k;
    }
    // Range, intensity and brightness are compared even when `on` is false, since switching off
    // leaves them as they were.
    void expectLights(bool on, float range, float intensity, float flare) const {
        for (size_t k = 0; k < lights.size(); ++k) {
            EXPECT_EQ(lights[k]->enabled(), on) << k;
            EXPECT_EQ(flares[k]->enabled(), on) << k;
            EXPECT_EQ(lights[k]->range, range) << k;
            EXPECT_EQ(lights[k]->intensity, intensity) << k;
            EXPECT_EQ(flares[k]->brightness, flare) << k;
        }
    }

    test::ShippedGame game;
    HeadLights* head = nullptr;
    std::vector<Light*> lights;
    std::vector<LensFlare*> flares;
    GameObject* icons[3] = {};
};

}  // namespace

TEST_F(LightsTest, StartOffThenCycleNearFarOff) {
    using S = HeadLights::LightStates;
    // Enabling passes through FAR -> OFF: off, with the lights' own values (the truck's) untouched.
    EXPECT_EQ(head->lightState, S::OFF);
    expectIcon(0);
    expectLights(false, 30, 3, 0.4f);

    game.press("ChangeLight");
    EXPECT_EQ(head->lightState, S::NEAR);
    expectIcon(1);
    expectLights(true, 30, 3, 0.4f);
    game.press("ChangeLight");
    EXPECT_EQ(head->lightState, S::FAR);
    expectIcon(2);
    expectLights(true, 50, 8, 0.6f);
    game.press("ChangeLight");
    EXPECT_EQ(head->lightState, S::OFF);
    expectIcon(0);
    expectLights(false, 50, 8, 0.6f);  // range and intensity keep the full-beam values
    game.press("ChangeLight");
    // The fourth press wraps round to NEAR, which must write its own values back over the 50, 8
    // and 0.6 left by FAR.
    expectLights(true, 30, 3, 0.4f);
}

TEST_F(LightsTest, ReenablingTurnsTheLightsOff) {
    // Start from NEAR: a plain step onwards would give FAR, so OFF below can only come from
    // re-enabling.
    head->ChangeLight();
    ASSERT_EQ(head->lightState, HeadLights::LightStates::NEAR);
    head->setEnabled(false);
    head->setEnabled(true);
    EXPECT_EQ(head->lightState, HeadLights::LightStates::OFF);
    expectIcon(0);
    // The values are still those of NEAR, so passing through to OFF did not apply the full-beam
    // ones.
    expectLights(false, 30, 3, 0.4f);
    // Any other stored value: nothing happens.
    head->lightState = static_cast<HeadLights::LightStates>(7);
    head->ChangeLight();
    EXPECT_EQ(static_cast<int>(head->lightState), 7);
    expectIcon(0);
}

TEST_F(LightsTest, ShowSpriteShowsOnlyTheGivenIcon) {
    head->ShowSprite(icons[2]);
    expectIcon(2);
    // Null matches no icon, so all of them are hidden.
    head->ShowSprite(nullptr);
    expectIcon(-1);
}

TEST_F(LightsTest, HornSoundsWhileHeld) {
    GameObject& button = *game.object("HornButton");
    auto* horn = button.getComponent<HornButton>();
    ASSERT_TRUE(horn);
    AudioSource& source = *horn->hornSound;
    // Compares addresses: the horn must use the source on the button itself.
    EXPECT_EQ(&source, button.getComponent<AudioSource>());
    ASSERT_TRUE(source.clip());
    EXPECT_FALSE(horn->playSound);

    Input& input = game.ui->input();
    const glm::vec2 at = button.getComponent<RectTransform>()->screenRect().centre();
    // The touch goes in at the button's centre on the screen, so the whole input path is tested
    // and not just the handler.
    input.touchBegin(1, at);
    game.frames(1);
    EXPECT_TRUE(horn->playSound);
    // The flag is set after one frame; the sound is checked after a second one.
    game.frames(1);
    EXPECT_TRUE(source.isPlaying());
    // Two and a half clip lengths: the clip was restarted each time it ended.
    game.run(static_cast<float>(2.5 * source.clip()->length()));
    // A clip played only once would have stopped after one length. Ending at a half length also
    // keeps the playback time away from zero for the next check.
    EXPECT_TRUE(source.isPlaying());
    ASSERT_GT(source.time(), 0);  // in the middle of the clip
    // The same touch id as in touchBegin, so this ends the press that is holding the horn.
    input.touchEnd(1, at);
    game.frames(1);
    EXPECT_FALSE(horn->playSound);
    EXPECT_FALSE(source.isPlaying());
    // A few more frames show that the clip is not started again after release.
    game.frames(5);
    EXPECT_FALSE(source.isPlaying());
}
