#include "platform/audio/AudioClip.h"

#include <cmath>
#include <stdexcept>

namespace platform {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {
    if (sampleRate <= 0 || sampleRate > kMaxSampleRate)
        throw std::invalid_argument("AudioClip '" + name_ + "': sample rate " + std::to_string(sampleRate) +
                                    " out of range");
    if (channels < 1 || channels > kMaxChannels)
        throw std::invalid_argument("AudioClip '" + name_ + "': " + std::to_string(channels) +
                                    " channels (1 or 2 supported)");
    if (samples_.size() % static_cast<size_t>(channels) != 0)
        throw std::invalid_argument("AudioClip '" + name_ + "': " + std::to_string(samples_.size()) +
                                    " samples is not a whole number of frames");
    // A NaN would poison every mix it enters; silence it at the source.
    for (float& s : samples_)
        if (!std::isfinite(s)) s = 0;
    frames_ = static_cast<int64_t>(samples_.size()) / channels;
}

std::shared_ptr<const AudioClip> AudioClip::create(std::string name, int sampleRate, int channels,
                                                   std::vector<float> samples) {
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, channels, std::move(samples));
}

}  // namespace platform
