#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "data/DataContainer.h"
#include "data/FogMap.h"
#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Light.h"
#include "tests/support/ShippedGame.h"
#include "world/DayTimeMaster.h"

using namespace loghaul;
using namespace platform;

namespace {

constexpr double kFrame = 0.02;

// The real engine at a fixed frame step with a GameMaster (its own frame rules switched off: only
// its state is read here), a data container, a sun, a game camera, a lamp group and the
// DayTimeMaster wired to them.
struct DayWorld {
    DayWorld() {
        engine.time().fixedDeltaTime = static_cast<float>(kFrame);
        data = makeDataContainer();
        GameObject& gmObject = engine.scene().create("GameMaster");
        gmObject.setActive(false);
        gm = &gmObject.addComponent<GameMaster>();
        gm->fogMap = &gmObject.addComponent<FogMap>(16);
        gmObject.setActive(true);
        gm->setEnabled(false);
        gm->gameState = GameState::Pause;
        sun = &engine.scene().create("Sun").addComponent<Light>(LightType::Directional);
        cam = &engine.scene().create("GameCamera").addComponent<Camera>();
        lamps = &engine.scene().create("NightLights");
        engine.scene().create("Lamp", &lamps->transform()).addComponent<Light>(LightType::Point);
        lamps->setActive(false);
        day = &engine.scene().create("DayTime").addComponent<DayTimeMaster>();
        day->directLight = sun;
        day->cam = cam;
        day->nightLights = lamps;
    }

    ~DayWorld() {
        engine.shutdown();
        if (DataContainer::instance == data.get()) DataContainer::instance = nullptr;
    }

    std::unique_ptr<DataContainer> makeDataContainer() {
        auto d = std::make_unique<DataContainer>();
        d->initializeContainer();
        return d;
    }

    void play(GameModes mode, bool night) {
        data->gameMode = mode;
        gm->ls = std::make_shared<LevelSettings>();
        gm->ls->night = night;
        gm->gameState = GameState::Play;
    }

    bool isNightLook() const {
        return cam->background == CameraBackground::SolidColour && lamps->activeSelf();
    }
    bool isDayLook() const { return cam->background == CameraBackground::Sky && !lamps->activeSelf(); }

    void frame() { engine.runFrame(kFrame); }

    // Runs frames until `done` holds (at most `limit` seconds); returns the seconds it took.
    template <class F>
    double runUntil(F done, double limit) {
        const double start = engine.time().time;
        while (!done()) {
            if (engine.time().time - start > limit) {
                ADD_FAILURE() << "gave up after " << limit << " s";
                break;
            }
            frame();
        }
        return engine.time().time - start;
    }

    // Frames through a whole fade; the intensity and look at each step, in order.
    struct Step {
        float intensity;
        bool nightLook;
        double at;  // seconds after the fade started
    };
    std::vector<Step> recordFade(double fadeStart) {
        std::vector<Step> steps;
        float last = sun->intensity;
        while (engine.time().time - fadeStart < 13.0) {
            frame();
            if (sun->intensity != last) {
                last = sun->intensity;
                steps.push_back({last, isNightLook(), engine.time().time - fadeStart});
            }
        }
        return steps;
    }

    Engine engine;
    std::unique_ptr<DataContainer> data;
    GameMaster* gm = nullptr;
    Light* sun = nullptr;
    Camera* cam = nullptr;
    GameObject* lamps = nullptr;
    DayTimeMaster* day = nullptr;
};

class DayTimeTest : public testing::Test, protected DayWorld {};

}  // namespace

TEST_F(DayTimeTest, DefaultsOfAFreshComponent) {
    EXPECT_FALSE(day->autoChange);
    EXPECT_FLOAT_EQ(day->changeTimeout, 900);
    EXPECT_EQ(day->_timer, 0);
    EXPECT_FALSE(day->nightNow);
}

TEST(DayTimeFirstFrameTest, FirstPlayFrameSetsTheLevelsLighting) {
    struct Case {
        const char* what;
        GameModes mode;
        bool night;
        bool nightLook;
        float intensity;
        bool autoChange;
        double timer;  // after the first Play frame
    };
    const Case cases[] = {
        {"career night: switched at once", GameModes::CAREER, true, true, 0.2f, false, 900 - kFrame},
        // Already day, as the scene starts: nothing to switch, so the timer only runs down.
        {"career day: left as it is", GameModes::CAREER, false, false, 1.0f, false, -2 * kFrame},
        {"freeride ignores the night flag", GameModes::FREERIDE, true, false, 1.0f, true, 900 - kFrame},
    };
    for (const Case& c : cases) {
        DayWorld w;
        w.frame();
        EXPECT_FLOAT_EQ(w.sun->intensity, 1.0f) << c.what << ": nothing happens outside Play";
        EXPECT_TRUE(w.isDayLook()) << c.what;
        w.play(c.mode, c.night);
        w.frame();
        EXPECT_FLOAT_EQ(w.sun->intensity, c.intensity) << c.what;
        EXPECT_TRUE(c.nightLook ? w.isNightLook() : w.isDayLook()) << c.what;
        EXPECT_EQ(w.day->nightNow, c.nightLook) << c.what;
        EXPECT_EQ(w.day->autoChange, c.autoChange) << c.what;
        EXPECT_NEAR(w.day->_timer, c.timer, 1e-4) << c.what;
    }
}

