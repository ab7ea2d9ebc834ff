/*
 * Drives a real engine and its audio system frame by frame and checks the samples and playback
 * positions that come out, with no sound card involved. Tests build an AudioRig or a bare engine,
 * add sources, start them and step the engine. The silent backend either keeps the mix for reading
 * back or, with capture off, leaves source state as the thing to check. Clips mostly hold one
 * constant level, so an output sample shows the applied gain directly. The order of calls matters:
 * a source gets its clip before play(), because setting a clip stops playback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <memory>
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"

using namespace platform;

namespace {

constexpr int kRate = 48000;
constexpr double kFrame = 1.0 / 60.0;  // 800 output frames at 48 kHz
// Must stay equal to kRate * kFrame, 48000 / 60 = 800. Expected positions are computed from it:
// after 3 frames a source at normal speed is at 3 * 800 / 48000 = 0.05 s.
constexpr int kPerFrame = 800;

// The clip is mono and holds the same level throughout, so a mixed sample reads as level times
// gain whatever the position. Rounding the sample count keeps a product that lands just below a
// whole number from losing a sample.
AudioClipPtr constantClip(float level, double seconds, int rate = kRate, const char* name = "dc") {
    return AudioClip::create(name, rate, 1,
                             std::vector<float>(static_cast<size_t>(std::lround(seconds * rate)), level));
}

// A real engine with the silent backend; optionally capturing the mix.
struct AudioRig {
    // The raw pointer is taken before the backend is moved into the system, since the unique_ptr
    // is empty afterwards; the move does not change the object's address. With capture off there
    // is no mix to read, so those tests step the engine directly instead of calling frame().
    explicit AudioRig(bool capture = true) {
        auto backend = std::make_unique<SilentAudioBackend>(kRate);
        silent = backend.get();
        silent->setCapture(capture);
        system = &engine.emplace<AudioSystem>(engine, std::move(backend));
        engine.addSystem(*system);
    }
    // Each call creates a new object, so one rig can hold several sources. Clearing playOnAwake
    // leaves starting to an explicit play(), also when a test switches the object off and on
    // again.
    AudioSource& source(const char* name = "speaker") {
        auto& s = engine.scene().create(name).addComponent<AudioSource>();
        s.playOnAwake = false;
        return s;
    }
    // Runs one frame and returns its mix: left, right of the first output frame.
    std::pair<float, float> frame() {
        // Clearing first makes index 0 the start of this frame's mix and not of an earlier one.
        silent->clearCaptured();
        engine.runFrame(kFrame);
        const auto& c = silent->captured();
        // Samples are interleaved, left then right. An empty capture reads as silence, which
        // avoids indexing past the end.
        return c.empty() ? std::pair{0.0f, 0.0f} : std::pair{c[0], c[1]};
    }
    Engine engine;
    // Both pointers are borrowed and must not be used once the engine is gone.
    SilentAudioBackend* silent = nullptr;
    AudioSystem* system = nullptr;
};

}  // namespace

TEST(AudioClipTest, RejectsMalformedClips) {
    struct Case {
        int rate;
        int channels;
        size_t samples;
    };
    // Rates must be positive and samples must fill whole frames: 7 samples cannot be split over 2
    // channels. The case with 9 samples on 3 channels does divide evenly, so there it is the
    // channel count itself that is refused.
    for (Case c : {Case{0, 1, 10}, Case{-5, 1, 10}, Case{48000, 0, 10}, Case{48000, 3, 9}, Case{48000, 2, 7}})
        EXPECT_THROW(AudioClip("x", c.rate, c.channels, std::vector<float>(c.samples)), std::invalid_argument)
            << c.rate << " Hz, " << c.channels << " ch, " << c.samples << " samples";
    // Eight samples on two channels make four frames, and the length is frames over rate, not
    // samples over rate.
    AudioClip ok("ok", 22050, 2, std::vector<float>(8, 0.1f));
    EXPECT_EQ(ok.frames(), 4);
    EXPECT_DOUBLE_EQ(ok.length(), 4.0 / 22050);
}

// A single NaN would turn each sum it is added to into NaN, so the clip replaces such samples with
// 0 when it is built. The neighbours keep their values and indices.
TEST(AudioClipTest, NonFiniteSamplesBecomeSilence) {
    AudioClip c("x", 100, 1, {1.0f, NAN, INFINITY, 0.5f});
    EXPECT_EQ(c.sample(1, 0), 0.0f);
    EXPECT_EQ(c.sample(2, 0), 0.0f);
    EXPECT_EQ(c.sample(3, 0), 0.5f);
}

TEST(AudioMixTest, ClipPlaysForItsLengthThenStops) {
    AudioRig rig;
    auto& s = rig.source();
    s.setClip(constantClip(0.5f, 0.1));  // 4800 frames: six frames of 800
    s.play();
    // Five frames use 5 * 800 = 4000 of the 4800 samples, so the source must still be playing
    // after each of them. The sixth uses the last 800 and has to end playback within that same
    // frame, not one later.
    for (int f = 1; f <= 5; ++f) {
        auto [l, r] = rig.frame();
        EXPECT_TRUE(s.isPlaying()) << "frame " << f;
        EXPECT_FLOAT_EQ(l, 0.5f);
        EXPECT_FLOAT_EQ(r, 0.5f);
        EXPECT_NEAR(s.time(), f * kPerFrame / double(kRate), 1e-9);
    }
    rig.frame();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(rig.system->playingCount(), 0);
    EXPECT_FLOAT_EQ(rig.frame().first, 0.0f);
}

TEST(AudioMixTest, LoopingClipWrapsAndLoopOffLetsItEnd) {
    AudioRig rig;
    auto& s = rig.source();
    s.setClip(constantClip(0.25f, 0.05));  // 2400 frames: three frames
    s.loop = true;
    s.play();
    for (int f = 0; f < 20; ++f) rig.frame();
    EXPECT_TRUE(s.isPlaying());
    // 20 frames advance 16000 samples. 16000 mod 2400 = 1600, so the source stands 1600 / 48000 =
    // 0.0333 s into its seventh pass.
    EXPECT_NEAR(s.time(), std::fmod(20.0 * kPerFrame, 2400.0) / kRate, 1e-9);
    s.loop = false;  // the pass under way finishes, then it stops
    int frames = 0;
    // From 1600 only 800 samples of the pass remain. The cap of 10 ends the loop if the source
    // never stops, so a failure shows up as a failed check and not as a hang.
    while (s.isPlaying() && frames < 10) {
        rig.frame();
        ++frames;
    }
    EXPECT_FALSE(s.isPlaying());
    EXPECT_LE(frames, 3);
}

TEST(AudioMixTest, SourcesAddUpAndTheMixIsClamped) {
    AudioRig rig;
    auto& a = rig.source("a");
    auto& b = rig.source("b");
    a.setClip(constantClip(0.25f, 1));
    b.setClip(constantClip(0.5f, 1));
    a.play();
    b.play();
    EXPECT_FLOAT_EQ(rig.frame().first, 0.75f);
    // The sources a and b are still sounding, as their clips last 1 s. The sum is now 0.25 + 0.5 +
    // 0.9 = 1.65, which has to be held at 1.0.
    auto& c = rig.source("c");
    c.setClip(constantClip(0.9f, 1));
    c.play();
    EXPECT_FLOAT_EQ(rig.frame().first, 1.0f);
}

// The gain is master * group volume * source volume, with each factor first limited to 0..1. A
// music source ignores the sound volume: 0.8 * 0.5 * 0.5 = 0.2 although sound is at 0.1. With
// master 7 and volume 3 both count as 1, so the clip stays at 0.8 and does not reach the mix limit
// of 1.0.
TEST(AudioMixTest, VolumesMultiply) {
    struct Case {
        const char* what;
        float master, music, sound, volume;
        AudioGroup group;
        bool mute;
        float expected;  // of a 0.8 clip
    };
    const Case cases[] = {
        {"all full", 1, 1, 1, 1, AudioGroup::Sound, false, 0.8f},
        {"source half", 1, 1, 1, 0.5f, AudioGroup::Sound, false, 0.4f},
        {"master half", 0.5f, 1, 1, 1, AudioGroup::Sound, false, 0.4f},
        {"sound quarter", 1, 1, 0.25f, 1, AudioGroup::Sound, false, 0.2f},
        {"music off, sound source", 1, 0, 1, 1, AudioGroup::Sound, false, 0.8f},
        {"music off, music source", 1, 0, 1, 1, AudioGroup::Music, false, 0.0f},
        {"music half of master half", 0.5f, 0.5f, 0.1f, 1, AudioGroup::Music, false, 0.2f},
        {"muted", 1, 1, 1, 1, AudioGroup::Sound, true, 0.0f},
        {"clamped above one", 7, 1, 1, 3, AudioGroup::Sound, false, 0.8f},
        {"clamped below zero", 1, 1, -2, 1, AudioGroup::Sound, false, 0.0f},
    };
    for (const Case& c : cases) {
        // A new rig for each case keeps the volumes of one case from leaking into the next.
        AudioRig rig;
        rig.system->setMasterVolume(c.master);
        rig.system->setMusicVolume(c.music);
        rig.system->setSoundVolume(c.sound);
        auto& s = rig.source();
        s.volume = c.volume;
        s.group = c.group;
        s.mute = c.mute;
        s.setClip(constantClip(0.8f, 1));
        s.play();
        EXPECT_NEAR(rig.frame().first, c.expected, 1e-6) << c.what;
        EXPECT_TRUE(s.isPlaying()) << c.what << ": silence still plays";
    }
}

TEST(AudioMixTest, NanVolumeIsIgnoredAndLogged) {
    AudioRig rig;
    rig.system->setMusicVolume(0.3f);
    // The log is shared across tests, so it is emptied first; the warning found below then comes
    // from the NaN call.
    Log::clear();
    rig.system->setMusicVolume(NAN);
    EXPECT_FLOAT_EQ(rig.system->musicVolume(), 0.3f);
    EXPECT_TRUE(Log::contains("not a number", LogLevel::Warning));
}

TEST(AudioMixTest, OneShotsOverlapOnOneSourceAndLeaveTheClipAlone) {
    AudioRig rig;
    auto& s = rig.source();
    auto click = constantClip(0.2f, 0.03);  // 1440 frames: ends in the second frame
    s.playOneShot(click);
    // The second argument scales this one shot: 0.2 + 0.2 * 0.5 = 0.3 in the mix. Both shots count
    // for isPlaying(), while clipActive() speaks for the source's own clip, which is not set here.
    s.playOneShot(click, 0.5f);
    EXPECT_EQ(s.oneShotCount(), 2);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FALSE(s.clipActive());
    EXPECT_NEAR(rig.frame().first, 0.3f, 1e-6);
    rig.frame();
    EXPECT_EQ(s.oneShotCount(), 0);
    EXPECT_FALSE(s.isPlaying());

    s.setClip(constantClip(0.1f, 1));
    s.play();
    s.playOneShot(click);
    // The clip and the shot add up to 0.1 + 0.2 = 0.3. After two frames the shot has run out, and
    // the clip must go on alone at 0.1.
    EXPECT_NEAR(rig.frame().first, 0.3f, 1e-6);
    rig.frame();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(rig.frame().first, 0.1f, 1e-6);
}

TEST(AudioMixTest, OneShotWithoutClipWarnsAndTooManyDropTheOldest) {
    AudioRig rig;
    auto& s = rig.source();
    Log::clear();
    s.playOneShot(nullptr);
    EXPECT_TRUE(Log::contains("playOneShot() without a clip", LogLevel::Warning));
    EXPECT_EQ(s.oneShotCount(), 0);
    // Starts five more than the limit, and the count must stay at the limit. Each clip lasts 1 s
    // and no frame runs in between, so no shot can have ended by itself.
    for (int i = 0; i < AudioSource::kMaxOneShots + 5; ++i) s.playOneShot(constantClip(0.01f, 1));
    EXPECT_EQ(s.oneShotCount(), AudioSource::kMaxOneShots);
}

TEST(AudioMixTest, StopPauseAndPlayAgain) {
    AudioRig rig;
    auto& s = rig.source();
    s.setClip(constantClip(0.5f, 1));
    s.play();
    s.playOneShot(constantClip(0.1f, 1));
    rig.frame();
    rig.frame();
    const double at = s.time();
    // Pausing holds the clip and its one-shots together: the mix is silent and the position stands
    // still. unPause() brings both back, 0.5 + 0.1 = 0.6, and the position goes on from where it
    // was held.
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    EXPECT_FLOAT_EQ(rig.frame().first, 0.0f);
    EXPECT_DOUBLE_EQ(s.time(), at);
    s.unPause();
    EXPECT_NEAR(rig.frame().first, 0.6f, 1e-6);
    EXPECT_NEAR(s.time(), at + kPerFrame / double(kRate), 1e-9);
    s.play();  // from the start, even though it was under way
    EXPECT_DOUBLE_EQ(s.time(), 0.0);
    // stop() also drops the one-shot, which would otherwise have most of its second left to play.
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.oneShotCount(), 0);
    EXPECT_FLOAT_EQ(rig.frame().first, 0.0f);
}

TEST(AudioMixTest, PlayWithoutClipWarnsAndChangingTheClipStopsIt) {
    AudioRig rig;
    auto& s = rig.source();
    Log::clear();
    s.play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(Log::contains("play() without a clip", LogLevel::Warning));
    s.setClip(constantClip(0.5f, 1));
    s.play();
    // The new clip has the same level and length but is a separate object. Setting it must stop
    // the source rather than carry on at the old position.
    s.setClip(constantClip(0.5f, 1));
    EXPECT_FALSE(s.isPlaying());
}

// One output frame advances the clip by pitch * clipRate / 48000 samples. A 24 kHz clip of 0.1 s
// has 2400 samples; at pitch 2 it moves one sample per output frame and ends after 2400 / 800 = 3
// engine frames. Pitch 9 would end a 4800-sample clip within one frame if taken as given; the
// expected two show that it is held to a lower value.
TEST(AudioMixTest, PitchAndClipRateSetTheSpeed) {
    struct Case {
        float pitch;
        int clipRate;
        int framesToEnd;  // a clip of 0.1 s worth of its own rate
    };
    for (Case c : {Case{1, kRate, 6}, Case{2, kRate, 3}, Case{0.5f, kRate, 12}, Case{1, 24000, 6},
                   Case{2, 24000, 3}, Case{9, kRate, 2}}) {
        AudioRig rig(false);
        auto& s = rig.source();
        s.pitch = c.pitch;
        s.setClip(constantClip(0.5f, 0.1, c.clipRate));
        s.play();
        int frames = 0;
        // The cap of 100 keeps a source that never ends from hanging the test.
        while (s.isPlaying() && frames < 100) {
            rig.engine.runFrame(kFrame);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToEnd) << "pitch " << c.pitch << " rate " << c.clipRate;
    }
}

TEST(AudioMixTest, ResamplingKeepsTheTone) {
    AudioRig rig;
    std::vector<float> sine(22050);
    // 441 Hz at 22050 samples per second is 50 samples per cycle. At pitch 2 the one-second clip
    // lasts half a second, longer than the third of a second that is recorded.
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * std::sin(2 * std::numbers::pi * 441.0 * i / 22050.0);
    auto& s = rig.source();
    s.setClip(AudioClip::create("sine", 22050, 1, sine));
    s.pitch = 2;  // 882 Hz
    s.play();
    std::vector<float> all;
    for (int f = 0; f < 20; ++f) {
        rig.frame();
        // frame() clears the capture, so each frame's samples have to be collected before the next
        // one runs.
        all.insert(all.end(), rig.silent->captured().begin(), rig.silent->captured().end());
    }
    int crossings = 0;
    // The step of two stays on the left channel. A sine changes sign twice per cycle, so about 588
    // crossings are expected for 882 Hz over 1/3 s; one crossing is worth 1.5 Hz, and the
    // tolerance of 6 Hz allows for four.
    for (size_t i = 2; i < all.size(); i += 2)
        if ((all[i - 2] < 0) != (all[i] < 0)) ++crossings;
    const double seconds = all.size() / 2.0 / kRate;  // 1/3 s
    EXPECT_NEAR(crossings / 2.0 / seconds, 882.0, 6.0);
}

// With capture off positions advance without any mixing, so there are two ways to move a source
// and they must not drift apart. The comparison is exact on doubles, not merely close. Uneven
// pitches, clip rates and frame lengths make positions fractional, where a difference in rounding
// would show.
TEST(AudioMixTest, SilentAndRenderingOutputsAgreeOnEveryPosition) {
    AudioRig quiet(false), loud(true);
    auto setUp = [](AudioRig& rig) {
        auto& a = rig.source("a");
        a.pitch = 1.37f;
        a.loop = true;
        a.setClip(constantClip(0.1f, 0.123, 44100));
        a.play();
        auto& b = rig.source("b");
        b.pitch = 0.91f;
        b.setClip(constantClip(0.1f, 0.71, 22050));
        b.play();
        b.playOneShot(constantClip(0.1f, 0.2, 32000));
        return std::pair{&a, &b};
    };
    auto [qa, qb] = setUp(quiet);
    auto [la, lb] = setUp(loud);
    const double dts[] = {1 / 60.0, 1 / 30.0, 0.0173, 1 / 144.0};
    for (int f = 0; f < 200; ++f) {
        const double dt = dts[f % 4];
        quiet.engine.runFrame(dt);
        loud.engine.runFrame(dt);
        ASSERT_EQ(qa->time(), la->time()) << "frame " << f;
        ASSERT_EQ(qb->time(), lb->time()) << "frame " << f;
        ASSERT_EQ(qb->isPlaying(), lb->isPlaying()) << "frame " << f;
        ASSERT_EQ(qb->oneShotCount(), lb->oneShotCount()) << "frame " << f;
    }
    // Source b needs 0.71 / 0.91 = 0.78 s and the 200 frames cover about 3.7 s, so the comparison
    // above also spans the moment it ends.
    EXPECT_FALSE(qb->isPlaying());
    EXPECT_EQ(quiet.silent->framesSubmitted(), 0);  // nothing rendered, nothing handed over
    EXPECT_GT(loud.silent->framesSubmitted(), 0);
}

TEST(AudioMixTest, SoundKeepsPlayingWhileTheGameIsPaused) {
    AudioRig rig;
    // Zero stops scaled game time. The position must still advance, so audio has to follow
    // unscaled frame time.
    rig.engine.time().timeScale = 0;
    auto& s = rig.source();
    s.setClip(constantClip(0.5f, 1));
    s.play();
    for (int f = 0; f < 3; ++f) rig.frame();
    EXPECT_NEAR(s.time(), 3 * kPerFrame / double(kRate), 1e-9);
}

TEST(AudioMixTest, FractionalFramesCarryOver) {
    AudioRig rig(false);
    auto& s = rig.source();
    s.setClip(constantClip(0.5f, 10));
    s.play();
    // Dropping the third of a frame each time would lose about 333 output frames over the run,
    // roughly 0.007 s. The tolerance is a single output frame, so the remainder must be carried
    // into the next step.
    for (int f = 0; f < 1000; ++f) rig.engine.runFrame(1 / 144.0);  // 333.33... frames each
    EXPECT_NEAR(s.time(), 1000 / 144.0, 1.0 / kRate);
}

TEST(AudioMixTest, DisablingStopsAndDestroyingUnregisters) {
    AudioRig rig;
    auto& s = rig.source();
    s.setClip(constantClip(0.5f, 1));
    s.play();
    EXPECT_EQ(rig.system->sourceCount(), 1u);
    s.gameObject().setActive(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(rig.system->sourceCount(), 0u);
    // Enabling registers the source again but does not bring back the playback that disabling
    // ended.
    s.gameObject().setActive(true);
    EXPECT_EQ(rig.system->sourceCount(), 1u);
    EXPECT_FALSE(s.isPlaying());  // playOnAwake is off
    // Destruction is carried out at the end of a frame, so one has to run before the count is
    // read.
    rig.engine.scene().destroy(s.gameObject());
    rig.frame();
    EXPECT_EQ(rig.system->sourceCount(), 0u);
}

TEST(AudioMixTest, PlayOnAwakeStartsOnEnable) {
    AudioRig rig;
    auto& o = rig.engine.scene().create("o");
    // Switching the object off before adding the component leaves time to set a clip before the
    // first enable. playOnAwake is not touched here, so the test also depends on it being on by
    // default.
    o.setActive(false);
    auto& s = o.addComponent<AudioSource>();
    s.setClip(constantClip(0.5f, 1));
    EXPECT_FALSE(s.isPlaying());
    o.setActive(true);
    EXPECT_TRUE(s.isPlaying());
}

TEST(AudioMixTest, SourcesEnabledBeforeTheSystemJoinIt) {
    Engine engine;
    Log::clear();
    auto& s = engine.scene().create("early").addComponent<AudioSource>();
    s.setClip(constantClip(0.5f, 1));
    s.play();
    engine.runFrame(kFrame);
    EXPECT_DOUBLE_EQ(s.time(), 0.0);  // no mixer: it stands still
    // Installing late must find the source that was enabled earlier. It is already set to play, so
    // the next frame moves it without another play().
    AudioSystem& system = AudioSystem::install(engine, AudioOutput::Silent);
    EXPECT_STREQ(system.backend().name(), "silent");
    EXPECT_EQ(system.sourceCount(), 1u);
    engine.runFrame(kFrame);
    EXPECT_GT(s.time(), 0.0);
    // A second install returns the existing system and does not build another one.
    EXPECT_EQ(&AudioSystem::install(engine), &system);
}

// Inverse rolloff is minDistance / distance: 2 / 8 = 0.25 at 8 m, held at 2 / 20 = 0.1 beyond the
// maximum. Linear falls from 1 at 2 m to 0 at 20 m, so 11 m gives (20 - 11) / 18 = 0.5. A source
// straight ahead plays at full gain on both sides; one fully to the side is silent on the far
// side.
TEST(AudioMixTest, SpatialSourcesFadeWithDistanceAndPan) {
    struct Case {
        const char* what;
        glm::vec3 at;
        float blend;
        AudioRolloff rolloff;
        float left, right;
    };
    // Listener at the origin facing +Z; +X is its right. minDistance 2, maxDistance 20.
    const Case cases[] = {
        {"2D ignores distance", {0, 0, 50}, 0, AudioRolloff::Inverse, 1, 1},
        {"inside min distance", {0, 0, 1}, 1, AudioRolloff::Inverse, 1, 1},
        {"inverse at 8 m ahead", {0, 0, 8}, 1, AudioRolloff::Inverse, 0.25f, 0.25f},
        {"inverse held beyond max", {0, 0, 80}, 1, AudioRolloff::Inverse, 0.1f, 0.1f},
        {"linear halfway", {0, 0, 11}, 1, AudioRolloff::Linear, 0.5f, 0.5f},
        {"linear beyond max", {0, 0, 30}, 1, AudioRolloff::Linear, 0, 0},
        {"hard right", {2, 0, 0}, 1, AudioRolloff::Inverse, 0, 1},
        {"hard left at 4 m", {-4, 0, 0}, 1, AudioRolloff::Inverse, 0.5f, 0},
        {"half blend, right, 4 m", {4, 0, 0}, 0.5f, AudioRolloff::Inverse, 0.375f, 0.75f},
    };
    for (const Case& c : cases) {
        AudioRig rig;
        auto& cam = rig.engine.scene().create("cam");
        cam.tag = Camera::kMainCameraTag;
        cam.addComponent<Camera>();
        cam.addComponent<AudioListener>();
        auto& s = rig.source();
        s.transform().setPosition(c.at);
        // The blend acts on distance gain and pan separately, and the results are multiplied. At 4
        // m to the right with blend 0.5 the distance gain is halfway from 1 to 0.5, that is 0.75,
        // and the left pan halfway from 1 to 0, so left is 0.75 * 0.5 = 0.375 and right 0.75.
        s.spatialBlend = c.blend;
        s.rolloff = c.rolloff;
        s.minDistance = 2;
        s.maxDistance = 20;
        s.setClip(constantClip(1.0f, 1));
        s.play();
        auto [l, r] = rig.frame();
        EXPECT_NEAR(l, c.left, 1e-5) << c.what;
        EXPECT_NEAR(r, c.right, 1e-5) << c.what;
    }
}

TEST(AudioMixTest, ListenerOnTheMainCameraWins) {
    AudioRig rig;
    auto& other = rig.engine.scene().create("other");
    other.transform().setPosition({100, 0, 0});
    auto& otherListener = other.addComponent<AudioListener>();
    // A listener away from the main camera is used as long as it is the sole one. The camera's
    // listener takes over although it joins later, and disabling it hands the role back.
    EXPECT_EQ(rig.system->listener(), &otherListener);
    auto& cam = rig.engine.scene().create("cam");
    cam.tag = Camera::kMainCameraTag;
    cam.addComponent<Camera>();
    auto& camListener = cam.addComponent<AudioListener>();
    EXPECT_EQ(rig.system->listener(), &camListener);
    camListener.setEnabled(false);
    EXPECT_EQ(rig.system->listener(), &otherListener);
}
