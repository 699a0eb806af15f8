// Background music: eight bars in C major at 120 beats a minute (I–V–vi–IV twice, the second time
// turning back to V), with bass, a soft chord pad, a plucked lead with an echo, and light drums.
// Notes that ring past the last bar wrap into the first one, so the track loops without a seam.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/synth_dsp.h"
#include "engine/audio/synth_generators.h"

namespace mt::synth {

namespace {

constexpr int kRate = 44100;
constexpr double kBeat = 0.5;  // seconds
constexpr int kBars = 8;
constexpr double kTwoPi = 6.283185307179586;

double hzOf(int midi) { return 440.0 * std::exp2((midi - 69) / 12.0); }
long long sampleAt(double seconds) { return std::llround(seconds * kRate); }
std::size_t lengthOf(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

struct Chord {
    int bass;
    std::array<int, 3> pad;
};

// C, G, Am, F, C, G, F, G.
constexpr std::array<Chord, kBars> kChords = {{
    {48, {60, 64, 67}}, {43, {59, 62, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}},
    {48, {60, 64, 67}}, {43, {59, 62, 67}}, {41, {57, 60, 65}}, {43, {59, 62, 67}},
}};

struct Note {
    int bar;
    double beat, beats;
    int midi;
};

constexpr Note kMelody[] = {
    {0, 0, 1, 76},   {0, 1, 1, 79},   {0, 2, 0.5, 81}, {0, 2.5, 0.5, 79}, {0, 3, 1, 76},
    {1, 0, 1, 74},   {1, 1, 0.5, 67}, {1, 1.5, 0.5, 69}, {1, 2, 1, 71},   {1, 3, 1, 74},
    {2, 0, 1, 72},   {2, 1, 1, 76},   {2, 2, 1.5, 81}, {2, 3.5, 0.5, 79},
    {3, 0, 1, 81},   {3, 1, 0.5, 79}, {3, 1.5, 0.5, 77}, {3, 2, 2, 72},
    {4, 0, 0.5, 76}, {4, 0.5, 0.5, 79}, {4, 1, 1.5, 84}, {4, 2.5, 0.5, 83}, {4, 3, 1, 79},
    {5, 0, 1, 74},   {5, 1, 1, 79},   {5, 2, 1, 83},   {5, 3, 1, 81},
    {6, 0, 1.5, 81}, {6, 1.5, 0.5, 79}, {6, 2, 1, 77}, {6, 3, 1, 81},
    {7, 0, 2, 79},   {7, 2, 1, 74},
};

struct Voice {
    const Wavetable& wave;
    float level;
    double attack, release;  // seconds
    double decay;            // time constant of the fall after the attack
    float sustain;           // level the fall settles on
    float vibrato;           // depth as a share of the pitch
};

// One note into the loop: attack, exponential fall towards the sustain level, release. The
// envelope runs incrementally: the pad alone is five million samples.
void play(std::vector<float>& out, const Voice& v, double start, double seconds, double hz) {
    const std::size_t held = lengthOf(seconds), total = held + lengthOf(v.release);
    const float rise = 1.0f / std::max(1.0f, static_cast<float>(v.attack * kRate));
    const float drop = 1.0f / std::max(1.0f, static_cast<float>(v.release * kRate));
    const float fall = static_cast<float>(std::exp(-1.0 / (v.decay * kRate)));
    const std::uint32_t step = Wavetable::step(hz, kRate);
    const std::size_t vibratoStart = v.vibrato > 0 ? lengthOf(0.15) : total;
    const double vibratoStep = 5.5 / kRate;
    float excess = 1.0f - v.sustain, attack = 0.0f, release = 1.0f;
    std::uint32_t phase = 0;
    // A plain loop rather than addWrapped: the running values stay in registers instead of being
    // reloaded after every store into the buffer.
    const std::size_t n = out.size();
    std::size_t at = static_cast<std::size_t>(((sampleAt(start) % (long long)n) + (long long)n) % (long long)n);
    float* buf = out.data();
    for (std::size_t j = 0; j < total; ++j) {
        buf[at] += v.level * attack * release * (v.sustain + excess) * v.wave.at(phase);
        if (++at == n) at = 0;
        excess *= fall;
        attack = std::min(1.0f, attack + rise);
        if (j >= held) release = std::max(0.0f, release - drop);
        if (j < vibratoStart)
            phase += step;
        else
            phase += static_cast<std::uint32_t>(step * (1.0 + v.vibrato * sine(vibratoStep * double(j))));
    }
}

// Decays and sweeps below run as running products rather than exp() per sample: a kit of eight
// bars is a third of a million samples.
void drums(std::vector<float>& out, Rng& rng) {
    const std::size_t kick = lengthOf(0.35), snare = lengthOf(0.25), hat = lengthOf(0.08);
    auto fall = [](double tau) { return static_cast<float>(std::exp(-1.0 / (tau * kRate))); };
    const float kickFall = fall(0.18), sweepFall = fall(0.03), snapFall = fall(0.09),
                bodyFall = fall(0.05), tickFall = fall(0.025);
    const std::uint32_t bodyStep = Wavetable::step(190.0, kRate);
    const float hzStep = 4294967296.0f / kRate;
    const float pure[] = {1.0f};
    const Wavetable tone(pure);
    for (int bar = 0; bar < kBars; ++bar) {
        for (int step = 0; step < 8; ++step) {
            double at = (bar * 4 + step * 0.5) * kBeat;
            if (step == 0 || step == 4 || (step == 7 && bar % 4 == 3)) {
                std::uint32_t phase = 0;
                float level = 0.55f, sweep = 1.0f;
                addWrapped(out, sampleAt(at), kick, [&](std::size_t) {
                    float s = level * tone.at(phase);
                    phase += static_cast<std::uint32_t>((50.0f + 100.0f * sweep) * hzStep);
                    level *= kickFall;
                    sweep *= sweepFall;
                    return s;
                });
            }
            if (step == 2 || step == 6) {
                Svf snap(1800.0f, 0.8f, kRate);
                std::uint32_t phase = 0;
                float noise = 0.28f, body = 0.12f;
                addWrapped(out, sampleAt(at), snare, [&](std::size_t) {
                    snap.process(rng.symmetric());
                    float s = noise * snap.band() + body * tone.at(phase);
                    phase += bodyStep;
                    noise *= snapFall;
                    body *= bodyFall;
                    return s;
                });
            }
            Svf tick(7000.0f, 0.7f, kRate);
            float level = step % 2 ? 0.07f : 0.04f;
            addWrapped(out, sampleAt(at), hat, [&](std::size_t) {
                tick.process(rng.symmetric());
                float s = level * tick.high();
                level *= tickFall;
                return s;
            });
        }
    }
}

}  // namespace

SynthClip music() {
    Rng rng(0x7A5E);
    const double loop = kBars * 4 * kBeat;
    const std::size_t n = lengthOf(loop);
    const float bassHarm[] = {1.0f, 0.5f, 0.25f, 0.12f};
    const float padHarm[] = {1.0f, 0.4f, 0.2f, 0.1f, 0.05f};
    const float leadHarm[] = {1.0f, 0.35f, 0.25f, 0.1f, 0.08f};
    const Wavetable bassWave(bassHarm), padWave(padHarm), leadWave(leadHarm);
    const Voice bass{bassWave, 0.32f, 0.005, 0.03, 0.35, 0.25f, 0.0f};
    const Voice pad{padWave, 0.055f, 0.3, 0.6, 1.0, 0.8f, 0.0f};
    const Voice lead{leadWave, 0.22f, 0.01, 0.08, 0.2, 0.7f, 0.004f};

    std::vector<float> mix(n, 0.0f), melody(n, 0.0f);
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& c = kChords[bar];
        const double t0 = bar * 4 * kBeat;
        for (int midi : c.pad) {
            play(mix, pad, t0, 4 * kBeat, hzOf(midi) * 0.9985);
            play(mix, pad, t0, 4 * kBeat, hzOf(midi) * 1.0015);
        }
        const struct { double beat, beats; int offset; } line[] = {
            {0, 1, 0}, {1.5, 0.5, 0}, {2, 1, 7}, {3, 0.5, 12}, {3.5, 0.5, 7}};
        for (auto& b : line) play(mix, bass, t0 + b.beat * kBeat, b.beats * kBeat * 0.9, hzOf(c.bass + b.offset));
    }
    for (const Note& note : kMelody)
        play(melody, lead, (note.bar * 4 + note.beat) * kBeat, note.beats * kBeat * 0.92, hzOf(note.midi));
    drums(mix, rng);

    // A dotted-eighth echo on the lead; run around the loop twice so its tail wraps too.
    const std::size_t delay = lengthOf(0.75 * kBeat);
    std::vector<float> echo(n, 0.0f);
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0, back = n - delay; i < n; ++i) {
            echo[i] = melody[i] + 0.35f * echo[back];
            if (++back == n) back = 0;
        }
    for (std::size_t i = 0; i < n; ++i) mix[i] += melody[i] + 0.3f * (echo[i] - melody[i]);

    SynthClip clip{"music", kRate, true, std::move(mix)};
    removeDc(clip.samples);
    normalizePeak(clip.samples, 0.8f);
    return clip;
}

}  // namespace mt::synth
