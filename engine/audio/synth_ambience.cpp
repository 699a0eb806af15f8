// Sounds around the ride: the rider's breath, birds and the police siren.
#include <algorithm>
#include <cmath>

#include "engine/audio/synth_dsp.h"
#include "engine/audio/synth_generators.h"

namespace mt::synth {

namespace {

constexpr int kRate = 22050;
constexpr float kPi = 3.14159265f;

std::size_t samplesOf(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

}  // namespace

// Two heavy breaths, one every two seconds: a hissing intake, then a longer, fuller blow out
// through the mouth.
SynthClip breathing() {
    Rng rng(0xB4EA);
    const double secs = 4.0;
    const std::size_t n = samplesOf(secs);
    std::vector<float> inhale(n, 0.0f), exhale(n, 0.0f);
    for (int k = 0; k < 2; ++k) {
        // The jitter of up to 0.05 s can make the first start negative. With a 64-bit size_t, the
        // value from samplesOf converts back to the same negative long long, and addWrapped folds
        // it onto the end of the loop.
        double start = 2.0 * k + 0.05 * rng.symmetric();
        float depth = rng.range(0.85f, 1.0f);
        const std::size_t in = samplesOf(0.75), out = samplesOf(0.95), attack = samplesOf(0.12);
        addWrapped(inhale, static_cast<long long>(samplesOf(start)), in, [&](std::size_t j) {
            float u = float(j) / float(in);
            float r = std::sin(kPi * u);
            return 0.45f * depth * r * std::sqrt(r);
        });
        // Starts 0.1 s after the 0.75 s intake ends and finishes at 1.80 s, so some rest remains
        // even when jitter brings the breaths 1.9 s apart. The level peaks near 0.82 of depth as
        // the attack ends, against 0.45 for the intake.
        addWrapped(exhale, static_cast<long long>(samplesOf(start + 0.85)), out, [&](std::size_t j) {
            float rise = std::min(1.0f, float(j) / float(attack));
            float u = float(j) / float(out);
            return depth * rise * (1.0f - u) * std::sqrt(1.0f - u);
        });
    }
    std::vector<float> air = noiseTable(rng, n), mouth = noiseTable(rng, n);
    Svf nose(1600.0f, 1.0f, kRate), nose2(3000.0f, 2.0f, kRate);
    Svf chest(800.0f, 1.2f, kRate), lips(450.0f, 2.0f, kRate);
    SynthClip clip{"breathing", kRate, true, std::vector<float>(n)};
    // The envelopes scale the filter outputs, not their inputs, so the filters keep running
    // through the pauses and are already settled when a breath opens.
    renderLoop(clip.samples, [&](std::size_t i) {
        nose.process(air[i]);
        nose2.process(air[i]);
        chest.process(mouth[i]);
        lips.process(mouth[i]);
        return inhale[i] * (nose.band() + 0.4f * nose2.band()) +
               exhale[i] * (chest.band() + 0.6f * lips.band());
    });
    // Goes before the scaling, since shifting the samples would change the peak.
    removeDc(clip.samples);
    normalizePeak(clip.samples, 0.6f);
    return clip;
}

// Three short phrases of falling chirps.
SynthClip birds() {
    Rng rng(0xB1D5);
    const std::size_t n = samplesOf(3.0);
    std::vector<float> s(n, 0.0f);
    // A phrase has at most 6 chirps of 0.09 s and 5 gaps of 0.06 s, about 0.84 s, so phrases don't
    // overlap and the last ends near 2.94 s, inside the clip.
    const double phrases[] = {0.1, 1.2, 2.1};
    for (double phraseStart : phrases) {
        int chirps = 3 + rng.below(4);
        double at = phraseStart;
        float top = rng.range(3600.0f, 5000.0f);
        for (int c = 0; c < chirps; ++c) {
            double dur = rng.range(0.045f, 0.09f);
            float from = top * rng.range(0.95f, 1.05f), to = from * rng.range(0.6f, 0.75f);
            float level = rng.range(0.6f, 1.0f);
            std::size_t start = samplesOf(at), len = samplesOf(dur);
            double phase = 0;
            for (std::size_t j = 0; j < len && start + j < n; ++j) {
                float u = float(j) / float(len);
                // The square root hurries the fall: a quarter of the way through, half of it is
                // done. Summing hz / kRate keeps the phase continuous while the pitch moves.
                float hz = from + (to - from) * std::sqrt(u);
                phase += hz / kRate;
                float env = std::sin(kPi * u);
                s[start + j] += level * env * env * (sine(phase) + 0.12f * sine(2 * phase));
            }
            at += dur + rng.range(0.03f, 0.06f);
        }
    }
    SynthClip clip{"birds", kRate, false, std::move(s)};
    normalizePeak(clip.samples, 0.5f);
    fadeEnds(clip.samples, samplesOf(0.005), samplesOf(0.05));
    return clip;
}

// A police wail: a smooth climb and a quicker fall, over and over.
SynthClip siren() {
    const double secs = 2.4;
    const std::size_t n = samplesOf(secs);
    const float lo = 650.0f, hi = 1450.0f, rise = 0.55f;
    std::vector<double> hz(n);
    double cycles = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float u = float(i) / float(n);
        // w climbs from 0 to 1 in 1.32 s and returns in 1.08 s. Both curves are flat at their
        // ends, so the pitch has no kink at the top or at the loop point.
        float w = u < rise ? 0.5f * (1 - std::cos(kPi * u / rise))
                           : 0.5f * (1 + std::cos(kPi * (u - rise) / (1 - rise)));
        hz[i] = lo + (hi - lo) * w;
        cycles += hz[i] / kRate;
    }
    // Bend the whole wail a hair so one loop holds a whole number of cycles.
    const double fit = std::round(cycles) / cycles;
    // The 7th harmonic of 1450 Hz is 10150 Hz, still below half the sample rate.
    const float odd[] = {1.0f, 0.0f, 1.0f / 3, 0.0f, 1.0f / 5, 0.0f, 1.0f / 7};
    const Wavetable horn(odd);
    OnePole soften(3500.0f, kRate);
    double phase = 0;
    SynthClip clip{"siren", kRate, true, std::vector<float>(n)};
    renderLoop(clip.samples, [&](std::size_t i) {
        // Both passes start from the same phase, so rounding error in the sum doesn't carry over,
        // while soften keeps its state.
        if (i == 0) phase = 0;
        float v = horn(phase);
        phase += hz[i] * fit / kRate;
        return soften(v);
    });
    removeDc(clip.samples);
    normalizePeak(clip.samples, 0.6f);
    return clip;
}

}  // namespace mt::synth
