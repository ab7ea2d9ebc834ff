#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace platform {

// Output to nowhere, for headless runs and tests. Play positions advance exactly as with a device.
// With capture on it keeps every submitted frame, so a test can look at the mix.
class SilentAudioBackend : public AudioBackend {
  public:
    explicit SilentAudioBackend(int sampleRate = 48000) : rate_(sampleRate) {}

    const char* name() const override { return "silent"; }
    int sampleRate() const override { return rate_; }
    bool wantsSamples() const override { return capture_; }
    void submit(const float* stereo, int frames) override;

    void setCapture(bool on) { capture_ = on; }
    // Interleaved stereo samples submitted while capturing.
    const std::vector<float>& captured() const { return captured_; }
    void clearCaptured() { captured_.clear(); }
    int64_t framesSubmitted() const { return submitted_; }

  private:
    int rate_;
    bool capture_ = false;
    std::vector<float> captured_;
    int64_t submitted_ = 0;
};

}  // namespace platform
