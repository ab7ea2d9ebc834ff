/*
 * Synthesises the game's clips. Each make function layers tones, noise bursts and per-sample
 * functions into a SynthBuffer and ends in finish, which sets the level, fades the edges if asked
 * and returns the clip. Loops are rendered longer than they last, the surplus is worked back into
 * them, and they ask for no edge fade. Noise seeds are fixed, so results repeat. build() runs the
 * make functions on the caller's thread; shared() wraps the same functions in deferred clips and
 * starts a detached thread that prepares them in the order of all().
 */
#include "world/Sounds.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Synth.h"
#include "platform/audio/SynthBuffer.h"
#include "platform/core/Log.h"

namespace loghaul {

using platform::AudioClipPtr;
using platform::SynthBuffer;
using namespace platform::synth;

namespace {

constexpr int kRate = Sounds::kSampleRate;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Times are in beats from the start of the piece, not of the bar, so a change of tempo moves and
// stretches the notes together.
struct Note {
    double beat;   // start, in beats
    double beats;  // length, in beats
    double midi;
    float amp;
};

// Notes at a tempo, each held for its length less the envelope's release.
void playNotes(SynthBuffer& b, double bpm, const std::vector<Note>& notes, Wave shape, const Adsr& env) {
    const double spb = 60.0 / bpm;
    for (const Note& n : notes) {
        // The release sounds after the held part, so taking it off makes the note end on its beat:
        // half a beat at 96 bpm is 0.3125 s, and a 0.1 s release leaves 0.2125 s held. The 0.01 s
        // floor covers notes shorter than their release, which would otherwise get a negative
        // length.
        const double held = std::max(0.01, n.beats * spb - env.release);
        b.addTone(n.beat * spb, held, noteFrequency(n.midi), shape, n.amp, env);
    }
}

struct Chord {
    int root;  // midi
    bool minor;
    // The index wraps at 4 through the mask, so tone(4) is the root again, not a tone above the
    // octave.
    int tone(int i) const {  // 0 root, 1 third, 2 fifth, 3 octave
        static constexpr int major[] = {0, 4, 7, 12};
        static constexpr int minorSteps[] = {0, 3, 7, 12};
        return root + (minor ? minorSteps[i & 3] : major[i & 3]);
    }
};

// A sine sweeping exponentially from `from` to `to` Hz with time constant tau, its phase
// integrated in closed form so it stays smooth.
float sweep(double t, double from, double to, double tau) {
    // The phase, in cycles, is the integral of to + (from - to) * exp(-t / tau). Multiplying the
    // momentary frequency by t instead would bend the pitch wrongly. From 120 to 45 Hz with tau
    // 0.03 s, the frequency at 0.03 s is 45 + 75 * 0.37, about 73 Hz.
    const double phase = to * t + (from - to) * tau * (1 - std::exp(-t / tau));
    return static_cast<float>(std::sin(kTwoPi * phase));
}

// A short filtered noise burst.
void addBurst(SynthBuffer& b, double at, double seconds, float amp, double tau, Biquad filter,
              uint32_t seed) {
    // The filter arrives by value, so each burst starts from the state the caller built and leaves
    // no ringing to the next. The function below holds references to the noise and the filter, so
    // b.add has to finish calling it before this returns.
    Noise n(seed);
    b.add(at, seconds, [&](double t) { return amp * expDecay(t, tau) * filter.process(n.white()); });
}

// Deterministic values in [0, 1) for placing events.
struct Scatter {
    explicit Scatter(uint32_t seed) : noise(seed) {}
    // Maps noise from -1..1 to 0..1; the last factor keeps the result below 1, so that int(next()
    // * 4) cannot reach 4. Each call advances the sequence, so adding, removing or reordering
    // calls changes every later value from the same Scatter.
    double next() { return (noise.white() + 1.0) * 0.5 * 0.999999; }
    Noise noise;
};

// Changes b in place. Loops pass an edgeFade of 0, because fading both ends would make a dip at
// every repeat.
AudioClipPtr finish(SynthBuffer& b, const char* name, float peak, double edgeFade = 0.004) {
    b.normalize(peak);
    if (edgeFade > 0) b.fadeEdges(edgeFade);
    return b.toClip(name);
}

}  // namespace

// ---- Music ----

AudioClipPtr Sounds::makeMenuMusic() {
    const double bpm = 96;
    const int bars = 8;
    const double loop = bars * 4 * 60.0 / bpm;  // 20 s
    const Chord chords[bars] = {{60, false}, {57, true}, {53, false}, {55, false},
                                {60, false}, {57, true}, {50, true},  {55, false}};
    std::vector<Note> pad, bass, arp;
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = chords[bar];
        const double b0 = bar * 4.0;
        // Chord tones below 57 go up an octave, which keeps the pad between 57 and 67 whatever the
        // root: 53, 57, 60 becomes 65, 57, 60. The chords then change without large leaps.
        for (int i = 0; i < 3; ++i)
            pad.push_back({b0, 4, double(c.tone(i) < 57 ? c.tone(i) + 12 : c.tone(i)), 0.07f});
        // Two octaves below the root, or one if the root is under 55, so roots land between 31 and
        // 41: 57 gives 33 and 53 gives 41. The fifth in the second half of the bar tests the root
        // too, not itself, so both notes shift together.
        bass.push_back({b0, 2, double(c.root - 24 + (c.root < 55 ? 12 : 0)), 0.28f});
        bass.push_back({b0 + 2, 2, double(c.tone(2) - 24 + (c.root < 55 ? 12 : 0)), 0.22f});
        // Eight half-beat steps fill the four beats of the bar; the values are chord tone indices,
        // played an octave up.
        static constexpr int pattern[] = {0, 1, 2, 1, 0, 1, 2, 3};
        for (int e = 0; e < 8; ++e)
            arp.push_back({b0 + e * 0.5, 0.5, double(c.tone(pattern[e]) + 12), 0.05f});
    }
    // Beats count through all eight bars. The last note starts at 30 and lasts 2, ending exactly
    // on beat 32, where the loop closes.
    const std::vector<Note> melody = {
        {0, 2, 76, 0.12f},  {2, 1, 79, 0.12f},  {3, 1, 76, 0.12f},  {4, 2, 72, 0.12f},  {6, 1, 74, 0.12f},
        {7, 1, 76, 0.12f},  {8, 2, 77, 0.12f},  {10, 1, 81, 0.12f}, {11, 1, 79, 0.12f}, {12, 3, 74, 0.12f},
        {16, 1, 76, 0.12f}, {17, 1, 79, 0.12f}, {18, 2, 84, 0.12f}, {20, 1, 83, 0.12f}, {21, 1, 81, 0.12f},
        {22, 2, 76, 0.12f}, {24, 1, 77, 0.12f}, {25, 1, 76, 0.12f}, {26, 2, 74, 0.12f}, {28, 2, 71, 0.12f},
        {30, 2, 74, 0.12f},
    };
    // The 2 s beyond the loop leave room for whatever still rings at its end. The low-pass runs
    // before foldTail so that its own ringing is folded too; filtering afterwards would start from
    // silence at the seam.
    SynthBuffer b(kRate, loop + 2.0);
    playNotes(b, bpm, pad, Wave::Triangle, Adsr{0.4, 0.5, 0.8f, 0.6});
    playNotes(b, bpm, bass, Wave::Sine, Adsr{0.01, 0.3, 0.6f, 0.2});
    playNotes(b, bpm, arp, Wave::Triangle, Adsr{0.005, 0.15, 0.2f, 0.1});
    playNotes(b, bpm, melody, Wave::Sine, Adsr{0.02, 0.2, 0.6f, 0.25});
    b.lowPass(5000);
    b.foldTail(loop);
    return finish(b, "menu music", 0.7f, 0);
}

