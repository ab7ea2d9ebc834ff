/*
 * Checks the random generator with fixed seeds, so each run draws the same numbers and the
 * statistical limits cannot fail by chance from one run to the next. The tests cover repeatable
 * sequences, the bounds and evenness of value() and range(), extreme arguments, and the shared
 * instance.
 */
#include "platform/util/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

using namespace platform;

TEST(RandomTest, SameSeedSameSequenceOtherSeedOtherSequence) {
    Random a(42), b(42), c(43);
    std::vector<std::uint64_t> sa, sb, sc;
    for (int i = 0; i < 100; ++i) {
        sa.push_back(a.next());
        sb.push_back(b.next());
        sc.push_back(c.next());
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    // Setting the seed restarts the sequence from its first number, however many were drawn
    // before.
    a.setSeed(42);
    EXPECT_EQ(a.next(), sa[0]);
}

TEST(RandomTest, SequenceIsPinnedSoSeededRunsRepeatAcrossBuilds) {
    // Changing the generator changes every seeded run: update these only on purpose.
    Random r(1);
    EXPECT_EQ(r.next(), 12966619160104079557ull);
    EXPECT_EQ(r.next(), 9600361134598540522ull);
    Random q(12345);
    // Pins how raw numbers are turned into ranges and floats. The value() call comes second, so it
    // also changes if range() starts to use a different count of raw numbers.
    EXPECT_EQ(q.range(0, 1000000), 603483);
    EXPECT_FLOAT_EQ(q.value(), 0.130045548f);
    Random zero(0);
    EXPECT_NE(zero.next(), 0u) << "a zero seed still gives a working generator";
}

TEST(RandomTest, ValueCoversZeroToOneEvenly) {
    Random r(7);
    double sum = 0;
    // Each starts at the opposite end, so the first draw replaces both.
    float lo = 1, hi = 0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // With 200000 draws the mean should stray by only about 0.0006, so 0.005 is a wide margin.
    // About 200 draws are expected within 0.001 of each end.
    EXPECT_NEAR(sum / n, 0.5, 0.005);
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
}

TEST(RandomTest, IntRangesHitEveryValueAndNothingElse) {
    struct Case {
        int min, max;         // the call's arguments
        int lowest, highest;  // what may come out
    };
    // The first argument can come out and the second cannot, whichever is larger: (5, 2) gives 3,
    // 4 or 5.
    const Case cases[] = {
        {0, 10, 0, 9}, {-3, 2, -3, 1}, {0, 1, 0, 0}, {5, 2, 3, 5}, {-1, -4, -3, -1},
    };
    Random r(99);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ", " + std::to_string(c.max));
        std::map<int, int> counts;
        const int draws = 20000;
        for (int i = 0; i < draws; ++i) ++counts[r.range(c.min, c.max)];
        // The map is sorted by key, so its first and last entries are the smallest and largest
        // numbers drawn.
        EXPECT_EQ(counts.begin()->first, c.lowest);
        EXPECT_EQ(counts.rbegin()->first, c.highest);
        const int values = c.highest - c.lowest + 1;
        EXPECT_EQ(static_cast<int>(counts.size()), values);
        // Ten values in 20000 draws should come up about 2000 times each, give or take 200.
        for (const auto& [v, n] : counts) EXPECT_NEAR(n, draws / values, draws / values * 0.1) << v;
    }
}

TEST(RandomTest, IntRangeEdgeCases) {
    Random r(3);
    // An empty range returns its first argument.
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(INT_MIN, INT_MIN), INT_MIN);
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        // The width of this range does not fit in an int, so a plain signed subtraction would
        // overflow. Seeing both signs shows that the result is not stuck in one half.
        int v = r.range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(r.range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
}

TEST(RandomTest, FloatRangesStayInsideEitherWayRound) {
    struct Case {
        float a, b;
    };
    const Case cases[] = {{2, 3},
                          {3, 2},
                          {-1, 1},
                          {1, 1},
                          {-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()}};
    Random r(5);
    for (const auto& c : cases) {
        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        double sum = 0;
        for (int i = 0; i < 10000; ++i) {
            float v = r.range(c.a, c.b);
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            sum += v;
        }
        // Worked out in double for the same reason. The small constant leaves some tolerance for
        // {1, 1}, where the width is zero.
        EXPECT_NEAR(sum / 10000, (double(lo) + hi) / 2, (double(hi) - lo) * 0.02 + 1e-6);
    }
}

TEST(RandomTest, SharedStreamIsOneObjectAndSeedable) {
    EXPECT_EQ(&Random::shared(), &Random::shared());
    // The shared stream keeps its state between callers, so the test seeds it before each draw it
    // compares.
    Random::shared().setSeed(11);
    const int a = Random::shared().range(0, 1000000);
    Random::shared().setSeed(11);
    EXPECT_EQ(Random::shared().range(0, 1000000), a);
}
