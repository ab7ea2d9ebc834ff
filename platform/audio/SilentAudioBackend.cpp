/*
 * Counts submitted frames and, with capture on, appends their samples, two floats per frame, to a
 * growing vector.
 */
#include "platform/audio/SilentAudioBackend.h"

namespace platform {

void SilentAudioBackend::submit(const float* stereo, int frames) {
    if (frames <= 0) return;
    submitted_ += frames;
    if (capture_ && stereo)
        captured_.insert(captured_.end(), stereo, stereo + 2 * static_cast<std::size_t>(frames));
}

}  // namespace platform
