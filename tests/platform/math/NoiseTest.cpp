/*
 * Samples perlinNoise() over points and grids and checks the properties its callers can rely on:
 * values from 0 to 1, one half at whole coordinates, no jumps, and a pattern that repeats every
 * 256 units. The function is called without any setup, and the tests share no state.
 */
#include "platform/util/Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace platform;

TEST(NoiseTest, GridPointsAreOneHalf) {
    const std::pair<float, float> points[] = {{0, 0},    {1, 0},     {0, 1},    {-1, -1},
                                              {17, -42}, {255, 256}, {-1000, 3}};
    // Gradient noise is zero at whole coordinates, which becomes 0.5 once moved into the range 0
    // to 1.
    for (auto [x, y] : points) EXPECT_FLOAT_EQ(perlinNoise(x, y), 0.5f) << x << ", " << y;
}

TEST(NoiseTest, StaysWithinZeroToOneAndUsesMostOfIt) {
    float lo = 1, hi = 0;
    // The steps do not divide 1 evenly, so the samples land all over the cells and not just on
    // grid points.
    for (float x = -300; x < 300; x += 0.37f)
        for (float y = -20; y < 20; y += 0.29f) {
            float v = perlinNoise(x, y);
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    EXPECT_LT(lo, 0.2f);
    EXPECT_GT(hi, 0.8f);
}

TEST(NoiseTest, HugeAndNegativeCoordinatesAreFine) {
    // -3e9 does not fit a 32-bit integer and -1e20 not even a 64-bit one. -0.001 must round down
    // to cell -1, not towards zero.
    const std::pair<float, float> points[] = {
        {1e7f + 0.5f, 0.25f}, {-3e9f, 0.75f}, {0.5f, -1e20f}, {-0.001f, -0.001f}};
    for (auto [x, y] : points) {
        float v = perlinNoise(x, y);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST(NoiseTest, IsSmoothEverywhere) {
    const float step = 1e-3f;
    float largestJump = 0;
    for (float x = -8; x < 8; x += 0.013f)
        for (float y = -3; y < 3; y += 0.11f) {
            float v = perlinNoise(x, y);
            largestJump = std::max({largestJump, std::fabs(perlinNoise(x + step, y) - v),
                                    std::fabs(perlinNoise(x, y + step) - v)});
        }
    EXPECT_LT(largestJump, 0.01f);
    // Constant noise would pass the limit above, so some change is required too.
    EXPECT_GT(largestJump, 0.0f);
}

TEST(NoiseTest, RepeatsEvery256UnitsAndNotSooner) {
    int differentAt128 = 0;
    // Starts and steps are exact in binary, so adding 256 loses no bits. The loops take 40 x 10 =
    // 400 samples.
    for (float x = 0.125f; x < 20; x += 0.5f)
        for (float y = 0.375f; y < 5; y += 0.5f) {
            EXPECT_NEAR(perlinNoise(x + 256, y), perlinNoise(x, y), 1e-5f);
            EXPECT_NEAR(perlinNoise(x, y - 512), perlinNoise(x, y), 1e-5f);
            differentAt128 += std::fabs(perlinNoise(x + 128, y) - perlinNoise(x, y)) > 1e-3f;
        }
    EXPECT_GT(differentAt128, 100);
}

TEST(NoiseTest, NearbyStartsDriftApart) {
    // Two sway sources seeded a little apart follow different paths.
    float a = 0.1f, b = 0.6f;
    int differ = 0;
    for (int i = 0; i < 100; ++i, a += 0.05f, b += 0.05f)
        differ += std::fabs(perlinNoise(a, a) - perlinNoise(b, b)) > 0.01f;
    EXPECT_GT(differ, 50);
}