AudioClipPtr Sounds::makeLevelMusic() {
    const double bpm = 126;
    const double spb = 60.0 / bpm;
    const int bars = 8;
    const double loop = bars * 4 * spb;
    const double total = loop + 1.5;
    const Chord chords[bars] = {{57, true}, {53, false}, {60, false}, {55, false},
                                {57, true}, {53, false}, {60, false}, {52, false}};
    // One buffer per part, because bass, lead and pad each get their own low-pass cutoff while the
    // drums stay unfiltered. All have the same length, and the tail is folded once, after mixing.
    SynthBuffer drums(kRate, total), bassStem(kRate, total), lead(kRate, total), pad(kRate, total);
    // Counted up for each burst, so no two hits share the same noise, while the fixed start keeps
    // the track identical every time.
    uint32_t seed = 11;
    for (int beat = 0; beat < bars * 4; ++beat) {
        const double t0 = beat * spb;
        drums.add(t0, 0.35, [](double t) { return 0.55f * expDecay(t, 0.09) * sweep(t, 120, 45, 0.03); });
        // The second and fourth beats of each bar get a noise burst with a short 185 Hz tone under
        // it; the high-passed tick further down falls halfway between beats.
        if (beat % 2 == 1) {
            addBurst(drums, t0, 0.25, 0.35f, 0.06, Biquad::bandPass(1800, 0.8, kRate), seed++);
            drums.add(t0, 0.1, [](double t) {
                return 0.2f * expDecay(t, 0.03) * static_cast<float>(std::sin(kTwoPi * 185 * t));
            });
        }
        addBurst(drums, t0 + spb * 0.5, 0.08, 0.14f, 0.015, Biquad::highPass(6000, 0.7, kRate), seed++);
    }
    std::vector<Note> bass, riff, chordNotes;
    static constexpr int bassPattern[] = {0, 0, 3, 0, 0, 2, 3, 0};
    // riffBeats and riffTones are read in pairs by the loop of five below, so they must keep equal
    // lengths. The starts at 0.75 and 1.5 fall off the beat.
    static constexpr double riffBeats[] = {0, 0.75, 1.5, 2, 3};
    static constexpr int riffTones[] = {3, 2, 1, 2, 0};
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = chords[bar];
        const double b0 = bar * 4.0;
        // The same octave rule as the menu bass. The lowered root goes into a new Chord, so the
        // pattern's thirds, fifths and octaves are built up from the bass note: 57 gives 33, and
        // its octave step 45.
        const int low = c.root - 24 + (c.root < 55 ? 12 : 0);
        for (int e = 0; e < 8; ++e)
            bass.push_back({b0 + e * 0.5, 0.5, double(Chord{low, c.minor}.tone(bassPattern[e])), 0.22f});
        for (int k = 0; k < 5; ++k)
            riff.push_back({b0 + riffBeats[k], 0.5, double(c.tone(riffTones[k]) + 12), 0.08f});
        for (int i = 0; i < 3; ++i) chordNotes.push_back({b0, 4, double(c.tone(i)), 0.04f});
    }
    playNotes(bassStem, bpm, bass, Wave::Saw, Adsr{0.005, 0.1, 0.7f, 0.05});
    bassStem.lowPass(600);
    playNotes(lead, bpm, riff, Wave::Square, Adsr{0.005, 0.12, 0.4f, 0.08});
    lead.lowPass(2200);
    playNotes(pad, bpm, chordNotes, Wave::Saw, Adsr{0.2, 0.4, 0.7f, 0.4});
    pad.lowPass(1000);
    SynthBuffer b(kRate, total);
    b.mix(drums, 0);
    b.mix(bassStem, 0, 1.6f);
    b.mix(lead, 0);
    b.mix(pad, 0, 1.4f);
    b.foldTail(loop);
    return finish(b, "level music", 0.75f, 0);
}

