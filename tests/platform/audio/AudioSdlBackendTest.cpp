/*
 * Runs the SDL output against its dummy driver, so the device callback really runs but no sound
 * hardware is needed. Samples travel from submit() or the mixer into a ring, and the callback
 * takes them out on its own schedule. Tests therefore poll counters with a time limit instead of
 * expecting exact timing. The driver variable has to be set before a backend is opened.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/util/Environment.h"

using namespace platform;

namespace {

// Sets SDL_AUDIODRIVER for one test and puts the old value back.
class DriverVariable {
  public:
    // The old value is read in the initializer list, before the body overwrites it. Tests declare
    // this object first, so it is destroyed last, after the backend or engine that was opened
    // under it.
    explicit DriverVariable(const std::string& value) : old_(Environment::get("SDL_AUDIODRIVER")) {
        Environment::set("SDL_AUDIODRIVER", value);
    }
    ~DriverVariable() {
        // An empty optional means that the variable was not set, and it is then removed again
        // instead of being left as an empty string.
        if (old_)
            Environment::set("SDL_AUDIODRIVER", *old_);
        else
            Environment::unset("SDL_AUDIODRIVER");
    }

  private:
    std::optional<std::string> old_;
};

// Polls until done() holds or the time is up. The condition is tested before the clock, so one
// that already holds succeeds even with a limit of zero.
template <class F>
bool waitFor(F done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

TEST(AudioSdlBackendTest, OpensOnTheDummyDriverAndTheCallbackDrainsTheRing) {
    DriverVariable driver("dummy");
    auto backend = SdlAudioBackend::open(48000);
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->driver(), "dummy");
    EXPECT_EQ(backend->sampleRate(), 48000);
    // 4800 stereo frames take 9600 floats, while submit() counts frames.
    std::vector<float> tone(2 * 4800, 0.25f);
    backend->submit(tone.data(), 4800);
    EXPECT_TRUE(waitFor([&] { return backend->framesPlayed() >= 4800; }, 3.0))
        << "played " << backend->framesPlayed() << " after " << backend->callbacks() << " callbacks";
    EXPECT_EQ(backend->queuedFrames(), 0u);
    EXPECT_GT(backend->callbacks(), 0);
    // Running dry afterwards fills silence and is counted.
    EXPECT_TRUE(waitFor([&] { return backend->underrunFrames() > 0; }, 3.0));
}

TEST(AudioSdlBackendTest, ARingOverflowDropsFramesAndSaysSoOnce) {
    DriverVariable driver("dummy");
    auto backend = SdlAudioBackend::open(48000);
    ASSERT_NE(backend, nullptr);
    Log::clear();
    const int n = static_cast<int>(SdlAudioBackend::kRingFrames) * 2;
    std::vector<float> lots(2 * static_cast<size_t>(n), 0.1f);
    // Two submits offer four rings' worth and the ring can hold one. At least two must be dropped,
    // which leaves a full ring of slack for what the callback drains meanwhile. Two overflows give
    // one log entry, so a stalled device does not flood the log.
    backend->submit(lots.data(), n);
    backend->submit(lots.data(), n);
    EXPECT_GE(backend->droppedFrames(), static_cast<int64_t>(n));
    EXPECT_EQ(Log::count("output ring full"), 1);
}

TEST(AudioSdlBackendTest, AnUnknownDriverFallsBackToDummy) {
    DriverVariable driver("no-such-audio-driver");
    Log::clear();
    auto backend = SdlAudioBackend::open(48000);
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->driver(), "dummy");
    EXPECT_TRUE(Log::contains("could not start audio", LogLevel::Warning));
}

TEST(AudioSdlBackendTest, TheSystemMixesIntoTheDevice) {
    DriverVariable driver("dummy");
    Engine engine;
    AudioSystem& system = AudioSystem::install(engine, AudioOutput::Device);
    ASSERT_STREQ(system.backend().name(), "sdl");
    // This cast is valid only because the name check above has stopped the test for other
    // backends.
    auto& sdl = static_cast<SdlAudioBackend&>(system.backend());
    auto& s = engine.scene().create("speaker").addComponent<AudioSource>();
    s.setClip(AudioClip::create("dc", 48000, 1, std::vector<float>(48000, 0.5f)));
    s.play();
    for (int f = 0; f < 6; ++f) engine.runFrame(1 / 60.0);
    // The callback may take frames at any moment, so queued and played are added up: 6 * 800 =
    // 4800 must be in one or the other.
    EXPECT_GE(sdl.queuedFrames() + static_cast<size_t>(sdl.framesPlayed()), 4800u);
    EXPECT_TRUE(waitFor([&] { return sdl.framesPlayed() >= 4800; }, 3.0));
    EXPECT_NEAR(s.time(), 0.1, 1e-9);  // positions follow the frame clock, not the device
}
