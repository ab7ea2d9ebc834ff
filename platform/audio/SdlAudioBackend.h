#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioRing.h"

namespace platform {

// Output through an SDL2 audio device (stereo float). The main thread writes each frame's mix into
// a lock-free ring; the device's callback thread only copies from it, so nothing of the game ever
// runs on the audio thread. The callback waits for a little audio to build up before it starts
// reading (and again after running dry), which keeps the delay steady.
class SdlAudioBackend : public AudioBackend {
  public:
    static constexpr int kDeviceBufferFrames = 1024;
    static constexpr size_t kRingFrames = 16384;
    static constexpr size_t kStartFrames = 2 * kDeviceBufferFrames;

    // Opens the default output device with the driver SDL chooses (SDL_AUDIODRIVER or its own
    // order), then with the "dummy" driver; null when neither opens. Reasons go to the log.
    static std::unique_ptr<SdlAudioBackend> open(int sampleRate = 48000);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    const char* name() const override { return "sdl"; }
    int sampleRate() const override { return rate_; }
    bool wantsSamples() const override { return true; }
    void submit(const float* stereo, int frames) override;

    const std::string& driver() const { return driver_; }
    // Counters, readable from the main thread.
    int64_t callbacks() const { return callbacks_.load(); }
    int64_t framesPlayed() const { return played_.load(); }      // taken from the ring by the device
    int64_t underrunFrames() const { return underrun_.load(); }  // silence filled in while dry
    int64_t droppedFrames() const { return dropped_; }           // did not fit into the ring
    size_t queuedFrames() const { return ring_.available(); }

  private:
    explicit SdlAudioBackend(int sampleRate);
    bool start(const char* driver);
    static void callback(void* self, unsigned char* stream, int bytes);
    void fill(float* out, size_t frames);

    int rate_;
    uint32_t device_ = 0;
    std::string driver_;
    AudioRing ring_;
    bool primed_ = false;  // audio thread only
    std::atomic<int64_t> callbacks_{0};
    std::atomic<int64_t> played_{0};
    std::atomic<int64_t> underrun_{0};
    int64_t dropped_ = 0;
    bool reportedDrop_ = false;
};

}  // namespace platform
