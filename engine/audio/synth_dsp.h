// Building blocks shared by the clip generators: a seeded noise source, table oscillators, a
// state-variable filter and the helpers that make a clip loop without a seam.
//
// Loops are rendered "circularly": every source of a looping clip is periodic in the loop length
// (noise comes from a table of exactly one loop, events that run past the end wrap to the start,
// modulators make whole cycles), and stateful filters are run over the loop twice so the second
// pass starts from the state the first pass ended in. The last sample then leads into the first
// one like any other pair of neighbours, and no crossfade is needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace mt::synth {

// xorshift64*: fast, fully determined by its seed on every platform.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint32_t next();
    float uniform();                  // 0 … 1
    float symmetric();                // −1 … 1
    float range(float lo, float hi);  // lo … hi
    int below(int n);                 // 0 … n − 1

private:
    std::uint64_t state_;
};

// Sine of a phase given in cycles, from a table (the generators call it millions of times).
float sine(double phase);

// One cycle of a waveform built from harmonics, read with linear interpolation. The hot loops
// keep their phase as a 32-bit fraction of a cycle, which wraps by itself.
class Wavetable {
public:
    // amplitudes[n] is the level of harmonic n + 1.
    explicit Wavetable(std::span<const float> amplitudes);
    float operator()(double phase) const;
    float at(std::uint32_t phase) const {
        std::uint32_t i = phase >> kFracBits;
        float f = static_cast<float>(phase & kFracMask) * (1.0f / float(kFracMask + 1));
        return table_[i] + (table_[i + 1] - table_[i]) * f;
    }
    // Phase advance per sample for a frequency.
    static std::uint32_t step(double hz, double sampleRate);

private:
    static constexpr int kFracBits = 20;  // 4096 entries in the upper 12 bits
    static constexpr std::uint32_t kFracMask = (1u << kFracBits) - 1;
    std::vector<float> table_;
};

// Topology-preserving state-variable filter; cheap to retune every few samples.
class Svf {
public:
    Svf() = default;
    Svf(float hz, float q, float sampleRate) { set(hz, q, sampleRate); }
    void set(float hz, float q, float sampleRate);
    // Runs one sample; read the outputs afterwards.
    void process(float x);
    float low() const { return low_; }
    float band() const { return band_ * k_; }  // unity gain at the centre
    float high() const { return high_; }

private:
    float a1_ = 0, a2_ = 0, a3_ = 0, k_ = 1;
    float s1_ = 0, s2_ = 0;
    float low_ = 0, band_ = 0, high_ = 0;
};

// Single-pole low-pass, for envelopes and gentle tone shaping.
class OnePole {
public:
    OnePole(float hz, float sampleRate);
    float operator()(float x) { y_ += a_ * (x - y_); return y_; }

private:
    float a_;
    float y_ = 0;
};

// White noise, one loop long, so that anything filtered from it is periodic too.
std::vector<float> noiseTable(Rng& rng, std::size_t length);

// Runs `step(i)` for i = 0 … n − 1 twice and stores the second pass: stateful filters inside `step`
// settle on the loop's own tail before the kept pass begins.
template <class Step>
void renderLoop(std::vector<float>& out, Step&& step) {
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) step(i);
    for (std::size_t i = 0; i < n; ++i) out[i] = step(i);
}

// Adds `count` samples of `shape(j)` starting at `start`, wrapping past the end to the start.
template <class Shape>
void addWrapped(std::vector<float>& buf, long long start, std::size_t count, Shape&& shape) {
    const long long n = static_cast<long long>(buf.size());
    long long idx = ((start % n) + n) % n;
    for (std::size_t j = 0; j < count; ++j) {
        buf[static_cast<std::size_t>(idx)] += shape(j);
        if (++idx == n) idx = 0;
    }
}

// The frequency nearest to `hz` that makes a whole number of cycles in `loopSeconds`.
float fitToLoop(float hz, double loopSeconds);

// Removes the average (keeps a loop seamless, unlike a filter would).
void removeDc(std::vector<float>& s);
// Scales so the largest magnitude is `peak`.
void normalizePeak(std::vector<float>& s, float peak);
// Linear fades at both ends of a one-shot.
void fadeEnds(std::vector<float>& s, std::size_t fadeIn, std::size_t fadeOut);

}  // namespace mt::synth
