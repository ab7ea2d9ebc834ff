#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A sound in memory: interleaved PCM float samples (nominally in [-1, 1]) at a sample rate, with
// one or two channels. Immutable once built, so sources share it by pointer.
class AudioClip {
  public:
    // Throws std::invalid_argument for a rate or channel count out of range, or a sample count
    // that is not a whole number of frames.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

    static std::shared_ptr<const AudioClip> create(std::string name, int sampleRate, int channels,
                                                   std::vector<float> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    int64_t frames() const { return frames_; }
    double length() const { return static_cast<double>(frames_) / sampleRate_; }
    const std::vector<float>& samples() const { return samples_; }
    float sample(int64_t frame, int channel) const { return samples_[frame * channels_ + channel]; }

    static constexpr int kMaxChannels = 2;
    static constexpr int kMaxSampleRate = 384000;

  private:
    std::string name_;
    int sampleRate_;
    int channels_;
    int64_t frames_;
    std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace platform
