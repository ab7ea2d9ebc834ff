/*
 * Checks the generated clips against a table of expected names, loop flags and lengths. One test
 * measures the samples of each clip, another listens through the two music tracks for gaps, a
 * third compares a fresh build with the shared set, and the last checks the list that all()
 * returns. All but the music test walk the same table, so a new clip needs a row there to be
 * covered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "world/Sounds.h"

using namespace loghaul;
using platform::AudioClipPtr;

namespace {

// The clip is held as a pointer to member, so one row can read the same clip from different Sounds
// objects, such as the shared set and a fresh build.
struct Expect {
    const char* name;
    AudioClipPtr Sounds::*clip;
    bool loops;
    double minSeconds, maxSeconds;
};

const Expect kClips[] = {
    {"menu music", &Sounds::menuMusic, true, 20.0, 20.0},
    {"level music", &Sounds::levelMusic, true, 32 * 60.0 / 126, 32 * 60.0 / 126},
    {"level complete", &Sounds::levelComplete, false, 1.5, 3.0},
    {"level failed", &Sounds::levelFailed, false, 1.5, 3.0},
    {"button click", &Sounds::buttonClick, false, 0.02, 0.1},
    {"gear shift", &Sounds::gearShift, false, 0.1, 0.5},
    {"horn", &Sounds::horn, false, 0.8, 2.0},
    {"hydraulics hum", &Sounds::hydraulicsHum, true, 1.0, 4.0},
    {"mud squelch", &Sounds::mudSquelch, true, 1.0, 4.0},
    {"tree crack", &Sounds::treeCrack, false, 0.8, 3.0},
    {"engine", &Sounds::engine, true, 0.5, 2.0},
    {"refuel", &Sounds::refuel, false, 1.0, 3.0},
    {"repair", &Sounds::repair, false, 0.8, 3.0},
    {"winch", &Sounds::winch, true, 1.0, 3.0},
    {"forest wind", &Sounds::forestWind, true, 10.0, 14.0},
    {"forest birds", &Sounds::forestBirds, true, 10.0, 16.0},
};

// The 99th percentile of the sample-to-sample step: how far one sample normally moves.
float typicalStep(const std::vector<float>& s) {
    // Needs at least two samples, or there is no step to pick. With 1000 samples there are 999
    // steps, and nth_element puts the one of rank 989 in its sorted place without sorting the
    // rest.
    std::vector<float> d;
    for (size_t i = 1; i < s.size(); ++i) d.push_back(std::abs(s[i] - s[i - 1]));
    std::nth_element(d.begin(), d.begin() + d.size() * 99 / 100, d.end());
    return d[d.size() * 99 / 100];
}

}  // namespace

TEST(SoundsTest, EveryClipIsSoundAndShapedForItsUse) {
    const Sounds& s = Sounds::shared();
    for (const Expect& e : kClips) {
        const AudioClipPtr& clip = s.*e.clip;
        ASSERT_TRUE(clip) << e.name;
        EXPECT_EQ(clip->name(), e.name);
        EXPECT_EQ(clip->sampleRate(), Sounds::kSampleRate);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_GE(clip->length(), e.minSeconds - 1e-3) << e.name;
        EXPECT_LE(clip->length(), e.maxSeconds + 1e-3) << e.name;
        const auto& v = clip->samples();
        float peak = 0;
        for (float x : v) {
            // Checked before the peak is taken, because std::max(peak, NaN) keeps the old peak and
            // would hide the bad sample.
            ASSERT_TRUE(std::isfinite(x)) << e.name;
            peak = std::max(peak, std::abs(x));
        }
        EXPECT_GT(peak, 0.5f) << e.name << " is too quiet";
        EXPECT_LE(peak, 1.0f) << e.name;
        // When a clip loops, its last sample is followed by its first, so this difference is one
        // more step and must not stand out from the usual ones. A clip played once has to begin
        // and end near zero instead.
        const float jump = std::abs(v.front() - v.back());
        if (e.loops)
            EXPECT_LE(jump, 1.5f * typicalStep(v)) << e.name << " clicks at its loop point";
        else {
            EXPECT_LT(std::abs(v.front()), 0.02f) << e.name << " starts with a click";
            EXPECT_LT(std::abs(v.back()), 0.02f) << e.name << " ends with a click";
        }
    }
}

TEST(SoundsTest, MusicHasNoSilentStretch) {
    const Sounds& s = Sounds::shared();
    for (const AudioClipPtr& clip : {s.menuMusic, s.levelMusic}) {
        const auto& v = clip->samples();
        // Half a second of samples. A remainder shorter than that at the end of the clip is not
        // measured.
        const size_t window = Sounds::kSampleRate / 2;
        for (size_t at = 0; at + window <= v.size(); at += window) {
            double sum = 0;
            for (size_t i = at; i < at + window; ++i) sum += double(v[i]) * v[i];
            EXPECT_GT(std::sqrt(sum / window), 0.03)
                << clip->name() << " at " << double(at) / Sounds::kSampleRate;
        }
    }
}

TEST(SoundsTest, BuildingTwiceGivesTheSameSamples) {
    const Sounds& a = Sounds::shared();
    const Sounds b = Sounds::build();
    for (const Expect& e : kClips) EXPECT_EQ((a.*e.clip)->samples(), (b.*e.clip)->samples()) << e.name;
    EXPECT_NE(a.menuMusic->samples(), a.levelMusic->samples());
}

TEST(SoundsTest, TheBackgroundListHasEveryClipOnce) {
    const Sounds& s = Sounds::shared();
    const std::vector<AudioClipPtr> all = s.all();
    EXPECT_EQ(all.size(), std::size(kClips));
    // Together with the equal size, a count of one per row rules out both a repeated clip and an
    // extra one.
    for (const Expect& e : kClips) EXPECT_EQ(std::count(all.begin(), all.end(), s.*e.clip), 1) << e.name;
    // Waiting for each (or making it here) leaves every one ready.
    for (const AudioClipPtr& clip : all) clip->prepare();
    for (const AudioClipPtr& clip : all) EXPECT_TRUE(clip->ready()) << clip->name();
}
