#pragma once

#include <cstdint>

namespace platform::synth {

// Building blocks for sounds made in code. Everything is deterministic: the same calls give the
// same samples on every machine.

enum class Wave { Sine, Square, Saw, Triangle };

// One cycle of a wave at `phase` cycles (any real number; only the fraction counts), in [-1, 1].
float wave(Wave w, double phase);
// Equal temperament: note 69 is 440 Hz, 12 notes an octave.
double noteFrequency(double midiNote);

// A free-running oscillator whose frequency may change from sample to sample (sweeps, vibrato).
struct Oscillator {
    Wave shape = Wave::Sine;
    double phase = 0;  // cycles
    float next(double frequency, int sampleRate);
};

// Noise from a fixed seed.
class Noise {
  public:
    explicit Noise(uint32_t seed = 1) : state_(seed ? seed : 1) {}
    float white();  // uniform in [-1, 1]
    float brown();  // integrated white noise, kept within [-1, 1]: rumble, wind
  private:
    uint32_t state_;
    float brown_ = 0;
};

// Attack, decay, sustain level, release, in seconds; `held` is how long the note is held before
// its release starts. at(t) is the level t seconds after the note starts.
struct Adsr {
    double attack = 0.005;
    double decay = 0.05;
    float sustain = 0.8f;
    double release = 0.05;
    float at(double t, double held) const;
    double length(double held) const { return held + release; }
};

// e^(-t / tau): the plain exponential fall of a struck or plucked sound.
float expDecay(double t, double tau);

// First-order filters.
class OnePole {
  public:
    OnePole(double cutoffHz, int sampleRate);
    void setCutoff(double cutoffHz, int sampleRate);
    float lowPass(float x);
    float highPass(float x) { return x - lowPass(x); }

  private:
    float a_ = 1;
    float y_ = 0;
};

// Second-order filter (the usual audio-cookbook coefficients), direct form I.
class Biquad {
  public:
    static Biquad lowPass(double freq, double q, int sampleRate);
    static Biquad highPass(double freq, double q, int sampleRate);
    static Biquad bandPass(double freq, double q, int sampleRate);  // 0 dB at the centre
    float process(float x);

  private:
    static Biquad make(double b0, double b1, double b2, double a0, double a1, double a2);
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

}  // namespace platform::synth