TEST_F(DayTimeTest, CareerNightThenDayLevel) {
    play(GameModes::CAREER, true);
    frame();
    EXPECT_FLOAT_EQ(sun->intensity, 0.2f);
    EXPECT_TRUE(isNightLook());
    for (int i = 0; i < 100; ++i) frame();  // stays put
    EXPECT_FLOAT_EQ(sun->intensity, 0.2f);
    gm->gameState = GameState::Win;
    frame();
    play(GameModes::CAREER, false);
    frame();
    EXPECT_FLOAT_EQ(sun->intensity, 1.0f);
    EXPECT_TRUE(isDayLook());
    EXPECT_FALSE(day->nightNow);
}

TEST_F(DayTimeTest, TheCountdownRunsInEveryStateButOnlyFreerideActsOnIt) {
    play(GameModes::CAREER, false);
    frame();
    gm->gameState = GameState::Pause;
    day->changeTimeout = 1;
    day->_timer = 0.05;
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_LT(day->_timer, 0);  // ran out without effect: no alternation in a career level
    EXPECT_FALSE(day->fading());
    EXPECT_FLOAT_EQ(sun->intensity, 1.0f);
    engine.time().timeScale = 0;
    const double held = day->_timer;
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(day->_timer, held);  // scaled time: stands still at time scale 0
}

TEST_F(DayTimeTest, FreerideFadesToNightAfter900SecondsAndBack900SecondsLater) {
    play(GameModes::FREERIDE, false);
    frame();
    const double firstPlay = engine.time().time;
    EXPECT_TRUE(day->autoChange);
    EXPECT_TRUE(isDayLook());

    runUntil([&] { return day->nightNow; }, 1000);
    const double duskStart = engine.time().time;
    // The frame in which more than 900 s have run down since the first Play frame's own tick.
    EXPECT_NEAR(duskStart - firstPlay, 900.0, 1e-6);
    EXPECT_TRUE(day->fading());
    EXPECT_FLOAT_EQ(sun->intensity, 1.0f);  // nightNow flips first; the light follows step by step

    const auto dusk = recordFade(duskStart);
    ASSERT_EQ(dusk.size(), 60u);
    for (size_t k = 0; k < dusk.size(); ++k) {
        const int i = 70 - static_cast<int>(k);
        EXPECT_FLOAT_EQ(dusk[k].intensity, i * 0.02f) << "step " << k;
        EXPECT_EQ(dusk[k].nightLook, i <= 30) << "step " << k;
        EXPECT_NEAR(dusk[k].at, 0.2 * (k + 1), 1e-6) << "step " << k;
    }
    EXPECT_FLOAT_EQ(dusk.front().intensity, 1.40f);
    EXPECT_FLOAT_EQ(dusk.back().intensity, 0.22f);
    EXPECT_NEAR(dusk.back().at, 12.0, 1e-6);
    EXPECT_FALSE(day->fading());

    runUntil([&] { return !day->nightNow; }, 1000);
    const double dawnStart = engine.time().time;
    // One frame more: the countdown restarts after that frame's tick, not before it.
    EXPECT_NEAR(dawnStart - duskStart, 900.0 + kFrame, 1e-6);
    const auto dawn = recordFade(dawnStart);
    ASSERT_EQ(dawn.size(), 60u);
    for (size_t k = 0; k < dawn.size(); ++k) {
        const int i = 10 + static_cast<int>(k);
        EXPECT_FLOAT_EQ(dawn[k].intensity, i * 0.02f) << "step " << k;
        EXPECT_EQ(dawn[k].nightLook, i < 50) << "step " << k;
    }
    EXPECT_FLOAT_EQ(dawn.front().intensity, 0.20f);
    EXPECT_FLOAT_EQ(dawn.back().intensity, 1.38f);
    EXPECT_TRUE(isDayLook());
}

