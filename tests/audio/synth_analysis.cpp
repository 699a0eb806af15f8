/*
 * Measures sound samples for the audio tests and moves them to and from WAV files. A file is read
 * into interleaved samples, from which one channel is taken as the plain run of floats that the
 * measures work on. The two spectral measures share one windowed transform, while pitch, single
 * tones and loop seams are judged directly on the samples. Nothing is kept between calls. Input
 * too short to measure gives 0, an empty list or no value instead of an error.
 */
#include "tests/audio/synth_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace mt::test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// In-place radix-2 transform without scaling. The size must be a power of two, because both the
// reordering and the merging halve it down to 1.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // j runs through the bit-reversed values of i by adding one at the top bit: for n = 8, i = 1,
    // 2, 3 gives j = 4, 2, 6.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        // Swapping only when i < j handles each pair once; a second swap would undo the first.
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> w(std::cos(-2 * kPi / double(len)), std::sin(-2 * kPi / double(len)));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk(1, 0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

// Mean magnitude of Hann-windowed 4096-sample frames, bins 0 … 2048.
std::vector<double> spectrum(std::span<const float> s) {
    // Must stay a power of two for fft(), and equal to the 4096 by which the callers turn bins
    // into Hz.
    constexpr std::size_t kFrame = 4096;
    std::vector<double> mag(kFrame / 2 + 1, 0.0);
    std::vector<std::complex<double>> buf(kFrame);
    std::size_t start = 0;
    // Frames overlap by half, and a tail that fills no further frame is left out: of 5000 samples
    // the last 904 go unread. The magnitudes add up over the frames; both callers form ratios, so
    // the number of frames cancels out.
    do {  // one zero-padded frame at least, then every frame that fits
        for (std::size_t i = 0; i < kFrame; ++i) {
            double w = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / kFrame);
            buf[i] = start + i < s.size() ? w * s[start + i] : 0.0;
        }
        fft(buf);
        for (std::size_t k = 0; k < mag.size(); ++k) mag[k] += std::abs(buf[k]);
        start += kFrame / 2;
    } while (start + kFrame <= s.size());
    return mag;
}

// Writes the value's bytes in the machine's own order, which suits WAV on little-endian machines.
// Callers name T explicitly, since it sets the field's width.
template <class T>
void put(std::ofstream& f, T v) { f.write(reinterpret_cast<const char*>(&v), sizeof v); }

}  // namespace

float rms(std::span<const float> s) {
    if (s.empty()) return 0;
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return static_cast<float>(std::sqrt(sum / double(s.size())));
}

float peak(std::span<const float> s) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    return m;
}

// The mean frequency weighted by magnitude. Bin 0 is skipped, so a constant offset does not enter
// the sum.
float spectralCentroid(std::span<const float> s, int sampleRate) {
    auto mag = spectrum(s);
    double num = 0, den = 0;
    for (std::size_t k = 1; k < mag.size(); ++k) {
        double hz = double(k) * sampleRate / 4096.0;
        num += hz * mag[k];
        den += mag[k];
    }
    return den > 0 ? static_cast<float>(num / den) : 0.0f;
}

// The share is of summed magnitudes, not of energy, with both band limits included and bin 0 left
// out.
float bandShare(std::span<const float> s, int sampleRate, float lo, float hi) {
    auto mag = spectrum(s);
    double in = 0, all = 0;
    for (std::size_t k = 1; k < mag.size(); ++k) {
        double hz = double(k) * sampleRate / 4096.0;
        all += mag[k];
        if (hz >= lo && hz <= hi) in += mag[k];
    }
    return all > 0 ? static_cast<float>(in / all) : 0.0f;
}

