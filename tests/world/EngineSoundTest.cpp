#include <gtest/gtest.h>

#include <cmath>

#include "platform/vehicle/EngineModel.h"
#include "world/EngineSound.h"

using loghaul::EngineSound;

// The note's rule over the engine's range: idle and a closed throttle give the clip as made, the
// top of the range with the throttle open gives maxPitch, and the throttle alone gives its share.
TEST(EngineSound, PitchAndVolumeFollowTheEngineSpeedAndThrottle) {
    EngineSound note;
    platform::EngineModel engine;  // 700 to 2100 rpm
    const float top = note.maxPitch, share = note.throttlePitch;
    const struct {
        float rpm, throttle, pitch, volume;
    } cases[] = {
        {700, 0, 1, note.idleVolume},
        {2100, 1, top, note.fullVolume},
        {3000, 2, top, note.fullVolume},
        {1400, 0, 1 + (top - 1) * (1 - share) * 0.5f, note.idleVolume},
        {700, 1, 1 + (top - 1) * share, note.fullVolume},
        {0, -1, 1, note.idleVolume},
        {NAN, NAN, 1, note.idleVolume},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(note.pitchFor(c.rpm, c.throttle, engine), c.pitch, 1e-5)
            << c.rpm << " rpm " << c.throttle;
        EXPECT_NEAR(note.volumeFor(c.throttle), c.volume, 1e-5) << c.throttle;
    }
    float last = 0;
    for (float rpm = 600; rpm <= 2300; rpm += 100) {
        const float p = note.pitchFor(rpm, 0.5f, engine);
        EXPECT_GE(p, last) << rpm;
        last = p;
    }
}
