// Engine layers of a four-stroke single. Each firing is a short pressure pulse (with a breath of
// noise) that rings the exhaust's resonances; the firing times and strengths wander a little from
// cycle to cycle, as a real engine's do. A loop holds a whole number of firings, so the mix can
// loop and pitch it freely.
//
// The resonances are kept low enough that the layers still sound like an engine, not a whine, when
// the mix plays them five times faster.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/synth_dsp.h"
#include "engine/audio/synth_generators.h"

namespace mt::synth {

namespace {

constexpr int kRate = 22050;

struct Mode {
    float hz, q, gain;
};

struct EngineVoice {
    const char* name;
    std::uint64_t seed;
    float firingHz;          // firings per second at pitch 1
    int cycles;              // firings per loop
    float pulseMs;           // width of one pressure pulse
    float timingJitter;      // of a period
    float strengthJitter;    // of a pulse's height
    std::array<Mode, 5> modes;
    float raspLevel;         // noise breathed out with each firing
    float raspHz, raspQ;
    float raspDecayMs;
    float hum;               // steady mechanical noise
    float drive;             // saturation, 0 = clean
    float lowpassHz;
};

SynthClip render(const EngineVoice& v) {
    Rng rng(v.seed);
    const auto length = static_cast<std::size_t>(std::lround(v.cycles * double(kRate) / v.firingHz));
    const double period = double(length) / v.cycles;

    std::vector<float> pulses(length, 0.0f), breath(length, 0.0f);
    const auto pulseLen = static_cast<std::size_t>(v.pulseMs * 0.001f * kRate) + 1;
    const auto raspLen = static_cast<std::size_t>(v.raspDecayMs * 0.005f * kRate) + 1;
    const float raspDecay = 1.0f / (v.raspDecayMs * 0.001f * kRate);
    for (int k = 0; k < v.cycles; ++k) {
        double t = (k + v.timingJitter * rng.symmetric()) * period;
        float strength = 1.0f + v.strengthJitter * rng.symmetric();
        auto start = static_cast<long long>(std::floor(t));
        float frac = static_cast<float>(t - std::floor(t));
        addWrapped(pulses, start, pulseLen + 1, [&](std::size_t j) {
            float u = (static_cast<float>(j) - frac) / static_cast<float>(pulseLen);
            if (u < 0 || u >= 1) return 0.0f;
            float s = std::sin(3.14159265f * u);
            return strength * s * s;
        });
        addWrapped(breath, start, raspLen, [&](std::size_t j) {
            return strength * rng.symmetric() * std::exp(-static_cast<float>(j) * raspDecay);
        });
    }
    std::vector<float> hiss = noiseTable(rng, length);

    std::array<Svf, 5> modes;
    for (std::size_t m = 0; m < modes.size(); ++m)
        modes[m].set(std::max(v.modes[m].hz, 1.0f), v.modes[m].q, kRate);
    Svf rasp(v.raspHz, v.raspQ, kRate);
    Svf humFilter(380.0f, 0.7f, kRate);
    std::vector<float> raw(length);
    renderLoop(raw, [&](std::size_t i) {
        float y = 0;
        for (std::size_t m = 0; m < modes.size(); ++m) {
            if (v.modes[m].gain == 0) continue;
            modes[m].process(pulses[i]);
            y += v.modes[m].gain * modes[m].band();
        }
        rasp.process(breath[i]);
        humFilter.process(hiss[i]);
        return y + v.raspLevel * rasp.band() + v.hum * humFilter.low();
    });

    // Saturate a normalised signal so the drive means the same for every layer.
    normalizePeak(raw, 1.0f);
    if (v.drive > 0) {
        const float norm = 1.0f / std::tanh(v.drive);
        for (float& s : raw) s = std::tanh(v.drive * s) * norm;
    }
    SynthClip clip{v.name, kRate, true, std::vector<float>(length)};
    Svf tone(v.lowpassHz, 0.7071f, kRate);
    renderLoop(clip.samples, [&](std::size_t i) {
        tone.process(raw[i]);
        return tone.low();
    });
    removeDc(clip.samples);
    normalizePeak(clip.samples, 0.85f);
    return clip;
}

}  // namespace

SynthClip idleEngine() {
    return render({
        .name = "IdleEngine", .seed = 0x1D1E, .firingHz = 30.0f, .cycles = 36, .pulseMs = 4.0f,
        .timingJitter = 0.035f, .strengthJitter = 0.15f,
        .modes = {{{60, 2.5f, 1.0f}, {120, 3, 0.7f}, {240, 4, 0.35f}, {480, 3, 0.12f}, {0, 1, 0}}},
        .raspLevel = 0.25f, .raspHz = 900, .raspQ = 1.5f, .raspDecayMs = 5, .hum = 0.04f,
        .drive = 0.0f, .lowpassHz = 1500,
    });
}

SynthClip lowEngine() {
    return render({
        .name = "LowEngine", .seed = 0x10E, .firingHz = 30.0f, .cycles = 40, .pulseMs = 4.5f,
        .timingJitter = 0.03f, .strengthJitter = 0.12f,
        .modes = {{{45, 2, 0.8f}, {95, 3, 0.8f}, {190, 4, 0.5f}, {380, 3, 0.3f}, {750, 2, 0.12f}}},
        .raspLevel = 0.15f, .raspHz = 700, .raspQ = 1.5f, .raspDecayMs = 4, .hum = 0.03f,
        .drive = 0.8f, .lowpassHz = 1500,
    });
}

SynthClip highEngine() {
    return render({
        .name = "HighEngine", .seed = 0x41E, .firingHz = 30.0f, .cycles = 40, .pulseMs = 2.5f,
        .timingJitter = 0.025f, .strengthJitter = 0.12f,
        .modes = {{{70, 2, 0.7f}, {150, 3, 0.8f}, {330, 4, 0.7f}, {700, 3, 0.5f}, {1400, 2, 0.3f}}},
        .raspLevel = 0.6f, .raspHz = 1800, .raspQ = 1.2f, .raspDecayMs = 6, .hum = 0.05f,
        .drive = 2.5f, .lowpassHz = 4000,
    });
}

}  // namespace mt::synth
