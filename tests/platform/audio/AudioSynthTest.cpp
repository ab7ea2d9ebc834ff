/*
 * Checks the sound synthesis parts by calculation alone: waveforms, note pitch, envelopes, noise,
 * filters, and the buffer that collects tones and becomes a clip. Sample rates are kept small or
 * round so that times turn into exact sample indices. Filters are judged by the level of a sine
 * sent through them, the rest by values at chosen points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/audio/Synth.h"
#include "platform/audio/SynthBuffer.h"

using namespace platform;
using namespace platform::synth;

namespace {

// Starting at a later index leaves out a filter's settling time. `from` must be less than the
// size, because the sum is divided by the number of samples left.
double rms(const std::vector<float>& v, size_t from = 0) {
    double sum = 0;
    for (size_t i = from; i < v.size(); ++i) sum += double(v[i]) * v[i];
    return std::sqrt(sum / double(v.size() - from));
}

}  // namespace

// Phase is counted in cycles and only its fractional part matters: a sine at 3.0 is back at 0, and
// a triangle at -0.75 equals one at 0.25. The saw climbs from -1 to 1 over a cycle, so 0.75 gives
// 2 * 0.75 - 1 = 0.5.
TEST(AudioSynthTest, WavesAtKnownPhases) {
    struct Case {
        Wave w;
        double phase;
        float value;
    };
    for (Case c : {Case{Wave::Sine, 0.25, 1}, Case{Wave::Sine, 0.75, -1}, Case{Wave::Sine, 3.0, 0},
                   Case{Wave::Square, 0.1, 1}, Case{Wave::Square, 0.6, -1}, Case{Wave::Saw, 0, -1},
                   Case{Wave::Saw, 0.75, 0.5f}, Case{Wave::Triangle, 0, -1}, Case{Wave::Triangle, 0.5, 1},
                   Case{Wave::Triangle, 0.25, 0}, Case{Wave::Triangle, -0.75, 0}})
        EXPECT_NEAR(wave(c.w, c.phase), c.value, 1e-6) << int(c.w) << " at " << c.phase;
}

TEST(AudioSynthTest, NoteFrequencies) {
    EXPECT_DOUBLE_EQ(noteFrequency(69), 440.0);
    EXPECT_DOUBLE_EQ(noteFrequency(81), 880.0);
    EXPECT_NEAR(noteFrequency(60), 261.6256, 1e-3);
}

TEST(AudioSynthTest, EnvelopeShape) {
    const Adsr e{0.1, 0.1, 0.5f, 0.2};
    struct Case {
        double t, held;
        float level;
    };
    // At 0.15 s the decay is halfway from 1 to 0.5, hence 0.75. A note held for just 0.05 s is let
    // go during the attack at level 0.5, and the release starts from that level, not from the
    // peak: 0.1 s later, half of the release, it is at 0.25.
    for (Case c : {Case{-1, 1, 0}, Case{0, 1, 0}, Case{0.05, 1, 0.5f}, Case{0.1, 1, 1}, Case{0.15, 1, 0.75f},
                   Case{0.5, 1, 0.5f}, Case{1.1, 1, 0.25f}, Case{1.2, 1, 0}, Case{5, 1, 0},
                   Case{0.05, 0.05, 0.5f}, Case{0.15, 0.05, 0.25f}})
        EXPECT_NEAR(e.at(c.t, c.held), c.level, 1e-5) << "t " << c.t << " held " << c.held;
    EXPECT_DOUBLE_EQ(e.length(1), 1.2);
}

TEST(AudioSynthTest, NoiseIsRepeatableAndBounded) {
    Noise a(7), b(7), c(8);
    bool differs = false;
    double mean = 0;
    for (int i = 0; i < 10000; ++i) {
        const float x = a.white();
        EXPECT_EQ(x, b.white());
        differs |= x != c.white();
        ASSERT_GE(x, -1.0f);
        ASSERT_LE(x, 1.0f);
        mean += x;
        const float br = a.brown();
        // The result is thrown away; the call gives b the same sequence of calls as a, on which
        // the equality of their white noise may depend.
        b.brown();
        ASSERT_GE(br, -1.0f);
        ASSERT_LE(br, 1.0f);
    }
    EXPECT_TRUE(differs);
    EXPECT_NEAR(mean / 10000, 0.0, 0.03);
}

TEST(AudioSynthTest, FiltersPassAndStopWhereTheyShould) {
    const int rate = 48000;
    // Returns the filter's gain at one frequency, where 1 means unchanged. Only the second half of
    // the output is measured, once the filter has settled, and it is divided by the level of a
    // unit sine, 1 / sqrt(2). The filter is passed by value, so each measurement starts with fresh
    // state.
    auto through = [&](auto filter, double freq) {
        std::vector<float> out(rate / 2);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = filter(std::sin(2 * std::numbers::pi * freq * i / rate));
        return rms(out, out.size() / 2) / (1 / std::sqrt(2.0));
    };
    auto lp = [&](double cutoff) {
        // The lambda owns its filter, and mutable lets the filter's state change from sample to
        // sample.
        return [f = OnePole(cutoff, rate)](float x) mutable { return f.lowPass(x); };
    };
    auto hp = [&](double cutoff) {
        return [f = OnePole(cutoff, rate)](float x) mutable { return f.highPass(x); };
    };
    EXPECT_GT(through(lp(1000), 50), 0.95);
    EXPECT_LT(through(lp(200), 8000), 0.05);
    EXPECT_GT(through(hp(100), 8000), 0.95);
    EXPECT_LT(through(hp(2000), 40), 0.1);
    auto bq = [&](Biquad b) { return [b](float x) mutable { return b.process(x); }; };
    EXPECT_NEAR(through(bq(Biquad::bandPass(1000, 2, rate)), 1000), 1.0, 0.02);
    EXPECT_LT(through(bq(Biquad::bandPass(1000, 2, rate)), 8000), 0.1);
    EXPECT_LT(through(bq(Biquad::lowPass(500, 0.707, rate)), 8000), 0.01);
    EXPECT_GT(through(bq(Biquad::lowPass(500, 0.707, rate)), 50), 0.98);
    EXPECT_LT(through(bq(Biquad::highPass(2000, 0.707, rate)), 100), 0.01);
}

TEST(AudioSynthTest, BufferTonesAndClips) {
    SynthBuffer b(8000, 1.0);
    EXPECT_EQ(b.size(), 8000u);
    // 0.5 s at 8000 Hz is index 4000, and 0.2 s is 1600 samples. Zero attack and release give hard
    // edges, so the samples on both sides of each edge have exact values.
    b.addTone(0.5, 0.2, 400, Wave::Square, 0.5f, Adsr{0, 0, 1, 0});
    EXPECT_EQ(b.data()[3999], 0.0f);
    EXPECT_FLOAT_EQ(b.data()[4000], 0.5f);
    EXPECT_EQ(b.data()[4000 + 1600], 0.0f);                          // held 0.2 s, no release
    b.addTone(0.9, 1.0, 400, Wave::Square, 0.5f, Adsr{0, 0, 1, 0});  // runs past the end: clipped
    b.normalize(0.8f);
    EXPECT_FLOAT_EQ(b.peak(), 0.8f);
    auto clip = b.toClip("tone");
    EXPECT_EQ(clip->frames(), 8000);
    EXPECT_EQ(clip->sampleRate(), 8000);
    EXPECT_EQ(clip->channels(), 1);
    SynthBuffer other(4000, 0.1);
    // The other buffer has a different sample rate, and mixing refuses it instead of playing it at
    // the wrong speed.
    EXPECT_THROW(b.mix(other, 0), std::invalid_argument);
}

TEST(AudioSynthTest, SeamlessLoopJoinsEndToStart) {
    const int rate = 8000;
    SynthBuffer b(rate, 1.05);
    // 100 Hz for 1.05 s: a plain cut would jump; after the loop fix the join is a continuation.
    b.add(0, 1.05, [](double t) { return static_cast<float>(std::sin(2 * std::numbers::pi * 100 * t)); });
    // The overlap is taken off the length: 8400 - 400 = 8000 samples. The jump from the last
    // sample back to the first may then be no larger than the sine's own steepest step, about
    // 0.079, plus one percent for rounding.
    b.makeSeamlessLoop(0.05);
    ASSERT_EQ(b.size(), size_t(rate));
    const float last = b.data().back(), first = b.data().front();
    const float step = static_cast<float>(2 * std::numbers::pi * 100 / rate);  // largest step of the sine
    EXPECT_LE(std::abs(first - last), step * 1.01f);
    SynthBuffer edges(rate, 0.5);
    edges.add(0, 0.5, [](double) { return 1.0f; });
    // The fade covers 0.01 s, 80 samples, at each end, so the middle must keep its full level.
    edges.fadeEdges(0.01);
    EXPECT_EQ(edges.data().front(), 0.0f);
    EXPECT_EQ(edges.data().back(), 0.0f);
    EXPECT_FLOAT_EQ(edges.data()[edges.size() / 2], 1.0f);
}

TEST(AudioSynthTest, FoldTailWrapsRingingOntoTheStart) {
    SynthBuffer b(100, 1.5);
    b.data()[10] = 0.5f;
    b.data()[120] = 0.25f;  // 0.2 s past a 1 s loop
    // The loop is 100 samples long, so sample 120 lands on 120 - 100 = 20. Sample 10 lies inside
    // the loop and stays as it is.
    b.foldTail(1.0);
    ASSERT_EQ(b.size(), 100u);
    EXPECT_FLOAT_EQ(b.data()[10], 0.5f);
    EXPECT_FLOAT_EQ(b.data()[20], 0.25f);
    b.foldTail(2.0);  // longer than the buffer: unchanged
    EXPECT_EQ(b.size(), 100u);
}