// Three notes 0.13 s apart, each held 0.1 s with a 0.06 s release, so they overlap slightly. The
// chord enters at 0.39 s, the moment a fourth step would fall, with the octave 84 on top and 48
// beneath.
AudioClipPtr Sounds::makeLevelComplete() {
    SynthBuffer b(kRate, 2.2);
    const Adsr pluck{0.005, 0.08, 0.6f, 0.06};
    const double notes[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i) {
        b.addTone(i * 0.13, 0.1, noteFrequency(notes[i]), Wave::Square, 0.18f, pluck);
        b.addTone(i * 0.13, 0.1, noteFrequency(notes[i]), Wave::Triangle, 0.25f, pluck);
    }
    const Adsr held{0.01, 0.3, 0.7f, 0.6};
    b.addTone(0.39, 1.0, noteFrequency(84), Wave::Square, 0.14f, held);
    for (double m : {72.0, 76.0, 79.0}) b.addTone(0.39, 1.1, noteFrequency(m), Wave::Triangle, 0.16f, held);
    b.addTone(0.39, 1.1, noteFrequency(48), Wave::Sine, 0.3f, held);
    b.lowPass(4500);
    return finish(b, "level complete", 0.8f);
}

// Three semitone steps down, 67, 66, 65, each doubled an octave lower. They are 0.35 s apart, so
// the final 64 comes in on time at 1.05 s.
AudioClipPtr Sounds::makeLevelFailed() {
    SynthBuffer b(kRate, 2.4);
    const double notes[] = {67, 66, 65};
    const Adsr step{0.01, 0.1, 0.7f, 0.08};
    for (int i = 0; i < 3; ++i) {
        b.addTone(i * 0.35, 0.25, noteFrequency(notes[i]), Wave::Saw, 0.18f, step);
        b.addTone(i * 0.35, 0.25, noteFrequency(notes[i] - 12), Wave::Triangle, 0.25f, step);
    }
    // The last note sags with a slow vibrato.
    const Adsr last{0.02, 0.2, 0.8f, 0.5};
    for (double m : {64.0, 52.0}) {
        // The oscillator carries its phase from sample to sample, so the frequency can waver and
        // sag without clicks. The pitch swings 1.2 % five times a second and sinks 2 % over the
        // first 1.2 s, then holds there.
        Oscillator osc{m > 60 ? Wave::Saw : Wave::Triangle};
        const double f = noteFrequency(m);
        b.add(1.05, last.length(0.8), [&, f](double t) {
            const double vib = 1 + 0.012 * std::sin(kTwoPi * 5 * t) - 0.02 * std::min(1.0, t / 1.2);
            return (m > 60 ? 0.18f : 0.25f) * last.at(t, 0.8) * osc.next(f * vib, kRate);
        });
    }
    b.lowPass(1600);
    return finish(b, "level failed", 0.8f);
}

