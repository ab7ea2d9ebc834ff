// Cost of the audio mixer per game frame (1/60 s of 48 kHz stereo), and of synthesising clips.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/Synth.h"
#include "platform/audio/SynthBuffer.h"

namespace {

// Wants every sample and throws it away: the mixing cost without a device.
class DiscardBackend : public platform::AudioBackend {
  public:
    const char* name() const override { return "discard"; }
    int sampleRate() const override { return 48000; }
    // Decides which path a benchmark measures. mixSources sets render before it hands the backend
    // over to the audio system.
    bool wantsSamples() const override { return render; }
    void submit(const float*, int) override {}
    bool render = true;
};

void mixSources(benchmark::State& state, bool render) {
    platform::Engine engine;
    auto backend = std::make_unique<DiscardBackend>();
    backend->render = render;
    auto& audio = engine.emplace<platform::AudioSystem>(engine, std::move(backend));
    // Two seconds of mono noise, 44,100 samples, looped by every source. The clip's rate differs
    // from the backend's 48 kHz.
    std::vector<float> noise(22050 * 2);
    platform::synth::Noise n(1);
    for (float& v : noise) v = 0.2f * n.white();
    auto clip = platform::AudioClip::create("noise", 22050, 1, noise);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto& s = engine.scene().create("s").addComponent<platform::AudioSource>();
        s.setClip(clip);
        s.loop = true;
        // The pitches differ so that sources drift apart within the shared clip: 0.80 for the
        // first, 1.11 for the 32nd.
        s.pitch = 0.8f + 0.01f * i;
        // Even sources get blend 0 and odd ones blend 1, so the run with one source measures blend
        // 0 alone.
        s.spatialBlend = i % 2 ? 1.0f : 0.0f;
        s.play();
    }
    for (auto _ : state) audio.mix(800);
    // Inverting the rate gives time per source and frame: 32 sources over 1,000 iterations in
    // 0.032 s report 1 µs.
    state.counters["per_source_frame"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MixFrame(benchmark::State& state) {
    mixSources(state, true);
}
BENCHMARK(BM_MixFrame)->Arg(1)->Arg(8)->Arg(32);

// The silent backend only advances play positions.
void BM_AdvanceFrameSilent(benchmark::State& state) {
    mixSources(state, false);
}
BENCHMARK(BM_AdvanceFrameSilent)->Arg(32);

void BM_SynthesiseOneSecondTone(benchmark::State& state) {
    for (auto _ : state) {
        // Built inside the loop, so its creation is timed and the low-pass filters a fresh tone
        // each time.
        platform::SynthBuffer b(22050, 1.0);
        b.addTone(0, 0.9, 220, platform::synth::Wave::Saw, 0.5f, platform::synth::Adsr{});
        b.lowPass(2000);
        benchmark::DoNotOptimize(b.toClip("tone"));
    }
}
BENCHMARK(BM_SynthesiseOneSecondTone);

}  // namespace

BENCHMARK_MAIN();
