#pragma once

namespace platform {

// Where the mixer's output goes: interleaved stereo float frames at the backend's rate, handed
// over on the main thread once per frame.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    virtual int sampleRate() const = 0;
    // False when the samples would be thrown away: the mixer then only advances positions.
    virtual bool wantsSamples() const = 0;
    virtual void submit(const float* stereo, int frames) = 0;
};

}  // namespace platform