// ---- Interface ----

AudioClipPtr Sounds::makeButtonClick() {
    SynthBuffer b(kRate, 0.05);
    b.add(0.002, 0.048, [](double t) {
        return 0.6f * expDecay(t, 0.006) * static_cast<float>(std::sin(kTwoPi * 1800 * t));
    });
    addBurst(b, 0.002, 0.02, 0.4f, 0.003, Biquad::highPass(3000, 0.7, kRate), 3);
    // The sound starts 2 ms in, which keeps the 1 ms edge fade clear of the attack; the default 4
    // ms would blunt it.
    return finish(b, "button click", 0.7f, 0.001);
}

// Two knocks 90 ms apart. The second is louder and lower, and a thump falling from 160 towards 80
// Hz gives it weight.
AudioClipPtr Sounds::makeGearShift() {
    SynthBuffer b(kRate, 0.3);
    addBurst(b, 0.0, 0.06, 0.6f, 0.012, Biquad::bandPass(700, 1.2, kRate), 5);
    addBurst(b, 0.09, 0.08, 0.8f, 0.016, Biquad::bandPass(520, 1.5, kRate), 6);
    b.add(0.09, 0.2, [](double t) { return 0.6f * expDecay(t, 0.04) * sweep(t, 160, 80, 0.02); });
    return finish(b, "gear shift", 0.75f, 0.002);
}

// ---- Vehicle and world ----

AudioClipPtr Sounds::makeHorn() {
    const double length = 1.2;
    SynthBuffer b(kRate, length);
    const Adsr env{0.03, 0.05, 0.9f, 0.06};
    for (double f : {165.0, 208.0, 247.0}) {
        // Held for the clip length less the release, so the release finishes just as the buffer
        // ends. The second copy, 0.4 % sharp, beats against the first at about 0.7 Hz for 165 and
        // 1 Hz for 247.
        b.addTone(0, length - env.release, f, Wave::Saw, 0.25f, env);
        b.addTone(0, length - env.release, f * 1.004, Wave::Saw, 0.12f, env);  // a slight beat
    }
    // The filter keeps state between samples, so the buffer has to pass through it once, in order.
    Biquad tone = Biquad::lowPass(1800, 1.2, kRate);
    for (float& v : b.data()) v = tone.process(v);
    return finish(b, "horn", 0.8f);
}

AudioClipPtr Sounds::makeHydraulicsHum() {
    // 4, 50, 100 and 800 Hz all complete whole cycles in 2 s, so the tones meet themselves at the
    // seam and only the noise needs the crossfade. A new frequency or loop length must keep that
    // true.
    const double loop = 2.0, xfade = 0.2;
    SynthBuffer b(kRate, loop + xfade);
    Noise n(21);
    Biquad hiss = Biquad::bandPass(3000, 0.7, kRate);
    // Phases are offset so no saw reset or pulse falls on the loop point itself.
    b.add(0, loop + xfade, [&](double t) {
        const float am = 1 + 0.15f * static_cast<float>(std::sin(kTwoPi * 4 * t));
        const float hum = 0.3f * wave(Wave::Saw, 100 * t + 0.37) + 0.2f * wave(Wave::Sine, 50 * t);
        return am * hum + 0.05f * wave(Wave::Sine, 800 * t) + 0.15f * hiss.process(n.white());
    });
    b.lowPass(3000);
    b.makeSeamlessLoop(xfade);
    return finish(b, "hydraulics hum", 0.7f, 0);
}

