/*
 * Checks audio clips whose samples are made by a callback on first use instead of at creation.
 * Some tests question the clip directly: when the callback runs, how often, and what happens when
 * its result is unusable. The others play the clip through a real engine with a silent backend
 * that captures the mix, and compare it frame by frame with a clip made at once. The last one
 * holds the callback on a second thread to see what a playing voice does meanwhile.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Engine.h"

using namespace platform;

namespace {

constexpr int kRate = 48000;
constexpr double kFrame = 1.0 / 60.0;  // 800 output frames at 48 kHz
constexpr int kPerFrame = 800;

// A ramp, so every position in the clip has its own value.
std::vector<float> ramp(int frames) {
    std::vector<float> v(static_cast<size_t>(frames));
    // Rises from 0 to just under 0.5: four frames give 0, 0.125, 0.25 and 0.375. A voice that
    // starts late or skips gives different numbers.
    for (int i = 0; i < frames; ++i) v[static_cast<size_t>(i)] = 0.5f * i / frames;
    return v;
}

// An engine with one audio source and a backend that records its output. The audio system takes
// ownership of the backend, so a plain pointer is taken before the move and stays usable as long
// as the engine lives.
struct Rig {
    Rig() {
        auto backend = std::make_unique<SilentAudioBackend>(kRate);
        silent = backend.get();
        silent->setCapture(true);
        engine.addSystem(engine.emplace<AudioSystem>(engine, std::move(backend)));
        source = &engine.scene().create("speaker").addComponent<AudioSource>();
        // Leaves play as the only thing that starts the sound, so the first captured frame is
        // known.
        source->playOnAwake = false;
    }
    std::vector<float> frame() {
        // Without this the result would also hold the output of earlier frames.
        silent->clearCaptured();
        engine.runFrame(kFrame);
        return silent->captured();
    }
    Engine engine;
    SilentAudioBackend* silent = nullptr;
    AudioSource* source = nullptr;
};

// The mix of `frames` frames of a source playing `clip` from its start.
std::vector<std::vector<float>> playFrames(const AudioClipPtr& clip, int frames) {
    // A new engine for each call, so two recordings can be compared without playback state carried
    // over.
    Rig rig;
    rig.source->setClip(clip);
    rig.source->play();
    std::vector<std::vector<float>> out;
    for (int f = 0; f < frames; ++f) out.push_back(rig.frame());
    return out;
}

}  // namespace

TEST(AudioDeferredClipTest, MadeOnceOnFirstUse) {
    int made = 0;
    auto clip = AudioClip::deferred("later", kRate, 1, [&] {
        ++made;
        return ramp(100);
    });
    EXPECT_FALSE(clip->ready());
    EXPECT_EQ(clip->name(), "later");
    EXPECT_EQ(clip->sampleRate(), kRate);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(made, 0) << "the format is known without making the samples";
    // Asking for the frame count needs the samples, so this call runs the callback. The later
    // calls must reuse its result.
    EXPECT_EQ(clip->frames(), 100);
    EXPECT_TRUE(clip->ready());
    EXPECT_DOUBLE_EQ(clip->length(), 100.0 / kRate);
    clip->prepare();
    EXPECT_TRUE(clip->tryPrepare());
    EXPECT_EQ(clip->samples(), ramp(100));
    EXPECT_EQ(made, 1);
}

TEST(AudioDeferredClipTest, ChecksWhatItMakesAndTriesAgainAfterAFailure) {
    // A bad rate or a missing callback is refused at construction, before any samples are asked
    // for.
    EXPECT_THROW(AudioClip("x", 0, 1, AudioClip::Maker([] { return ramp(4); })), std::invalid_argument);
    EXPECT_THROW(AudioClip("x", kRate, 1, AudioClip::Maker()), std::invalid_argument);
    int calls = 0;
    auto clip = AudioClip::deferred("stereo", kRate, 2, [&] {
        // First an odd count (not whole stereo frames), then a good one with a NaN in it.
        if (++calls == 1) return std::vector<float>(7, 0.1f);
        return std::vector<float>{0.1f, NAN, 0.3f, 0.4f};
    });
    // Seven samples can't be split into two channels. The failure is not remembered, so the frames
    // call below runs the callback a second time and gets 4 samples, or 2 frames.
    EXPECT_THROW(clip->prepare(), std::invalid_argument);
    EXPECT_FALSE(clip->ready());
    EXPECT_EQ(clip->frames(), 2);
    // Sample 1 of the data, the NaN, is frame 0 of the second channel and has been replaced by
    // silence. Its neighbours keep their values.
    EXPECT_EQ(clip->sample(0, 1), 0.0f);
    EXPECT_EQ(clip->sample(1, 1), 0.4f);
    EXPECT_EQ(calls, 2);
}

TEST(AudioDeferredClipTest, PlaysExactlyAsTheSameClipMadeAtOnce) {
    // The clip lasts three frames and five are recorded, so the silence after its end is compared
    // as well.
    const auto eager = playFrames(AudioClip::create("now", kRate, 1, ramp(3 * kPerFrame)), 5);
    auto deferred = AudioClip::deferred("later", kRate, 1, [] { return ramp(3 * kPerFrame); });
    EXPECT_EQ(playFrames(deferred, 5), eager);
    EXPECT_TRUE(deferred->ready());
}

TEST(AudioDeferredClipTest, AVoiceWaitsSilentAtTheStartWhileAnotherThreadMakesTheClip) {
    std::promise<void> started, release;
    // A shared future can be copied into the callback, which a plain one can't.
    std::shared_future<void> go = release.get_future().share();
    auto clip = AudioClip::deferred("slow", kRate, 1, [&started, go] {
        started.set_value();
        go.wait();
        return ramp(3 * kPerFrame);
    });
    std::thread maker([clip] { clip->prepare(); });
    started.get_future().wait();  // the other thread holds the clip now

    Rig rig;
    rig.source->setClip(clip);
    rig.source->play();
    for (int f = 0; f < 3; ++f) {
        for (float v : rig.frame()) ASSERT_EQ(v, 0.0f) << "frame " << f;
        EXPECT_TRUE(rig.source->isPlaying());
        EXPECT_EQ(rig.source->time(), 0.0) << "held at the start";
    }
    // Returns false while the other thread is still making the samples, where prepare would have
    // to wait.
    EXPECT_FALSE(clip->tryPrepare());
    // Must come before join, as the maker thread waits for it and would never finish.
    release.set_value();
    maker.join();
    ASSERT_TRUE(clip->ready());

    // Once made it plays from its start, as a clip that was ready all along.
    const auto eager = playFrames(AudioClip::create("now", kRate, 1, ramp(3 * kPerFrame)), 4);
    // The rig has already run three frames, yet its output matches a recording from the very
    // start, so no part of the clip was skipped while waiting. The fourth frame lies past the end
    // and stops the source.
    for (int f = 0; f < 4; ++f) EXPECT_EQ(rig.frame(), eager[f]) << "frame " << f;
    EXPECT_FALSE(rig.source->isPlaying());
}
