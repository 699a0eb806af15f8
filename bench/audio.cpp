// Start-up cost of the game's synthesised sounds: every clip, and each one alone.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/audio/audio_service.h"
#include "engine/audio/synth.h"

namespace {

// What the game pays at start-up: every clip made and handed to the audio service.
void BM_RegisterSynthClips(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        mt::AudioService audio;
        mt::registerSynthClips(audio);
        benchmark::DoNotOptimize(audio.findClip("music"));
    }
    for (auto& c : mt::synthesizeAllClips()) seconds += c.seconds();
    state.counters["sound_seconds"] = seconds;
}
BENCHMARK(BM_RegisterSynthClips)->Unit(benchmark::kMillisecond);

void BM_SynthesizeClip(benchmark::State& state) {
    const std::string_view name = mt::synthClipNames()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(name));
    for (auto _ : state) benchmark::DoNotOptimize(mt::synthesizeClip(name));
}
BENCHMARK(BM_SynthesizeClip)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