AudioClipPtr Sounds::makeMudSquelch() {
    const double loop = 3.0, xfade = 0.3;
    SynthBuffer b(kRate, loop + xfade);
    Noise rumble(31);
    OnePole low(300, kRate);
    b.add(0, loop + xfade, [&](double) { return 0.5f * low.lowPass(rumble.brown()); });
    Scatter at(32);
    for (int i = 0; i < 8; ++i) {
        // Starts lie between 0.35 and 2.65 s and lengths stay under 0.25 s, so each squelch falls
        // after the 0.3 s crossfade and ends before the 3 s loop does.
        const double start = 0.35 + at.next() * 2.3;
        const double len = 0.12 + at.next() * 0.13;
        const double from = 280 + at.next() * 140;
        b.add(start, len, [=](double t) {
            // The 10 ms rise prevents a click at the start. Decay and sweep both scale with len,
            // so short and long squelches have the same shape.
            const float env = static_cast<float>(std::min(1.0, t / 0.01)) * expDecay(t, len * 0.4);
            return 0.5f * env * sweep(t, from, 110, len * 0.5);
        });
        addBurst(b, start, len, 0.25f, len * 0.3, Biquad::bandPass(600, 1.0, kRate), 40 + i);
    }
    b.makeSeamlessLoop(xfade);
    return finish(b, "mud squelch", 0.7f, 0);
}

AudioClipPtr Sounds::makeTreeCrack() {
    SynthBuffer b(kRate, 1.8);
    addBurst(b, 0, 0.1, 0.9f, 0.012, Biquad::highPass(800, 0.7, kRate), 51);
    Scatter at(52);
    for (int i = 0; i < 25; ++i) {
        const double u = at.next();
        // Squaring crowds the snaps towards the start: u = 0.5 gives 0.205 s, where a linear
        // spread would give 0.38 s. The same u lowers the level, so later snaps are also weaker,
        // from 0.5 down to 0.15.
        const double t0 = 0.03 + 0.7 * u * u;  // denser at first
        addBurst(b, t0, 0.03, 0.5f * static_cast<float>(1 - u * 0.7), 0.004,
                 Biquad::bandPass(2000, 1.0, kRate), 60 + i);
    }
    // The trunk groans as it goes over, then lands.
    Oscillator groan{Wave::Saw};
    b.add(0.2, 1.0, [&](double t) {
        // Half a sine over the 1 s length, silent at both ends, while the pitch drops from 70 to
        // 45 Hz.
        const float env = static_cast<float>(std::sin(std::numbers::pi * t / 1.0));
        return 0.15f * env * groan.next(70 - 25 * t, kRate);
    });
    Noise thud(90);
    OnePole low(200, kRate);
    b.add(0.3, 1.5, [&](double t) {
        const float env = static_cast<float>(std::min(1.0, t / 0.05)) * expDecay(t, 0.4);
        return 0.8f * env * low.lowPass(thud.brown());
    });
    return finish(b, "tree crack", 0.85f, 0.002);
}

AudioClipPtr Sounds::makeEngine() {
    // A diesel at idle: 40 firings a second (integer cycles in the loop, so it wraps cleanly).
    const double loop = 1.0, xfade = 0.1;
    // The half-rate tone below runs at 20 Hz, so firing * 0.5 * loop must be whole as well: 41
    // firings would leave 20.5 cycles and a jump at the seam.
    const double firing = 40;
    SynthBuffer b(kRate, loop + xfade);
    Noise n(71);
    OnePole rumbleFilter(400, kRate);
    b.add(0, loop + xfade, [&](double time) {
        const double t = time + 0.3 / firing;  // keeps the firing pulse off the loop point
        double v = 0;
        // Twelve harmonics, weaker as they rise. The phase step of 1.3 per harmonic keeps their
        // peaks from stacking into one spike.
        for (int h = 1; h <= 12; ++h) v += std::sin(kTwoPi * firing * h * t + h * 1.3) / std::pow(h, 0.8);
        // Seconds since the last firing: t = 0.03 is 1.2 firings, so 0.2 / 40 = 0.005 s, and the
        // pulse has fallen to 0.29. The pulse also scales the noise, so the rumble comes in knocks
        // and not as steady hiss.
        const double within = std::fmod(t * firing, 1.0) / firing;
        const double pulse = std::exp(-within / 0.004);
        v = 0.25 * v + 0.5 * pulse + 0.2 * std::sin(kTwoPi * firing * 0.5 * t);
        return static_cast<float>(v) + 0.3f * static_cast<float>(pulse) * rumbleFilter.lowPass(n.white());
    });
    b.lowPass(1200);
    b.makeSeamlessLoop(xfade);
    return finish(b, "engine", 0.7f, 0);
}

