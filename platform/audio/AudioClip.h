#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// A sound in memory: interleaved PCM float samples (nominally in [-1, 1]) at a sample rate, with
// one or two channels. Immutable once its samples exist, so sources share it by pointer.
//
// A deferred clip gets its samples from a function on first use, so a game can make its sounds off
// the start-up path: any thread may call prepare(); the mixer never waits for another thread's
// making (a voice holds silent at the start until the clip is ready).
class AudioClip {
  public:
    using Maker = std::function<std::vector<float>()>;

    // Throws std::invalid_argument for a rate or channel count out of range, or a sample count
    // that is not a whole number of frames.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
    // Deferred: the same checks, the sample count's when the samples are made.
    AudioClip(std::string name, int sampleRate, int channels, Maker make);

    static std::shared_ptr<const AudioClip> create(std::string name, int sampleRate, int channels,
                                                   std::vector<float> samples);
    static std::shared_ptr<const AudioClip> deferred(std::string name, int sampleRate, int channels,
                                                     Maker make);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // These make a deferred clip's samples first (waiting while another thread makes them).
    int64_t frames() const {
        need();
        return frames_;
    }
    double length() const { return static_cast<double>(frames()) / sampleRate_; }
    const std::vector<float>& samples() const {
        need();
        return samples_;
    }
    float sample(int64_t frame, int channel) const { return samples()[frame * channels_ + channel]; }

    // Whether the samples exist; never waits.
    bool ready() const { return ready_.load(std::memory_order_acquire); }
    // Makes the samples unless they exist; waits while another thread makes them. A maker's
    // exception passes through and the clip stays unmade (the next call tries again).
    void prepare() const;
    // As prepare(), but returns false at once while another thread is making them.
    bool tryPrepare() const;

    static constexpr int kMaxChannels = 2;
    static constexpr int kMaxSampleRate = 384000;

  private:
    void need() const {
        if (!ready()) prepare();
    }
    void adopt(std::vector<float> samples) const;  // with making_ held, or in the constructor

    std::string name_;
    int sampleRate_;
    int channels_;
    mutable int64_t frames_ = 0;
    mutable std::vector<float> samples_;
    mutable Maker make_;
    mutable std::mutex making_;
    mutable std::atomic<bool> ready_{false};
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace platform