// Finds the shift at which the sound best matches itself. At 44100 Hz, a search from 15 to 400 Hz
// tries lags 110 to 2940 and needs at least 5882 samples.
std::optional<float> fundamentalHz(std::span<const float> s, int sampleRate, float minHz, float maxHz) {
    const auto minLag = std::max<std::size_t>(2, static_cast<std::size_t>(sampleRate / maxHz));
    const auto maxLag = static_cast<std::size_t>(std::ceil(sampleRate / minHz));
    // Also keeps the unsigned subtraction for the window below from wrapping round.
    if (minLag >= maxLag || s.size() < maxLag * 2 + 2) return std::nullopt;
    const std::size_t window =
        std::min<std::size_t>(s.size() - maxLag - 2, std::max<std::size_t>(sampleRate / 2, 2 * maxLag));
    // Centred, so that a loudness curve (all positive) is judged by its ups and downs.
    const std::size_t used = window + maxLag + 2;
    double mean = 0;
    for (std::size_t i = 0; i < used; ++i) mean += s[i];
    mean /= double(used);
    std::vector<double> x(used);
    for (std::size_t i = 0; i < used; ++i) x[i] = s[i] - mean;
    std::vector<double> r(maxLag + 2, 0.0);
    double e0 = 0;
    for (std::size_t i = 0; i < window; ++i) e0 += x[i] * x[i];
    // One lag beyond each end is computed too, as the peak test and the parabola read both
    // neighbours.
    for (std::size_t lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double xy = 0, e1 = 0;
        for (std::size_t i = 0; i < window; ++i) {
            xy += x[i] * x[i + lag];
            e1 += x[i + lag] * x[i + lag];
        }
        // Dividing by the energy of both stretches keeps the value between -1 and 1 whatever the
        // loudness; silence gives 0.
        r[lag] = e0 > 0 && e1 > 0 ? xy / std::sqrt(e0 * e1) : 0.0;
    }
    double best = 0;
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) best = std::max(best, r[lag]);
    if (best < 0.2) return std::nullopt;
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
        // Multiples of the period match almost as well, so the first peak within 90% of the best
        // wins: a 100 Hz tone peaks at lags 441, 882 and 1323, and 441 is the one wanted.
        if (r[lag] < 0.9 * best || r[lag] < r[lag - 1] || r[lag] < r[lag + 1]) continue;
        double a = r[lag - 1], b = r[lag], c = r[lag + 1];
        double den = a - 2 * b + c;
        // The top of a parabola through the three points places the peak between whole lags: 0.8,
        // 0.9, 0.86 shifts it by about +0.21.
        double shift = den != 0 ? 0.5 * (a - c) / den : 0.0;
        return static_cast<float>(sampleRate / (double(lag) + shift));
    }
    return std::nullopt;
}

// Correlates with a single frequency, which need not fall on a bin. A real sine has half its
// amplitude at the negative frequency, hence the factor 2; dividing by the summed window undoes
// its damping, so a sine of amplitude 0.5 reads about 0.5.
float toneAmplitude(std::span<const float> s, int sampleRate, float hz) {
    if (s.empty()) return 0;
    std::complex<double> sum(0, 0);
    double weight = 0;
    const double w = 2 * kPi * hz / sampleRate;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double win = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(s.size()));
        sum += win * double(s[i]) * std::polar(1.0, -w * double(i));
        weight += win;
    }
    return static_cast<float>(2 * std::abs(sum) / weight);
}

// Zero counts as positive, so -1, 0, 1 is one crossing. A plain sine gives about twice its
// frequency.
float zeroCrossingRate(std::span<const float> s, int sampleRate) {
    if (s.size() < 2) return 0;
    std::size_t n = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
    return static_cast<float>(double(n) * sampleRate / double(s.size() - 1));
}

std::vector<float> envelope(std::span<const float> s, int sampleRate, float seconds) {
    // At least one sample, or the loop below would never advance. An incomplete last block is
    // dropped.
    const auto block = std::max<std::size_t>(1, static_cast<std::size_t>(seconds * sampleRate));
    std::vector<float> out;
    for (std::size_t i = 0; i + block <= s.size(); i += block) out.push_back(rms(s.subspan(i, block)));
    return out;
}