AudioClipPtr Sounds::makeRefuel() {
    SynthBuffer b(kRate, 2.0);
    Oscillator pump{Wave::Saw};
    OnePole pumpFilter(500, kRate);
    b.add(0, 1.8, [&](double t) {
        // The smallest of three wins: full level, a 0.15 s rise, and a 0.2 s fall that reaches 0
        // at 1.8 s.
        const float env = static_cast<float>(std::min({1.0, t / 0.15, (1.8 - t) / 0.2}));
        return 0.2f * env * pumpFilter.lowPass(pump.next(120 + 4 * std::sin(kTwoPi * 3 * t), kRate));
    });
    Scatter at(81);
    for (int i = 0; i < 30; ++i) {
        // The latest bubble starts before 1.7 s and lasts under 0.06 s, so all are over before the
        // pump stops at 1.8 s.
        const double start = 0.1 + at.next() * 1.6;
        const double len = 0.03 + at.next() * 0.03;
        const double from = 300 + at.next() * 200;
        b.add(start, len, [=](double t) {
            const float env = static_cast<float>(std::sin(std::numbers::pi * t / len));
            // With len as the time constant, the glide covers 63 % of its way: a bubble from 400
            // Hz aims at 1000 and ends near 780.
            return 0.18f * env * sweep(t, from, from * 2.5, len);
        });
    }
    addBurst(b, 1.85, 0.1, 0.5f, 0.015, Biquad::bandPass(900, 1.5, kRate), 82);  // the nozzle clicks off
    return finish(b, "refuel", 0.75f, 0.02);
}

AudioClipPtr Sounds::makeRepair() {
    SynthBuffer b(kRate, 1.6);
    for (int i = 0; i < 10; ++i) {  // a ratchet
        const double t0 = i * 0.06;
        addBurst(b, t0, 0.03, 0.5f, 0.003, Biquad::bandPass(3500, 2.0, kRate), 100 + i);
        b.add(t0, 0.03, [](double t) {
            return 0.1f * expDecay(t, 0.004) * static_cast<float>(std::sin(kTwoPi * 4200 * t));
        });
    }
    struct Partial {
        double freq, tau;
        float amp;
    };
    // The frequencies are not multiples of the lowest, which sounds like struck metal, and the
    // higher ones die sooner. Being static, the table is usable in the lambda below without a
    // capture.
    static constexpr Partial partials[] = {
        {523, 0.25, 0.3f}, {1307, 0.12, 0.25f}, {2210, 0.08, 0.2f}, {3100, 0.05, 0.15f}};
    // The first blow lasts until 1.3 s, so it still rings under the second, which ends exactly
    // with the 1.6 s buffer.
    for (double t0 : {0.85, 1.15}) {  // two hammer blows on metal
        b.add(t0, 0.45, [](double t) {
            double v = 0;
            for (const Partial& p : partials) v += p.amp * expDecay(t, p.tau) * std::sin(kTwoPi * p.freq * t);
            return static_cast<float>(v);
        });
        addBurst(b, t0, 0.02, 0.4f, 0.003, Biquad::highPass(2000, 0.7, kRate), 120);
    }
    return finish(b, "repair", 0.8f, 0.003);
}

