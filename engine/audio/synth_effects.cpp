// Bike effects: boost, tyre screech, rolling gravel and the crash.
#include <algorithm>
#include <cmath>

#include "engine/audio/synth_dsp.h"
#include "engine/audio/synth_generators.h"

namespace mt::synth {

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

std::size_t samplesOf(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

}  // namespace

// A rushing band of noise that swells once a second over a low rumble, with a turbine whine.
SynthClip nitro() {
    Rng rng(0xB005);
    const double secs = 2.0;
    const std::size_t n = samplesOf(secs);
    std::vector<float> noise = noiseTable(rng, n);
    std::vector<float> deep = noiseTable(rng, n);
    const float whine = fitToLoop(620.0f, secs);
    const float swell = fitToLoop(1.0f, secs);
    const float wobble = fitToLoop(5.0f, secs);

    Svf rush, rumble(180.0f, 0.8f, kRate);
    double phase = 0;
    SynthClip clip{"nitro", kRate, true, std::vector<float>(n)};
    renderLoop(clip.samples, [&](std::size_t i) {
        double t = double(i) / kRate;
        float s = sine(swell * t);
        if (i % 16 == 0) rush.set(1500.0f * std::exp2(0.6f * s), 1.1f, kRate);
        rush.process(noise[i]);
        rumble.process(deep[i]);
        if (i == 0) phase = 0;
        phase += (whine + 12.0f * sine(wobble * t)) / kRate;
        float tone = sine(phase) + 0.3f * sine(2 * phase);
        return (0.75f + 0.25f * s) * rush.band() + 0.5f * rumble.low() + 0.12f * tone;
    });
    removeDc(clip.samples);
    normalizePeak(clip.samples, 0.7f);
    return clip;
}

// Rubber scrubbing over tarmac: a narrow band of noise and a squeal that wavers in pitch and level.
SynthClip skid() {
    Rng rng(0x5C1D);
    const double secs = 1.5;
    const std::size_t n = samplesOf(secs);
    std::vector<float> noise = noiseTable(rng, n);
    std::vector<float> sand = noiseTable(rng, n);
    const float squeal = fitToLoop(1900.0f, secs);
    const float waver = fitToLoop(7.0f, secs);
    const float flutter = fitToLoop(11.0f, secs);

    Svf scrub(2600.0f, 4.0f, kRate), grit(4200.0f, 1.0f, kRate);
    double phase = 0;
    SynthClip clip{"skid", kRate, true, std::vector<float>(n)};
    renderLoop(clip.samples, [&](std::size_t i) {
        double t = double(i) / kRate;
        if (i == 0) phase = 0;
        phase += (squeal + 120.0f * sine(waver * t)) / kRate;
        float level = 1.0f + 0.3f * sine(flutter * t + 0.25);
        float tone = level * (sine(phase) + 0.3f * sine(2 * phase));
        scrub.process(noise[i]);
        grit.process(sand[i]);
        float s = 0.6f * tone + 0.9f * scrub.band() + 0.25f * grit.band();
        return std::tanh(1.5f * s);
    });
    removeDc(clip.samples);
    normalizePeak(clip.samples, 0.6f);
    return clip;
}

// Gravel crunching under the tyre: a low rumble with a crackle of small stones.
SynthClip dust() {
    Rng rng(0xD057);
    const double secs = 2.0;
    const std::size_t n = samplesOf(secs);
    std::vector<float> noise = noiseTable(rng, n);
    std::vector<float> stones(n, 0.0f);
    const int count = 140;
    for (int k = 0; k < count; ++k) {
        auto at = static_cast<long long>(rng.uniform() * n);
        float size = rng.range(0.2f, 1.0f);
        float decay = 1.0f / rng.range(0.0008f * kRate, 0.004f * kRate);
        addWrapped(stones, at, samplesOf(0.02), [&](std::size_t j) {
            return size * rng.symmetric() * std::exp(-static_cast<float>(j) * decay);
        });
    }
    Svf rumble(260.0f, 0.9f, kRate), crackle(1100.0f, 0.9f, kRate);
    OnePole soften(1800.0f, kRate);
    SynthClip clip{"dust", kRate, true, std::vector<float>(n)};
    renderLoop(clip.samples, [&](std::size_t i) {
        rumble.process(noise[i]);
        crackle.process(stones[i]);
        return soften(1.4f * rumble.low() + 0.8f * crackle.band());
    });
    removeDc(clip.samples);
    normalizePeak(clip.samples, 0.6f);
    return clip;
}

// A heavy thump as the bike hits, then parts clattering and scraping to a stop.
SynthClip crash() {
    Rng rng(0xC4A5);
    const std::size_t n = samplesOf(1.6);
    std::vector<float> s(n, 0.0f);

    // Thump: a falling low tone with a burst of dull noise.
    OnePole dull(300.0f, kRate);
    double phase = 0;
    for (std::size_t i = 0; i < samplesOf(0.6); ++i) {
        double t = double(i) / kRate;
        phase += (45.0 + 65.0 * std::exp(-t / 0.08)) / kRate;
        float body = static_cast<float>(std::sin(kTwoPi * phase) * std::exp(-t / 0.12));
        float burst = dull(rng.symmetric()) * static_cast<float>(std::exp(-t / 0.05));
        s[i] += 1.0f * body + 2.5f * burst;
    }

    // Clatter: metal parts ringing at inharmonic partials, fewer and quieter as things settle.
    const float ratios[] = {1.0f, 2.76f, 5.4f};
    for (int k = 0; k < 16; ++k) {
        double at = 0.03 + 1.1 * std::pow(rng.uniform(), 1.6);
        float level = 0.45f * static_cast<float>(std::exp(-at / 0.45)) * rng.range(0.5f, 1.0f);
        float base = rng.range(900.0f, 3200.0f);
        auto start = samplesOf(at);
        for (int p = 0; p < 3; ++p) {
            float hz = base * ratios[p];
            if (hz > kRate * 0.45f) continue;
            float tau = rng.range(0.03f, 0.12f) / (1.0f + p);
            float amp = level / (1.0f + p);
            // A decaying rotation: one complex multiply per sample instead of sin and exp.
            const double fall = std::exp(-1.0 / (tau * kRate)), w = kTwoPi * hz / kRate;
            const double cr = fall * std::cos(w), ci = fall * std::sin(w);
            double re = amp, im = 0;
            for (std::size_t j = 0; j < samplesOf(5 * tau) && start + j < n; ++j) {
                s[start + j] += static_cast<float>(im);
                double r = re * cr - im * ci;
                im = re * ci + im * cr;
                re = r;
            }
        }
        for (std::size_t j = 0; j < samplesOf(0.004) && start + j < n; ++j)
            s[start + j] += level * rng.symmetric();
    }

    // Scrape: the bike sliding, fading out.
    Svf scrape(3000.0f, 1.5f, kRate);
    for (std::size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        scrape.process(rng.symmetric());
        float env = static_cast<float>(std::min(1.0, t / 0.05) * std::exp(-t / 0.35));
        s[i] += 0.25f * env * scrape.band();
    }

    SynthClip clip{"crash", kRate, false, std::move(s)};
    normalizePeak(clip.samples, 0.9f);
    fadeEnds(clip.samples, samplesOf(0.002), samplesOf(0.05));
    return clip;
}

}  // namespace mt::synth
