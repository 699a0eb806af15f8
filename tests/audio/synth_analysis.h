// Listening by numbers: the measures the audio tests use to judge sound they cannot hear, and a
// small WAV reader / writer.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mt::test {

float rms(std::span<const float> s);
float peak(std::span<const float> s);

// Average magnitude spectrum (Hann-windowed frames), weighted mean frequency in Hz.
float spectralCentroid(std::span<const float> s, int sampleRate);

// Share of the spectrum's magnitude that lies between lo and hi Hz.
float bandShare(std::span<const float> s, int sampleRate, float lo, float hi);

// Repetition rate from the normalised autocorrelation, searched between minHz and maxHz: the
// shortest lag whose correlation comes within 10 % of the best one (so a sound that repeats every
// period is not read an octave low). Nothing when no lag correlates at all.
std::optional<float> fundamentalHz(std::span<const float> s, int sampleRate, float minHz, float maxHz);

// Amplitude of the sine at `hz` in the signal (one bin of a Hann-windowed Fourier sum).
float toneAmplitude(std::span<const float> s, int sampleRate, float hz);

// Sign changes per second.
float zeroCrossingRate(std::span<const float> s, int sampleRate);

// Root mean square of consecutive blocks of `seconds` (a loudness curve).
std::vector<float> envelope(std::span<const float> s, int sampleRate, float seconds);

// How surprising the join from the last sample back to the first is: the error of a linear
// predictor fitted to the clip at the join, against its 99.9th percentile everywhere else. About
// 1 or less for a seamless loop; a click or a cut mid-cycle reads well above.
float seamRatio(std::span<const float> s);

struct Wav {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
    std::vector<float> channel(int c) const;
};

// 16-bit PCM.
bool writeWav(const std::string& path, std::span<const float> mono, int sampleRate);
// PCM 16 / 32-bit float, plain or extensible headers; nothing for a file it cannot read.
std::optional<Wav> readWav(const std::string& path);

}  // namespace mt::test
