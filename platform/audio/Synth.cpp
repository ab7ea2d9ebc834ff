/*
 * Generates and filters sound one sample at a time. The wave, pitch and envelope functions depend
 * only on their arguments and settings, so they can be evaluated at any time in any order.
 * Oscillators, noise and filters carry state between calls, so each signal needs its own instance,
 * called once per sample in order.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::synth {

float wave(Wave w, double phase) {
    // Using floor rather than truncation keeps negative phases in range: -0.25 becomes 0.75.
    const double f = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return static_cast<float>(std::sin(2 * std::numbers::pi * f));
        case Wave::Square:
            return f < 0.5 ? 1.0f : -1.0f;
        case Wave::Saw:
            return static_cast<float>(2 * f - 1);
        case Wave::Triangle:
            // Starts at -1, peaks at 1 half way through the cycle and falls back, so f = 0.75
            // gives 0.
            return static_cast<float>(f < 0.5 ? 4 * f - 1 : 3 - 4 * f);
    }
    return 0;
}

double noteFrequency(double midiNote) {
    // Note 81 lies 12 above 69, so the factor is 2 and the result 880 Hz.
    return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0);
}

float Oscillator::next(double frequency, int sampleRate) {
    const float v = wave(shape, phase);
    phase += frequency / sampleRate;
    // Wrapping keeps the phase small, so it does not lose precision over a long run.
    phase -= std::floor(phase);
    return v;
}

float Noise::white() {
    // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The divisor is half the largest 32-bit value, which maps the state onto -1 to 1. Xorshift
    // never leaves zero, hence the constructor's replacement of a zero seed.
    return static_cast<float>(state_) / 2147483647.5f - 1.0f;
}

float Noise::brown() {
    // A slight leak keeps the walk from wandering off to a rail.
    brown_ = std::clamp(brown_ * 0.998f + white() * 0.04f, -1.0f, 1.0f);
    return brown_;
}

float Adsr::at(double t, double held) const {
    if (t < 0) return 0;
    auto sustained = [&](double u) -> float {
        if (attack > 0 && u < attack) return static_cast<float>(u / attack);
        u -= attack;
        if (decay > 0 && u < decay) return static_cast<float>(1 - (1 - sustain) * (u / decay));
        return sustain;
    };
    if (t < held) return sustained(t);
    // Release falls from the level actually reached, not from the sustain level, so a short note
    // does not jump: with attack 0.1 and held 0.05 it starts at 0.5.
    const float from = sustained(held);
    if (release <= 0) return 0;
    const double r = (t - held) / release;
    return r >= 1 ? 0.0f : static_cast<float>(from * (1 - r));
}

float expDecay(double t, double tau) {
    if (t < 0) return 0;
    return tau > 0 ? static_cast<float>(std::exp(-t / tau)) : 0.0f;
}

OnePole::OnePole(double cutoffHz, int sampleRate) {
    setCutoff(cutoffHz, sampleRate);
}

void OnePole::setCutoff(double cutoffHz, int sampleRate) {
    // A cutoff of zero or less gives a_ = 0, which freezes the low-pass output; high cutoffs bring
    // a_ near 1, so the output follows the input.
    a_ = static_cast<float>(1 - std::exp(-2 * std::numbers::pi * std::max(cutoffHz, 0.0) / sampleRate));
}

float OnePole::lowPass(float x) {
    y_ += a_ * (x - y_);
    return y_;
}

namespace {

struct Coeffs {
    double w0, cosw, alpha;
};
Coeffs prepare(double freq, double q, int rate) {
    const double nyquist = rate * 0.5;
    // Staying below Nyquist keeps w0 between 0 and pi, where the sine is positive. With the floor
    // on q, alpha is then finite and positive, as a stable filter needs.
    const double f = std::clamp(freq, 1.0, nyquist * 0.99);
    const double w0 = 2 * std::numbers::pi * f / rate;
    return {w0, std::cos(w0), std::sin(w0) / (2 * std::max(q, 1e-3))};
}

}  // namespace

Biquad Biquad::make(double b0, double b1, double b2, double a0, double a1, double a2) {
    Biquad b;
    // Dividing everything by a0 here spares process() that division on each sample.
    b.b0_ = static_cast<float>(b0 / a0);
    b.b1_ = static_cast<float>(b1 / a0);
    b.b2_ = static_cast<float>(b2 / a0);
    b.a1_ = static_cast<float>(a1 / a0);
    b.a2_ = static_cast<float>(a2 / a0);
    return b;
}

Biquad Biquad::lowPass(double freq, double q, int rate) {
    const Coeffs c = prepare(freq, q, rate);
    return make((1 - c.cosw) / 2, 1 - c.cosw, (1 - c.cosw) / 2, 1 + c.alpha, -2 * c.cosw, 1 - c.alpha);
}

Biquad Biquad::highPass(double freq, double q, int rate) {
    const Coeffs c = prepare(freq, q, rate);
    return make((1 + c.cosw) / 2, -(1 + c.cosw), (1 + c.cosw) / 2, 1 + c.alpha, -2 * c.cosw, 1 - c.alpha);
}

Biquad Biquad::bandPass(double freq, double q, int rate) {
    const Coeffs c = prepare(freq, q, rate);
    return make(c.alpha, 0.0, -c.alpha, 1 + c.alpha, -2 * c.cosw, 1 - c.alpha);
}

float Biquad::process(float x) {
    const float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older values must be shifted first, or x1_ and y1_ would be overwritten before they are
    // copied.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

}  // namespace platform::synth