TEST_F(DayTimeTest, PausingFreezesAFade) {
    play(GameModes::FREERIDE, false);
    frame();
    day->NightOn(true);
    for (int i = 0; i < 50; ++i) frame();  // five steps: 1.40 ... 1.32
    EXPECT_FLOAT_EQ(sun->intensity, 1.32f);
    engine.time().timeScale = 0;
    for (int i = 0; i < 500; ++i) frame();
    EXPECT_FLOAT_EQ(sun->intensity, 1.32f);
    EXPECT_TRUE(day->fading());
    engine.time().timeScale = 1;
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FLOAT_EQ(sun->intensity, 1.30f);
}

TEST_F(DayTimeTest, ImmediateSwitchesAndTheirTimer) {
    day->changeTimeout = 42;
    day->NightOn(false);
    EXPECT_FLOAT_EQ(sun->intensity, 0.2f);
    EXPECT_TRUE(isNightLook());
    EXPECT_TRUE(day->nightNow);
    EXPECT_EQ(day->_timer, 42);
    day->NightOff(false);
    EXPECT_FLOAT_EQ(sun->intensity, 1.0f);
    EXPECT_TRUE(isDayLook());
    EXPECT_FALSE(day->nightNow);
    EXPECT_EQ(day->_timer, 42);
    day->NightOff(true);  // a smooth switch sets the flag and the timer at once, the light later
    EXPECT_FALSE(day->nightNow);
    EXPECT_TRUE(day->fading());
}

// Left running, a dusk fade would go on darkening a day level that has just switched to day at
// once, and nightNow (false) would keep it dark for good. The switch ends the fade instead.
TEST_F(DayTimeTest, AnImmediateSwitchEndsAFadeInProgress) {
    play(GameModes::FREERIDE, false);
    frame();
    day->_timer = 0.01;
    frame();  // dusk starts
    ASSERT_TRUE(day->fading());
    for (int i = 0; i < 60; ++i) frame();
    gm->gameState = GameState::LevelsMenu;
    frame();
    play(GameModes::CAREER, false);  // a day level, mid-dusk
    frame();
    EXPECT_FALSE(day->fading());
    for (int i = 0; i < 700; ++i) frame();
    EXPECT_FLOAT_EQ(sun->intensity, 1.0f);
    EXPECT_TRUE(isDayLook());
    EXPECT_FALSE(day->nightNow);
}

TEST_F(DayTimeTest, ANewFadeReplacesTheOneRunning) {
    day->NightOn(true);
    for (int i = 0; i < 30; ++i) frame();
    day->NightOff(true);
    const float duskReached = sun->intensity;
    bool dawnBegun = false;
    float last = 0;
    for (int i = 0; i < 700; ++i) {
        frame();
        if (!dawnBegun) {
            dawnBegun = std::abs(sun->intensity - 0.2f) < 1e-6f;
            if (!dawnBegun) {
                ASSERT_EQ(sun->intensity, duskReached) << "frame " << i << ": the dusk goes on";
            }
        } else {
            ASSERT_GE(sun->intensity, last) << "frame " << i << ": the dusk is still pulling the light down";
        }
        last = sun->intensity;
    }
    EXPECT_TRUE(dawnBegun);
    EXPECT_FLOAT_EQ(sun->intensity, 1.38f);  // the dawn's last step
    EXPECT_TRUE(isDayLook());
}

TEST_F(DayTimeTest, SingletonKeepsTheFirst) {
    day->singleton();
    EXPECT_EQ(DayTimeMaster::instance, day);
    auto& other = engine.scene().create("DayTime2").addComponent<DayTimeMaster>();
    other.singleton();
    frame();
    EXPECT_EQ(DayTimeMaster::instance, day);
    EXPECT_EQ(engine.scene().find("DayTime2"), nullptr);
}

// The game's own wiring of the day and night: its sun, game camera and lamps follow the levels of
// the designer's catalogue, from night to day and back.
TEST(DayTimeInTheGame, NightAndDayLevelsOfTheCatalogueLookSo) {
    test::ShippedGame g;
    g.frames(2);
    int night = -1, day = -1;
    for (int k = 0; k < static_cast<int>(g.data().levelSettings.size()); ++k) {
        int& first = g.data().levelSettings[k]->night ? night : day;
        if (first < 0) first = k;
    }
    ASSERT_GE(night, 0);
    ASSERT_GE(day, 0);
    Light& sun = *g.parts->sun->getComponent<Light>();
    for (const int level : {night, day, night}) {
        const bool dark = level == night;
        SCOPED_TRACE(level);
        g.startCareer(level, 0.1f);
        ASSERT_EQ(g.gm->gameState, GameState::Play);
        EXPECT_FLOAT_EQ(sun.intensity, dark ? 0.2f : 1.0f);
        EXPECT_EQ(g.gameCamera->background, dark ? CameraBackground::SolidColour : CameraBackground::Sky);
        EXPECT_EQ(g.parts->nightLights->activeSelf(), dark);
    }
}
