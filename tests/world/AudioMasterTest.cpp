/*
 * Tests the game's music, jingles and button sounds by measuring the mixed output as well as the
 * state of the sources. AudioMaster builds its sources on whichever camera carries the main tag
 * and picks the background track from GameMaster's state, so tests set state and tag first, then
 * call RecreateSources, then trigger sounds. Each clip has a constant level, so the first captured
 * sample of a frame tells which clips are sounding. Sources that are replaced stay alive until the
 * end of the frame, hence the frames run before checks on destruction.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/DataContainer.h"
#include "data/FogMap.h"
#include "gameplay/GameMaster.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "world/AudioMaster.h"

using namespace loghaul;
using namespace platform;

namespace {

// A real GameMaster with its fog map, its own frame rules switched off: only its state is read.
GameMaster& makeGameMaster(Engine& engine) {
    // The object stays inactive until the fog map is attached and assigned, so GameMaster is never
    // active without it. Disabling the component afterwards leaves gameState under the tests'
    // control.
    GameObject& o = engine.scene().create("GameMaster");
    o.setActive(false);
    auto& gm = o.addComponent<GameMaster>();
    gm.fogMap = &o.addComponent<FogMap>(16);
    o.setActive(true);
    gm.setEnabled(false);
    return gm;
}

constexpr double kFrame = 1.0 / 60.0;  // 800 output frames at 48 kHz

// Makes a mono clip whose samples all have the same value, so its contribution to the mix does not
// depend on the playing position. A clip of 0.05 s has 2400 samples at 48 kHz.
AudioClipPtr constant(const char* name, float level, double seconds) {
    return AudioClip::create(name, 48000, 1, std::vector<float>(static_cast<size_t>(seconds * 48000), level));
}

// The real engine with the silent backend capturing the mix, a GameMaster, a menu camera (main)
// and a game camera, and an AudioMaster with distinguishable clips.
class AudioMasterTest : public testing::Test {
  protected:
    void SetUp() override {
        auto backend = std::make_unique<SilentAudioBackend>(48000);
        // The raw pointer is taken before the move below, which hands ownership of the backend to
        // the AudioSystem. It is valid only as long as that system keeps the backend.
        silent = backend.get();
        silent->setCapture(true);
        audio = &engine.emplace<AudioSystem>(engine, std::move(backend));
        engine.addSystem(*audio);

        data = std::make_unique<DataContainer>();
        data->initializeContainer();
        gm = &makeGameMaster(engine);
        menuCam = &makeCamera("MenuCamera", true);
        gameCam = &makeCamera("GameCamera", false);
        am = &engine.scene().create("AudioMaster").addComponent<AudioMaster>();
        // The levels differ so that a sum identifies its parts: a click over the level track, at
        // volume 0.6, gives 0.1 + 0.02 * 0.6 = 0.112.
        am->menuBGClip = constant("menu", 0.01f, 10);
        am->levelBGClip = constant("level", 0.02f, 10);
        am->levelCompleteClip = constant("complete", 0.04f, 1);
        am->levelFailedClip = constant("failed", 0.08f, 1);
        am->buttonClickClip = constant("click", 0.1f, 0.05);
        am->gearShiftClip = constant("gear", 0.2f, 0.05);
    }

    Camera& makeCamera(const char* name, bool main) {
        GameObject& o = engine.scene().create(name);
        if (main) o.tag = Camera::kMainCameraTag;
        o.addComponent<AudioListener>();
        return o.addComponent<Camera>();
    }

    // Moves the main-camera tag, as the screens do.
    void makeMain(Camera& cam) {
        // Both tags are cleared first so that just one of the two cameras is main afterwards.
        menuCam->gameObject().tag = "Untagged";
        gameCam->gameObject().tag = "Untagged";
        cam.gameObject().tag = Camera::kMainCameraTag;
    }

    // One frame; the level of the mix in its first output frame.
    float frame() {
        // Without clearing, index 0 would still be the first sample of an earlier frame.
        silent->clearCaptured();
        engine.runFrame(kFrame);
        return silent->captured().empty() ? 0.0f : silent->captured()[0];
    }

    // Members are destroyed in reverse order of declaration, so this has to stay above engine.
    std::unique_ptr<DataContainer> data;  // outlives the engine's objects
    Engine engine;
    SilentAudioBackend* silent = nullptr;
    AudioSystem* audio = nullptr;
    GameMaster* gm = nullptr;
    Camera* menuCam = nullptr;
    Camera* gameCam = nullptr;
    AudioMaster* am = nullptr;
};

}  // namespace

TEST_F(AudioMasterTest, InstanceIsSetWhenCreated) {
    EXPECT_EQ(AudioMaster::instance, am);
    EXPECT_FLOAT_EQ(am->musicVolume, 0.6f);
}

TEST_F(AudioMasterTest, RebuildPutsFourFreshSourcesOnTheMainCameraInOrder) {
    // One old source sits on the camera and one on an inactive child, so the rebuild has to search
    // the children too, including inactive ones.
    GameObject& child = engine.scene().create("child", &menuCam->transform());
    auto& stale = menuCam->gameObject().addComponent<AudioSource>();
    auto& staleChild = child.addComponent<AudioSource>();
    child.setActive(false);
    // These references turn false once their sources are destroyed, where plain pointers would
    // dangle.
    Ref<AudioSource> staleRef(stale), staleChildRef(staleChild);

    gm->gameState = GameState::LevelsMenu;
    am->RecreateSources();
    engine.runFrame(kFrame);  // destruction lands at the end of the frame

    EXPECT_FALSE(staleRef);
    EXPECT_FALSE(staleChildRef);
    EXPECT_EQ(am->mainCamera.get(), menuCam);
    auto sources = menuCam->gameObject().getComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 4u);
    EXPECT_EQ(sources[0], am->buttonClickSource.get());
    EXPECT_EQ(sources[1], am->BGSource.get());
    EXPECT_EQ(sources[2], am->levelResultSource.get());
    EXPECT_EQ(sources[3], am->gearShiftSource.get());
    EXPECT_FLOAT_EQ(am->BGSource->volume, 0.6f);
    EXPECT_EQ(am->BGSource->group, AudioGroup::Music);
    EXPECT_TRUE(gameCam->gameObject().getComponents<AudioSource>().empty());
}

TEST_F(AudioMasterTest, RebuildStartsTheTrackOfTheState) {
    struct Case {
        GameState state;
        bool menu;
    };
    const Case cases[] = {
        {GameState::StartMenu, true},   {GameState::GameTutorial, true},   {GameState::LevelsMenu, true},
        {GameState::Play, false},       {GameState::Pause, false},         {GameState::Win, false},
        {GameState::Lose, false},       {GameState::LevelTutorial, false}, {GameState::ShowAd, false},
        {GameState::StartLevel, false}, {GameState::ShowAdStart, false}};
    // The same AudioMaster is rebuilt for each state, so the level check also proves that the
    // track of the previous round no longer sounds.
    for (const Case& c : cases) {
        gm->gameState = c.state;
        am->RecreateSources();
        AudioSource& bg = *am->BGSource;
        EXPECT_EQ(bg.clip(), c.menu ? am->menuBGClip : am->levelBGClip) << toString(c.state);
        EXPECT_TRUE(bg.isPlaying()) << toString(c.state);
        EXPECT_TRUE(bg.loop);
        EXPECT_FALSE(bg.playOnAwake);
        EXPECT_FLOAT_EQ(bg.volume, 0.6f);
        // Master 1, music 1, source 0.6: the track's level times 0.6 is all that sounds.
        EXPECT_NEAR(frame(), (c.menu ? 0.01f : 0.02f) * 0.6f, 1e-6) << toString(c.state);
    }
}

TEST_F(AudioMasterTest, TwoQuickClicksOverlap) {
    am->RecreateSources();
    // With the music stopped, the mix holds the effects alone: two clicks of 0.1 give 0.2, and the
    // gear sound adds another 0.2.
    am->BGSource->stop();
    am->ButtonClick();
    am->ButtonClick();
    EXPECT_EQ(am->buttonClickSource->oneShotCount(), 2);
    EXPECT_NEAR(frame(), 0.2f, 1e-6);
    am->GearShift();
    EXPECT_EQ(am->gearShiftSource->oneShotCount(), 1);
    EXPECT_NEAR(frame(), 0.4f, 1e-6);  // the clicks run 0.05 s: three frames
    // The gear sound began one frame after the clicks and also lasts three frames, so three more
    // frames outlast both.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_FALSE(am->buttonClickSource->isPlaying());
    EXPECT_FALSE(am->gearShiftSource->isPlaying());
}

TEST_F(AudioMasterTest, JinglesReplaceEachOtherAndPlayOnce) {
    am->RecreateSources();
    am->StopPlaying();
    am->PlayLevelComplete();
    // Ten frames are about 0.17 s, enough to tell a restarted jingle from one that carries on at
    // the old position.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(am->levelResultSource->clip(), am->levelCompleteClip);
    EXPECT_GT(am->levelResultSource->time(), 0.1);
    am->PlayLevelFailed();
    EXPECT_EQ(am->levelResultSource->clip(), am->levelFailedClip);
    EXPECT_DOUBLE_EQ(am->levelResultSource->time(), 0.0);
    EXPECT_NEAR(frame(), 0.08f, 1e-6);  // the second alone, from its start
    EXPECT_FALSE(am->levelResultSource->loop);
    // Together with the frame above, 61 frames make about 1.02 s, just past the end of the clip.
    for (int i = 0; i < 60; ++i) frame();  // 1 s jingle
    EXPECT_FALSE(am->levelResultSource->isPlaying());
}

TEST_F(AudioMasterTest, StopThenLevelTrackLeavesOnlyTheLevelTrack) {
    gm->gameState = GameState::Win;
    am->RecreateSources();
    am->PlayLevelComplete();
    frame();
    am->StopPlaying();
    EXPECT_FALSE(am->BGSource->isPlaying());
    EXPECT_FALSE(am->levelResultSource->isPlaying());
    am->PLayLevelBG();
    // A count over the whole audio system also catches a source that AudioMaster no longer refers
    // to.
    EXPECT_EQ(audio->playingCount(), 1);
    EXPECT_TRUE(am->BGSource->isPlaying());
    EXPECT_EQ(am->BGSource->clip(), am->levelBGClip);
    EXPECT_DOUBLE_EQ(am->BGSource->time(), 0.0);
    EXPECT_NEAR(frame(), 0.02f * 0.6f, 1e-6);
}

TEST_F(AudioMasterTest, MenuTrackRestartsFromItsStart) {
    gm->gameState = GameState::StartMenu;
    am->RecreateSources();
    // Thirty frames bring the track to about 0.5 s, so a time of 0 afterwards can only come from a
    // restart.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_GT(am->BGSource->time(), 0.4);
    am->PLayMenuBG();
    EXPECT_DOUBLE_EQ(am->BGSource->time(), 0.0);
    EXPECT_EQ(am->BGSource->clip(), am->menuBGClip);
}

TEST_F(AudioMasterTest, RebuildOnTheOtherCameraAndDropAJingleInProgress) {
    gm->gameState = GameState::Lose;
    am->RecreateSources();
    am->PlayLevelFailed();
    frame();
    // Kept separately because the rebuild points levelResultSource at a new source.
    Ref<AudioSource> oldResult = am->levelResultSource;
    // Rebuilding on the same camera throws the jingle away at once.
    am->RecreateSources();
    // The old source still exists at this point, so it has to be stopped explicitly; waiting for
    // its destruction would let the jingle sound on.
    EXPECT_FALSE(oldResult->isPlaying());
    EXPECT_NEAR(frame(), 0.02f * 0.6f, 1e-6);  // only the new level track
    EXPECT_FALSE(oldResult);

    // The screens swap cameras by the tag; the next rebuild follows.
    Ref<AudioSource> menuBG = am->BGSource;
    menuCam->gameObject().setActive(false);
    makeMain(*gameCam);
    gm->gameState = GameState::Play;
    am->RecreateSources();
    EXPECT_EQ(am->mainCamera.get(), gameCam);
    EXPECT_EQ(gameCam->gameObject().getComponents<AudioSource>().size(), 4u);
    EXPECT_EQ(&am->BGSource->gameObject(), &gameCam->gameObject());
    EXPECT_TRUE(menuBG);  // the old camera keeps its (silent, inactive) sources
    EXPECT_FALSE(menuBG->isPlaying());
    EXPECT_NEAR(frame(), 0.02f * 0.6f, 1e-6);
}

TEST_F(AudioMasterTest, MenuTrackRebuildsMissingSources) {
    gm->gameState = GameState::LevelsMenu;
    am->RecreateSources();
    // Only the background source is removed; the other three remain on the camera.
    engine.scene().destroy(*am->BGSource);
    engine.runFrame(kFrame);
    ASSERT_FALSE(am->BGSource);
    am->PLayMenuBG();
    ASSERT_TRUE(am->BGSource);
    EXPECT_TRUE(am->BGSource->isPlaying());
    EXPECT_EQ(am->BGSource->clip(), am->menuBGClip);
    // The replaced sources go at the end of this frame. Had the rebuild merely added four to the
    // three left over, the count would be seven.
    engine.runFrame(kFrame);
    EXPECT_EQ(menuCam->gameObject().getComponents<AudioSource>().size(), 4u);
}

TEST_F(AudioMasterTest, SoundsBeforeAnyRebuildOrWithoutACameraAreLoggedNotFatal) {
    Log::clear();
    am->ButtonClick();
    am->GearShift();
    am->PlayLevelComplete();
    am->PlayLevelFailed();
    am->PLayLevelBG();
    am->StopPlaying();
    // Six calls are made but five messages expected, so one of the calls has to stay quiet.
    EXPECT_EQ(Log::count("before the sound sources exist"), 5);
    // PLayMenuBG rebuilds missing sources by itself, but without a tagged camera it has nowhere to
    // put them.
    menuCam->gameObject().tag = "Untagged";
    am->PLayMenuBG();
    EXPECT_FALSE(am->BGSource);
    EXPECT_TRUE(Log::contains("no main camera", LogLevel::Warning));
}

TEST_F(AudioMasterTest, MusicAndSoundVolumesAreSeparate) {
    gm->gameState = GameState::Play;
    am->RecreateSources();
    audio->setMusicVolume(0);
    am->ButtonClick();
    // The level track is playing but muted, so the click's 0.1 is all that is left.
    EXPECT_NEAR(frame(), 0.1f, 1e-6);
    audio->setMusicVolume(1);
    audio->setSoundVolume(0);
    am->ButtonClick();
    // The first click, one frame into its three, is still running here, so the sound volume must
    // silence it as well as the new one.
    EXPECT_NEAR(frame(), 0.02f * 0.6f, 1e-6);
}

TEST_F(AudioMasterTest, SingletonKeepsTheFirst) {
    GameObject& second = engine.scene().create("AudioMaster2");
    auto& other = second.addComponent<AudioMaster>();
    EXPECT_EQ(AudioMaster::instance, &other);  // set when created
    // Creating the second copy took over the instance, so the first is put back to let
    // other.singleton() find a holder that is not itself.
    AudioMaster::instance = am;
    other.singleton();
    engine.runFrame(kFrame);
    EXPECT_EQ(AudioMaster::instance, am);
    EXPECT_EQ(engine.scene().find("AudioMaster2"), nullptr);
}
