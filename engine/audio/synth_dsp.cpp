/*
 * Supplies the signal primitives that the clip generators combine: seeded random numbers,
 * one-cycle tables, recursive filters and in-place buffer passes. Oscillator phases count cycles,
 * and readTable uses only their fraction, both for the shared sine table and for a Wavetable. Rng
 * and Svf carry state between calls, so the number and order of calls shape the result.
 */
#include "engine/audio/synth_dsp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mt::synth {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr std::size_t kTableSize = 4096;  // Wavetable::at relies on this size

// Built once, on the first call. The extra last entry closes the cycle, so readTable can read i +
// 1 without wrapping.
const std::array<float, kTableSize + 1>& sineTable() {
    static const auto table = [] {
        std::array<float, kTableSize + 1> t{};
        for (std::size_t i = 0; i <= kTableSize; ++i)
            t[i] = static_cast<float>(std::sin(kTwoPi * static_cast<double>(i) / kTableSize));
        return t;
    }();
    return table;
}

float readTable(const float* table, std::size_t size, double phase) {
    double p = phase - std::floor(phase);
    double x = p * static_cast<double>(size);
    auto i = static_cast<std::size_t>(x);
    // A tiny negative phase can round p up to 1.0, giving i = 4096; stepping back to 4095 with f =
    // 1 reads the closing entry instead of running past it.
    if (i >= size) i = size - 1;
    float f = static_cast<float>(x - static_cast<double>(i));
    return table[i] + (table[i + 1] - table[i]) * f;
}

}  // namespace

// A zero state would stay zero through the shifts, hence the constructor's substitute seed. The
// multiplication affects only the output, not state_.
std::uint32_t Rng::next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<std::uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

// Keeps 24 bits, which a float holds exactly, so the result stays below 1.
float Rng::uniform() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
float Rng::symmetric() { return uniform() * 2.0f - 1.0f; }
float Rng::range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
int Rng::below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

float sine(double phase) { return readTable(sineTable().data(), kTableSize, phase); }

Wavetable::Wavetable(std::span<const float> amplitudes) : table_(kTableSize + 1, 0.0f) {
    for (std::size_t i = 0; i <= kTableSize; ++i) {
        double p = static_cast<double>(i) / kTableSize;
        double v = 0;
        for (std::size_t h = 0; h < amplitudes.size(); ++h)
            v += amplitudes[h] * std::sin(kTwoPi * static_cast<double>(h + 1) * p);
        table_[i] = static_cast<float>(v);
    }
    // Scaling to a peak of 1 makes the amplitudes set only the shape. An empty or silent set skips
    // the division.
    float peak = 0;
    for (float v : table_) peak = std::max(peak, std::abs(v));
    if (peak > 0)
        for (float& v : table_) v /= peak;
}

float Wavetable::operator()(double phase) const { return readTable(table_.data(), kTableSize, phase); }

// Whole cycles are dropped and the fraction scaled to 32 bits: 11025 Hz at 44100 gives 0.25, or
// 1073741824.
std::uint32_t Wavetable::step(double hz, double sampleRate) {
    double cycles = hz / sampleRate;
    cycles -= std::floor(cycles);
    return static_cast<std::uint32_t>(std::llround(cycles * 4294967296.0));
}

void Svf::set(float hz, float q, float sampleRate) {
    // The tangent below blows up at half the sample rate, so the clamp stops short of it. Retuning
    // leaves s1_ and s2_ alone, so the filter carries on from its current state.
    hz = std::clamp(hz, 1.0f, sampleRate * 0.45f);
    float g = std::tan(static_cast<float>(kTwoPi / 2) * hz / sampleRate);
    k_ = 1.0f / std::max(q, 0.05f);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

void Svf::process(float x) {
    float v3 = x - s2_;
    float v1 = a1_ * s1_ + a2_ * v3;
    float v2 = s2_ + a2_ * s1_ + a3_ * v3;
    s1_ = 2 * v1 - s1_;
    s2_ = 2 * v2 - s2_;
    low_ = v2;
    band_ = v1;
    high_ = x - k_ * v1 - v2;
}

// The share of the remaining gap closed per sample: 3500 Hz at 22050 gives about 0.63.
OnePole::OnePole(float hz, float sampleRate)
    : a_(1.0f - std::exp(-static_cast<float>(kTwoPi) * hz / sampleRate)) {}

std::vector<float> noiseTable(Rng& rng, std::size_t length) {
    std::vector<float> t(length);
    for (float& v : t) v = rng.symmetric();
    return t;
}

float fitToLoop(float hz, double loopSeconds) {
    // At least one cycle, so a low hz can't become 0. For example, 7 Hz over 1.5 s is 10.5 cycles,
    // rounded to 11, or about 7.33 Hz.
    double cycles = std::max(1.0, std::round(hz * loopSeconds));
    return static_cast<float>(cycles / loopSeconds);
}

void removeDc(std::vector<float>& s) {
    if (s.empty()) return;
    double sum = 0;
    for (float v : s) sum += v;
    auto mean = static_cast<float>(sum / static_cast<double>(s.size()));
    for (float& v : s) v -= mean;
}

void normalizePeak(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    if (m <= 0) return;
    float g = peak / m;
    for (float& v : s) v *= g;
}

void fadeEnds(std::vector<float>& s, std::size_t fadeIn, std::size_t fadeOut) {
    const std::size_t n = s.size();
    fadeIn = std::min(fadeIn, n);
    fadeOut = std::min(fadeOut, n);
    // The outermost samples become exactly 0. If the fades overlap, both gains apply.
    for (std::size_t i = 0; i < fadeIn; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(fadeIn);
    for (std::size_t i = 0; i < fadeOut; ++i)
        s[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(fadeOut);
}

}  // namespace mt::synth
