#pragma once

#include "platform/audio/AudioClip.h"

namespace platform {

// One playback cursor through a clip. The position after n output frames is always computed as
// start + step * n, whether samples are rendered or only counted, so a silent output and a real
// one agree on positions and on the frame in which a clip ends.
struct AudioVoice {
    AudioClipPtr clip;
    double position = 0;  // in clip frames
    float volume = 1;     // this voice's own scale (a one-shot's volume)
    bool loop = false;

    bool active() const { return clip != nullptr; }

    // Advances by `frames` output frames with `step` clip frames per output frame, adding stereo
    // samples times the gains into `out` when it is not null. Returns false once the voice has
    // reached the end of a clip that does not loop (the voice is then cleared). A deferred clip is
    // made here unless another thread is making it; then the voice waits at its start.
    bool render(float* out, int frames, double step, float gainLeft, float gainRight);
};

}  // namespace platform
