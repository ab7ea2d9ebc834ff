/*
 * Holds the samples of a sound, either given at construction or made later by a Maker. Both routes
 * end in adopt(), which validates the data, stores it and sets ready_ last. Readers test ready_
 * without a lock; making_ only serialises threads that might run the maker.
 */
#include "platform/audio/AudioClip.h"

#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

void checkFormat(const std::string& name, int sampleRate, int channels) {
    if (sampleRate <= 0 || sampleRate > AudioClip::kMaxSampleRate)
        throw std::invalid_argument("AudioClip '" + name + "': sample rate " + std::to_string(sampleRate) +
                                    " out of range");
    if (channels < 1 || channels > AudioClip::kMaxChannels)
        throw std::invalid_argument("AudioClip '" + name + "': " + std::to_string(channels) +
                                    " channels (1 or 2 supported)");
}

}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels) {
    // Has to precede adopt(), which divides by the channel count.
    checkFormat(name_, sampleRate, channels);
    adopt(std::move(samples));
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, Maker make)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), make_(std::move(make)) {
    checkFormat(name_, sampleRate, channels);
    if (!make_) throw std::invalid_argument("AudioClip '" + name_ + "': deferred without a maker");
}

std::shared_ptr<const AudioClip> AudioClip::create(std::string name, int sampleRate, int channels,
                                                   std::vector<float> samples) {
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, channels, std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::deferred(std::string name, int sampleRate, int channels,
                                                     Maker make) {
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, channels, std::move(make));
}

void AudioClip::prepare() const {
    if (ready()) return;
    std::lock_guard lock(making_);
    // Checked again under the lock, since another thread may have finished while this one waited.
    // If the maker throws, ready_ stays false and make_ is kept for another try.
    if (!ready()) adopt(make_());
}

bool AudioClip::tryPrepare() const {
    if (ready()) return true;
    std::unique_lock lock(making_, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    if (!ready()) adopt(make_());
    return true;
}

void AudioClip::adopt(std::vector<float> samples) const {
    // Rejects a partial frame before anything is stored: 7 stereo samples throw, 8 make 4 frames.
    if (samples.size() % static_cast<size_t>(channels_) != 0)
        throw std::invalid_argument("AudioClip '" + name_ + "': " + std::to_string(samples.size()) +
                                    " samples is not a whole number of frames");
    // A NaN would poison every mix it enters; silence it at the source.
    for (float& s : samples)
        if (!std::isfinite(s)) s = 0;
    samples_ = std::move(samples);
    frames_ = static_cast<int64_t>(samples_.size()) / channels_;
    // Frees the maker and whatever it captured.
    make_ = nullptr;
    // The release store comes last and pairs with the acquire in ready(), so a thread that sees
    // true also sees the finished samples and frame count.
    ready_.store(true, std::memory_order_release);
}

}  // namespace platform
