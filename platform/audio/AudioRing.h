#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// A lock-free ring of stereo float frames between one writer thread (the main thread) and one
// reader thread (the audio device's callback).
class AudioRing {
  public:
    // Capacity rounds up to a power of two frames.
    explicit AudioRing(size_t capacityFrames);

    size_t capacity() const { return mask_ + 1; }
    // Frames ready to read / room to write; each is exact for its own side's thread.
    size_t available() const;
    size_t space() const { return capacity() - available(); }

    // Writer side: copies up to `frames` frames; returns how many fitted.
    size_t write(const float* stereo, size_t frames);
    // Reader side: copies up to `frames` frames; returns how many there were.
    size_t read(float* stereo, size_t frames);

  private:
    std::vector<float> data_;
    size_t mask_;
    std::atomic<uint64_t> head_{0};  // frames written, ever
    std::atomic<uint64_t> tail_{0};  // frames read, ever
};

}  // namespace platform
