#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"

namespace platform {

// A mono sample buffer to compose a sound in, then turn into a clip.
class SynthBuffer {
  public:
    SynthBuffer(int sampleRate, double seconds);

    int sampleRate() const { return rate_; }
    size_t size() const { return data_.size(); }
    double duration() const { return static_cast<double>(data_.size()) / rate_; }
    std::vector<float>& data() { return data_; }
    const std::vector<float>& data() const { return data_; }

    // Adds fn(t) for t in seconds from `start` (clipped to the buffer), t running from 0.
    void add(double start, double seconds, const std::function<float(double t)>& fn);
    // A note: the wave at `frequency` under the envelope, held for `held` seconds.
    void addTone(double start, double held, double frequency, synth::Wave shape, float amplitude,
                 const synth::Adsr& envelope);
    // Another buffer (same rate) mixed in at `start`, times `gain`.
    void mix(const SynthBuffer& other, double start, float gain = 1);

    // Filters run over the whole buffer.
    void lowPass(double cutoffHz);
    void highPass(double cutoffHz);
    // Scales so the loudest sample has magnitude `peak` (silence stays silence).
    void normalize(float peak);
    void gain(float g);
    float peak() const;
    // Short linear fades at the ends, so the clip starts and stops without a click.
    void fadeEdges(double seconds);
    // Crossfades the last `seconds` into the start and drops them, so the buffer loops without a
    // seam (the buffer gets that much shorter).
    void makeSeamlessLoop(double seconds);
    // Cuts the buffer to `loopSeconds` and adds what lay beyond onto the start: ringing notes
    // carry over the loop point the way they would on a second pass.
    void foldTail(double loopSeconds);

    AudioClipPtr toClip(std::string name) const;

  private:
    int rate_;
    std::vector<float> data_;
};

}  // namespace platform