AudioClipPtr Sounds::makeWinch() {
    // 1.5 s holds 330 and 660 cycles of the motor tones and 24 ratchet clicks, all whole numbers,
    // so the rhythm carries on across the seam.
    const double loop = 1.5, xfade = 0.1;
    SynthBuffer b(kRate, loop + xfade);
    Noise creak(131);
    Biquad creakFilter = Biquad::bandPass(900, 2.0, kRate);
    b.add(0, loop + xfade, [&](double t) {
        const float motor = 0.25f * wave(Wave::Saw, 220 * t + 0.37) + 0.15f * wave(Wave::Sine, 440 * t);
        return motor + 0.1f * creakFilter.process(creak.brown());
    });
    b.lowPass(2500);
    // Added after the low-pass, which would dull their 2800 Hz band. The half step in (k + 0.5) /
    // 16 keeps clicks 31 ms away from the seam, and the count runs on through the crossfade so
    // that clicks there line up with those at the start.
    for (int k = 0; k * (1.0 / 16) < loop + xfade; ++k)  // ratchet, 16 a second
        addBurst(b, (k + 0.5) / 16.0, 0.03, 0.35f, 0.004, Biquad::bandPass(2800, 1.5, kRate), 140 + k);
    b.makeSeamlessLoop(xfade);
    return finish(b, "winch", 0.7f, 0);
}

// ---- Scenery ----

AudioClipPtr Sounds::makeForestWind() {
    // Wind through the crowns: filtered noise that swells in gusts. The gusts run a whole number
    // of cycles in the loop, so the swell itself does not jump at the seam.
    const double loop = 12.0, xfade = 1.0;
    // The gust periods of 6 and 4 s fit the 12 s loop two and three times.
    SynthBuffer b(kRate, loop + xfade);
    Noise air(151), leaves(152);
    Biquad body = Biquad::bandPass(420, 0.6, kRate);
    Biquad rustle = Biquad::bandPass(2600, 0.9, kRate);
    b.add(0, loop + xfade, [&](double t) {
        const double gust = 0.55 + 0.3 * std::sin(kTwoPi * t / 6.0 + 0.4) + 0.15 * std::sin(kTwoPi * t / 4.0);
        const float g = static_cast<float>(std::max(0.1, gust));
        // The rustle is scaled by g twice, so it fades faster than the body in a lull: at g = 0.5
        // the body halves and the rustle drops to a quarter.
        return g * (0.8f * body.process(air.brown()) + 0.12f * g * rustle.process(leaves.white()));
    });
    b.lowPass(3500);
    b.makeSeamlessLoop(xfade);
    return finish(b, "forest wind", 0.6f, 0);
}

AudioClipPtr Sounds::makeForestBirds() {
    const double loop = 14.0, xfade = 0.5;
    SynthBuffer b(kRate, loop + xfade);
    // A faint bed of leaves, so the loop never drops to a dead silence between calls.
    Noise bed(161);
    Biquad bedFilter = Biquad::bandPass(3000, 0.7, kRate);
    b.add(0, loop + xfade, [&](double) { return 0.04f * bedFilter.process(bed.white()); });
    // Calls of a few birds: each a run of quick falling or rising whistles with a warble.
    Scatter at(162);
    for (int call = 0; call < 11; ++call) {
        // A call has at most 5 notes and lasts under 1.1 s, so the 1.8 s margin makes even the
        // latest one end before the 14 s loop does.
        const double start = 0.3 + at.next() * (loop - 1.8);
        const int notes = 2 + static_cast<int>(at.next() * 4);
        const double high = 2600 + at.next() * 2200;
        const double fall = 0.55 + at.next() * 0.35;  // below 1: the whistle falls
        const double len = 0.06 + at.next() * 0.08;
        const double gap = len + 0.03 + at.next() * 0.06;
        const float amp = 0.25f + 0.35f * static_cast<float>(at.next());
        for (int n = 0; n < notes; ++n) {
            // Each note starts 4 % of high above the one before, so the fifth starts 16 % up.
            const double from = high * (1 + 0.04 * n);
            b.add(start + n * gap, len, [=](double t) {
                const double env = std::sin(std::numbers::pi * t / len);
                // A glide from `from` to from x fall, with a 4 % warble at 38 Hz.
                const double phase = from * t + (from * fall - from) * t * t / (2 * len) +
                                     0.04 * from / 38 * std::sin(kTwoPi * 38 * t);
                // The squared half sine starts and ends flat as well as silent, so such short
                // notes do not click.
                return amp * static_cast<float>(env * env * std::sin(kTwoPi * phase));
            });
        }
    }
    b.makeSeamlessLoop(xfade);
    return finish(b, "forest birds", 0.7f, 0);
}

