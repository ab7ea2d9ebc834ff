/*
 * Composes a mono sound in one float buffer. Callers add tones, functions or other buffers, shape
 * the result with filters, gain, fades and loop edits, and finally take a clip from toClip().
 * Times in seconds become sample indices through the buffer's rate, and additions that fall
 * outside the buffer are cut off. Samples may pass 1 in between, since only toClip() clamps.
 */
#include "platform/audio/SynthBuffer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

SynthBuffer::SynthBuffer(int sampleRate, double seconds) : rate_(sampleRate) {
    if (sampleRate <= 0) throw std::invalid_argument("SynthBuffer: sample rate must be positive");
    data_.assign(static_cast<size_t>(std::max(0.0, std::round(seconds * sampleRate))), 0.0f);
}

void SynthBuffer::add(double start, double seconds, const std::function<float(double)>& fn) {
    const long long first = std::llround(start * rate_);
    const long long count = std::llround(seconds * rate_);
    // A negative start skips what lies before the buffer without shifting t: at 1000 Hz, a start
    // of -0.01 begins with k = 10, so t = 0.01.
    for (long long k = std::max(0LL, -first); k < count; ++k) {
        const long long i = first + k;
        if (i >= static_cast<long long>(data_.size())) break;
        data_[static_cast<size_t>(i)] += fn(static_cast<double>(k) / rate_);
    }
}

void SynthBuffer::addTone(double start, double held, double frequency, synth::Wave shape, float amplitude,
                          const synth::Adsr& envelope) {
    // The span includes the release, so held 0.2 with release 0.05 fills 0.25 seconds. Capturing
    // by reference works because add() finishes calling the function before it returns.
    add(start, envelope.length(held),
        [&](double t) { return amplitude * envelope.at(t, held) * synth::wave(shape, frequency * t); });
}

void SynthBuffer::mix(const SynthBuffer& other, double start, float g) {
    // Samples are added one to one without resampling, so another rate would change pitch and
    // length.
    if (other.rate_ != rate_) throw std::invalid_argument("SynthBuffer::mix: sample rates differ");
    const long long first = std::llround(start * rate_);
    for (size_t k = 0; k < other.data_.size(); ++k) {
        const long long i = first + static_cast<long long>(k);
        if (i < 0) continue;
        if (i >= static_cast<long long>(data_.size())) break;
        data_[static_cast<size_t>(i)] += other.data_[k] * g;
    }
}

void SynthBuffer::lowPass(double cutoffHz) {
    synth::OnePole f(cutoffHz, rate_);
    for (float& v : data_) v = f.lowPass(v);
}

void SynthBuffer::highPass(double cutoffHz) {
    synth::OnePole f(cutoffHz, rate_);
    for (float& v : data_) v = f.highPass(v);
}

float SynthBuffer::peak() const {
    float p = 0;
    for (float v : data_) p = std::max(p, std::abs(v));
    return p;
}

void SynthBuffer::normalize(float target) {
    const float p = peak();
    if (p > 0) gain(target / p);
}

void SynthBuffer::gain(float g) {
    for (float& v : data_) v *= g;
}

void SynthBuffer::fadeEdges(double seconds) {
    // Each fade gets at most half the buffer, so the two never overlap.
    const size_t n = std::min(data_.size() / 2, static_cast<size_t>(seconds * rate_));
    for (size_t k = 0; k < n; ++k) {
        const float w = static_cast<float>(k) / static_cast<float>(n);
        data_[k] *= w;
        data_[data_.size() - 1 - k] *= w;
    }
}

void SynthBuffer::makeSeamlessLoop(double seconds) {
    const size_t n = std::min(data_.size() / 2, static_cast<size_t>(seconds * rate_));
    if (n == 0) return;
    const size_t tail = data_.size() - n;
    // The dropped tail fades out over the start while the start fades in, so the last kept sample
    // runs on into the first as it did in the original.
    for (size_t k = 0; k < n; ++k) {
        // With 10 samples and n = 2, tail is 8: sample 0 becomes old sample 8, sample 1 is half
        // old 1 and half old 9, and samples 0 to 7 remain.
        const float w = static_cast<float>(k) / static_cast<float>(n);
        data_[k] = data_[k] * w + data_[tail + k] * (1 - w);
    }
    data_.resize(tail);
}

void SynthBuffer::foldTail(double loopSeconds) {
    const size_t n = static_cast<size_t>(std::max(0.0, std::round(loopSeconds * rate_)));
    if (n == 0 || n >= data_.size()) return;
    // The modulo wraps a tail longer than the loop: with n = 4 and 10 samples, samples 4 and 8
    // both land on 0. Writes stay below n, so no sample is changed before it is read.
    for (size_t i = n; i < data_.size(); ++i) data_[(i - n) % n] += data_[i];
    data_.resize(n);
}

AudioClipPtr SynthBuffer::toClip(std::string name) const {
    // Clamping a copy leaves the buffer's own values intact for further editing.
    std::vector<float> s(data_);
    for (float& v : s) v = std::clamp(v, -1.0f, 1.0f);
    return AudioClip::create(std::move(name), rate_, 1, std::move(s));
}

}  // namespace platform
