#pragma once

#include <cstdint>

namespace platform {

// Frame times. The frame loop advances it from a clock the caller drives (the window's clock in
// the game, a fixed step in tests and the headless runner).
struct Time {
    // Scaled seconds since start, and this frame's scaled delta (the fixed step inside one).
    double time = 0;
    float deltaTime = 0;
    // Unscaled ("real") values, independent of timeScale.
    double unscaledTime = 0;
    float unscaledDeltaTime = 0;
    double realDeltaTime = 0;  // this frame's real time exactly as the frame loop got it
    double realtimeSinceStartup = 0;

    float timeScale = 1;
    float frameTimeScale = 1;  // the scale this frame's delta was taken with
    float fixedDeltaTime = 0.02f;
    // Frame deltas beyond this are clipped, so a stall cannot flood the physics with steps.
    float maximumDeltaTime = 1.0f / 3.0f;

    double fixedTime = 0;
    int64_t frameCount = 0;
    int64_t fixedStepCount = 0;
    bool inFixedStep = false;
};

}  // namespace platform