// ---- All of them ----

Sounds Sounds::build() {
    Sounds s;
    s.menuMusic = makeMenuMusic();
    s.levelMusic = makeLevelMusic();
    s.levelComplete = makeLevelComplete();
    s.levelFailed = makeLevelFailed();
    s.buttonClick = makeButtonClick();
    s.gearShift = makeGearShift();
    s.horn = makeHorn();
    s.hydraulicsHum = makeHydraulicsHum();
    s.mudSquelch = makeMudSquelch();
    s.treeCrack = makeTreeCrack();
    s.engine = makeEngine();
    s.refuel = makeRefuel();
    s.repair = makeRepair();
    s.winch = makeWinch();
    s.forestWind = makeForestWind();
    s.forestBirds = makeForestBirds();
    return s;
}

// This order is the background thread's queue. A clip missing here would not be prepared by that
// thread, only when something else asks for it.
std::vector<AudioClipPtr> Sounds::all() const {
    return {buttonClick,   menuMusic,  engine, levelMusic, forestWind,    forestBirds, gearShift, horn,
            hydraulicsHum, mudSquelch, winch,  treeCrack,  levelComplete, levelFailed, refuel,    repair};
}

namespace {

// Name, rate and channel count are declared before anything is synthesised, so the check below
// makes sure the finished clip agrees. The name must therefore match the one the make function
// gives to finish. Only the pointer is captured, so pass a string literal.
AudioClipPtr later(const char* name, AudioClipPtr (*make)()) {
    return platform::AudioClip::deferred(name, kRate, 1, [make, name] {
        AudioClipPtr made = make();
        if (made->name() != name || made->sampleRate() != kRate || made->channels() != 1)
            throw std::logic_error(std::string("sound '") + name + "' was made as '" + made->name() + "'");
        return made->samples();
    });
}

// Makes the shared clips one after another on a thread that owns everything it touches (the clips
// by their own pointers, its stop flag), so the process never waits for it: at exit it stops
// before its next clip, or ends with the process.
class BackgroundMaker {
  public:
    explicit BackgroundMaker(std::vector<AudioClipPtr> clips) {
        // The thread gets its own copy of the shared flag pointer, since it may outlive this
        // object. stop_ is initialised before the constructor body runs, so it is set by now.
        std::thread([stop = stop_, clips = std::move(clips)] {
            for (const AudioClipPtr& clip : clips) {
                if (stop->load()) return;
                // An exception leaving the thread function would end the process, so each clip is
                // guarded by itself and a failure does not hold up the rest.
                try {
                    clip->prepare();
                } catch (const std::exception& e) {
                    // The clip stays unmade; playing it tries again on the player's thread.
                    if (!stop->load())
                        platform::Log::error("Sound '" + clip->name() + "' could not be made: " + e.what());
                }
            }
        }).detach();
    }
    // Only raises the flag, without joining; a clip already being made is not interrupted.
    ~BackgroundMaker() { stop_->store(true); }

  private:
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

// The first call builds the set and starts the thread; callers on other threads wait until the
// statics are ready. Later calls just return the same set.
const Sounds& Sounds::shared() {
    static const Sounds sounds = [] {
        Sounds s;
        s.menuMusic = later("menu music", makeMenuMusic);
        s.levelMusic = later("level music", makeLevelMusic);
        s.levelComplete = later("level complete", makeLevelComplete);
        s.levelFailed = later("level failed", makeLevelFailed);
        s.buttonClick = later("button click", makeButtonClick);
        s.gearShift = later("gear shift", makeGearShift);
        s.horn = later("horn", makeHorn);
        s.hydraulicsHum = later("hydraulics hum", makeHydraulicsHum);
        s.mudSquelch = later("mud squelch", makeMudSquelch);
        s.treeCrack = later("tree crack", makeTreeCrack);
        s.engine = later("engine", makeEngine);
        s.refuel = later("refuel", makeRefuel);
        s.repair = later("repair", makeRepair);
        s.winch = later("winch", makeWinch);
        s.forestWind = later("forest wind", makeForestWind);
        s.forestBirds = later("forest birds", makeForestBirds);
        return s;
    }();
    // Must follow sounds, whose clips it takes. Statics are destroyed in reverse order, so at exit
    // the stop flag is raised before sounds goes.
    static BackgroundMaker maker(sounds.all());
    return sounds;
}

}  // namespace loghaul
