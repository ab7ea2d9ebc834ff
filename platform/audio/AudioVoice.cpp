#include "platform/audio/AudioVoice.h"

#include <cmath>

namespace platform {

namespace {

// Linear interpolation between frame i and the next one (the first again when looping, the last
// held at the end otherwise).
inline void frameAt(const AudioClip& c, double pos, bool loop, float& left, float& right) {
    const int64_t n = c.frames();
    int64_t i = static_cast<int64_t>(pos);
    if (i >= n) i = n - 1;
    const float frac = static_cast<float>(pos - static_cast<double>(i));
    int64_t j = i + 1;
    if (j >= n) j = loop ? 0 : n - 1;
    const float* s = c.samples().data();
    if (c.channels() == 1) {
        left = right = s[i] + (s[j] - s[i]) * frac;
    } else {
        left = s[2 * i] + (s[2 * j] - s[2 * i]) * frac;
        right = s[2 * i + 1] + (s[2 * j + 1] - s[2 * i + 1]) * frac;
    }
}

}  // namespace

bool AudioVoice::render(float* out, int frames, double step, float gainLeft, float gainRight) {
    if (!clip) return false;
    // A clip another thread is still making holds the voice at its start, silent, until ready.
    if (!clip->tryPrepare()) return true;
    const double length = static_cast<double>(clip->frames());
    if (length <= 0) {
        clip.reset();
        return false;
    }
    if (frames <= 0) return true;
    const double start = position;
    const float gl = gainLeft * volume;
    const float gr = gainRight * volume;
    if (out && (gl != 0 || gr != 0)) {
        for (int k = 0; k < frames; ++k) {
            double p = start + step * k;
            if (p >= length) {
                if (!loop) break;
                p = std::fmod(p, length);
            }
            float l, r;
            frameAt(*clip, p, loop, l, r);
            out[2 * k] += l * gl;
            out[2 * k + 1] += r * gr;
        }
    }
    const double end = start + step * frames;
    if (end >= length) {
        if (!loop) {
            clip.reset();
            position = 0;
            return false;
        }
        position = std::fmod(end, length);
    } else {
        position = end;
    }
    return true;
}

}  // namespace platform
