/*
 * Passes stereo frames between two threads using counters that only grow. Each side advances its
 * own counter after copying, and head minus tail is the number of frames waiting.
 */
#include "platform/audio/AudioRing.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform {

AudioRing::AudioRing(size_t capacityFrames) {
    // A power of two lets a mask replace the modulo: 1000 becomes 1024 with mask 1023.
    const size_t cap = std::bit_ceil(std::max<size_t>(capacityFrames, 2));
    data_.assign(cap * 2, 0.0f);
    mask_ = cap - 1;
}

size_t AudioRing::available() const {
    return static_cast<size_t>(head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire));
}

size_t AudioRing::write(const float* stereo, size_t frames) {
    const uint64_t head = head_.load(std::memory_order_relaxed);
    const uint64_t tail = tail_.load(std::memory_order_acquire);
    const size_t n = std::min(frames, capacity() - static_cast<size_t>(head - tail));
    for (size_t done = 0; done < n;) {
        const size_t at = static_cast<size_t>((head + done) & mask_);
        // Stops at the end of the storage. With capacity 8, head 6 and 5 frames to write, 2 go to
        // slot 6 and 3 to slot 0.
        const size_t run = std::min(n - done, capacity() - at);
        std::memcpy(&data_[at * 2], stereo + done * 2, run * 2 * sizeof(float));
        done += run;
    }
    // Published after the copy, so the reader never sees frames still being written.
    head_.store(head + n, std::memory_order_release);
    return n;
}

size_t AudioRing::read(float* stereo, size_t frames) {
    const uint64_t tail = tail_.load(std::memory_order_relaxed);
    const uint64_t head = head_.load(std::memory_order_acquire);
    const size_t n = std::min(frames, static_cast<size_t>(head - tail));
    for (size_t done = 0; done < n;) {
        const size_t at = static_cast<size_t>((tail + done) & mask_);
        const size_t run = std::min(n - done, capacity() - at);
        std::memcpy(stereo + done * 2, &data_[at * 2], run * 2 * sizeof(float));
        done += run;
    }
    // Gives the slots back only once they have been copied out.
    tail_.store(tail + n, std::memory_order_release);
    return n;
}

}  // namespace platform