// Compares how badly the loop point can be predicted from the samples before it with the worst
// ordinary misses inside the clip. Values well above 1 mean an audible kind of jump; 0 also stands
// for a clip that is too short or silent.
float seamRatio(std::span<const float> s) {
    constexpr std::size_t kOrder = 16;
    const std::size_t n = s.size();
    if (n < 64 * kOrder) return 0;
    auto at = [&](std::size_t i) { return double(s[i % n]); };
    // A linear predictor fitted to the whole clip (autocorrelation method, Levinson-Durbin).
    std::vector<double> r(kOrder + 1, 0.0);
    for (std::size_t lag = 0; lag <= kOrder; ++lag)
        for (std::size_t i = 0; i < n; ++i) r[lag] += at(i) * at(i + lag);
    if (r[0] <= 0) return 0;
    std::vector<double> a(kOrder + 1, 0.0), prev;
    a[0] = 1;
    double err = r[0] * (1 + 1e-9);
    for (std::size_t m = 1; m <= kOrder; ++m) {
        double acc = r[m];
        for (std::size_t j = 1; j < m; ++j) acc += a[j] * r[m - j];
        double k = -acc / err;
        // The update needs the old coefficients from both ends, so it reads a copy.
        prev = a;
        for (std::size_t j = 1; j < m; ++j) a[j] = prev[j] + k * prev[m - j];
        a[m] = k;
        err *= 1 - k * k;
    }
    // What the predictor misses at each sample, reading the clip as a loop.
    auto miss = [&](std::size_t i) {
        double e = at(i);
        // Adding n before subtracting keeps the unsigned index from wrapping below zero for the
        // first samples.
        for (std::size_t j = 1; j <= kOrder; ++j) e += a[j] * at(i + n - j);
        return std::abs(e);
    };
    std::vector<double> rest;
    rest.reserve(n);
    // From kOrder on, a prediction uses only samples before it in the clip; the first 16 reach
    // back across the seam and are kept for the comparison.
    for (std::size_t i = kOrder; i < n; ++i) rest.push_back(miss(i));
    // Picks the miss that about one in a thousand exceeds: of 10000 values, ten lie above index
    // 9989.
    std::size_t q = rest.size() - 1 - rest.size() / 1000;
    std::nth_element(rest.begin(), rest.begin() + q, rest.end());
    double typical = rest[q];
    double seam = 0;
    for (std::size_t i = 0; i < kOrder; ++i) seam = std::max(seam, miss(i));
    return typical > 0 ? static_cast<float>(seam / typical) : 0.0f;
}

std::vector<float> Wav::channel(int c) const {
    std::vector<float> out;
    if (channels <= 0) return out;
    out.reserve(samples.size() / channels);
    // Samples are interleaved, so channel 1 of a stereo file is samples 1, 3, 5 and so on; c
    // counts from 0.
    for (std::size_t i = c; i < samples.size(); i += channels) out.push_back(samples[i]);
    return out;
}

bool writeWav(const std::string& path, std::span<const float> mono, int sampleRate) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    const auto bytes = static_cast<std::uint32_t>(mono.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36.
    put<std::uint32_t>(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    put<std::uint32_t>(f, 16);
    put<std::uint16_t>(f, 1);
    put<std::uint16_t>(f, 1);
    put<std::uint32_t>(f, static_cast<std::uint32_t>(sampleRate));
    put<std::uint32_t>(f, static_cast<std::uint32_t>(sampleRate * 2));
    put<std::uint16_t>(f, 2);
    put<std::uint16_t>(f, 16);
    f.write("data", 4);
    put<std::uint32_t>(f, bytes);
    // Clamping comes first, as a value beyond 1 would not fit into 16 bits.
    for (float v : mono) put<std::int16_t>(f, static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767)));
    return bool(f);
}

std::optional<Wav> readWav(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    std::vector<char> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto u16 = [&](std::size_t at) { std::uint16_t v; std::memcpy(&v, &data[at], 2); return v; };
    auto u32 = [&](std::size_t at) { std::uint32_t v; std::memcpy(&v, &data[at], 4); return v; };
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) || std::memcmp(&data[8], "WAVE", 4))
        return std::nullopt;
    Wav wav;
    int format = 0, bits = 0;
    std::size_t at = 12;
    while (at + 8 <= data.size()) {
        std::size_t size = u32(at + 4), body = at + 8;
        if (!std::memcmp(&data[at], "fmt ", 4) && size >= 16 && body + size <= data.size()) {
            format = u16(body);
            wav.channels = u16(body + 2);
            wav.sampleRate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
            if (format == 0xFFFE && size >= 26) format = u16(body + 24);  // sub-format GUID's first word
        } else if (!std::memcmp(&data[at], "data", 4)) {
            // A writer that was not closed leaves the size at 0 or too large: read what is there.
            std::size_t end = size == 0 || body + size > data.size() ? data.size() : body + size;
            // Both stay 0 until a format chunk has been read, so data that comes before it is
            // refused.
            if (format == 1 && bits == 16) {
                for (std::size_t i = body; i + 2 <= end; i += 2)
                    wav.samples.push_back(static_cast<std::int16_t>(u16(i)) / 32768.0f);
            } else if (format == 3 && bits == 32) {
                for (std::size_t i = body; i + 4 <= end; i += 4) {
                    float v;
                    std::memcpy(&v, &data[i], 4);
                    wav.samples.push_back(v);
                }
            } else {
                return std::nullopt;
            }
            return wav.channels > 0 ? std::optional<Wav>(std::move(wav)) : std::nullopt;
        }
        // Chunks are padded to an even length: a body of 5 bytes takes up 6.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace mt::test
