// The synthesised clips, judged by numbers: lengths, loudness, loop seams, determinism and the
// character each one is meant to have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "engine/audio/audio_service.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/audio/synth.h"
#include "tests/audio/synth_analysis.h"

namespace mt {
namespace {

const std::map<std::string, SynthClip>& clips() {
    static const auto all = [] {
        std::map<std::string, SynthClip> m;
        for (auto& c : synthesizeAllClips()) m.emplace(c.name, std::move(c));
        return m;
    }();
    return all;
}

const SynthClip& clip(const std::string& name) { return clips().at(name); }

float centroid(const std::string& name) {
    const auto& c = clip(name);
    return test::spectralCentroid(c.samples, c.sampleRate);
}

struct Expect {
    const char* name;
    bool loop;
    double minSeconds, maxSeconds;
};

constexpr Expect kExpected[] = {
    {"IdleEngine", true, 0.5, 3}, {"LowEngine", true, 0.5, 3}, {"HighEngine", true, 0.5, 3},
    {"nitro", true, 1, 4},        {"skid", true, 1, 4},        {"dust", true, 1, 4},
    {"crash", false, 0.8, 3},     {"breathing", true, 3.5, 8}, {"birds", false, 1, 5},
    {"siren", true, 1, 6},        {"music", true, 15, 20},
};

TEST(SynthClips, EveryNamedClipHasItsShapeAndSaneLevels) {
    ASSERT_EQ(synthClipNames().size(), std::size(kExpected));
    for (const auto& e : kExpected) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(clips().count(e.name));
        const auto& c = clip(e.name);
        EXPECT_TRUE(c.sampleRate == 22050 || c.sampleRate == 44100);
        EXPECT_EQ(c.loop, e.loop);
        EXPECT_GE(c.seconds(), e.minSeconds);
        EXPECT_LE(c.seconds(), e.maxSeconds);
        float p = test::peak(c.samples), r = test::rms(c.samples);
        EXPECT_LE(p, 1.0f);
        EXPECT_GE(p, 0.3f);
        // Audible, and not a flattened square wave either.
        EXPECT_GT(r, 0.03f);
        EXPECT_LT(r / p, 0.85f);
    }
    EXPECT_FALSE(synthesizeClip("no such clip"));
}

TEST(SynthClips, LoopsJoinWithoutAClickAndOneShotsEndSilent) {
    for (const auto& e : kExpected) {
        SCOPED_TRACE(e.name);
        const auto& s = clip(e.name).samples;
        if (e.loop) {
            EXPECT_LE(test::seamRatio(s), 1.25f);
            // No swell or dip at the join: the last and first tenths of a second carry the same
            // kind of energy as the clip does on average.
            const std::size_t tenth = static_cast<std::size_t>(clip(e.name).sampleRate / 10);
            float whole = test::rms(s);
            std::vector<float> join(s.end() - tenth, s.end());
            join.insert(join.end(), s.begin(), s.begin() + tenth);
            EXPECT_LT(test::rms(join), 3.0f * whole);
        } else {
            EXPECT_LT(std::abs(s.front()), 0.01f);
            EXPECT_LT(std::abs(s.back()), 0.01f);
        }
    }
}

// The test above must be able to fail: a loop cut at a wrong length clicks.
TEST(SynthClips, SeamMeasureCatchesALoopCutShort) {
    for (const char* name : {"siren", "IdleEngine"}) {
        for (int part : {4, 5, 6, 7, 9}) {
            SCOPED_TRACE(std::string(name) + " cut by 1/" + std::to_string(part));
            auto s = clip(name).samples;
            s.resize(s.size() - s.size() / part);
            EXPECT_GT(test::seamRatio(s), 1.5f);
        }
    }
}

TEST(SynthClips, SameSoundEveryTime) {
    for (auto name : synthClipNames()) {
        SCOPED_TRACE(name);
        auto again = synthesizeClip(name);
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->samples == clip(std::string(name)).samples);
    }
}

// Made on threads of their own they are the same; a run without sound gets every clip by name
// with the very length of its samples.
TEST(SynthClips, InParallelTheSameAndSilentOnesAsLong) {
    const auto parallel = synthesizeAllClipsInParallel();
    const auto silent = silentSynthClips();
    ASSERT_EQ(parallel.size(), synthClipNames().size());
    ASSERT_EQ(silent.size(), synthClipNames().size());
    for (std::size_t i = 0; i < parallel.size(); ++i) {
        SCOPED_TRACE(parallel[i].name);
        EXPECT_EQ(parallel[i].name, synthClipNames()[i]);
        EXPECT_TRUE(parallel[i].samples == clip(parallel[i].name).samples);
        const AudioClip made = toAudioClip(SynthClip(parallel[i]));
        EXPECT_EQ(silent[i].name, made.name);
        EXPECT_TRUE(silent[i].samples.empty());
        EXPECT_EQ(silent[i].frequency, made.frequency);
        EXPECT_EQ(silent[i].length(), made.length());
    }
}

// A service that hears nothing keeps each clip's name and length only; one that plays keeps the
// samples.
TEST(SynthClips, ASilentServiceKeepsLengthsAndAnAudibleOneTheSamples) {
    struct Audible : SilentAudioBackend {
        bool audible() const override { return true; }
    };
    AudioService silent(std::make_unique<SilentAudioBackend>()), audible(std::make_unique<Audible>());
    for (AudioService* service : {&silent, &audible}) {
        std::vector<SynthClip> made;
        for (const auto& [name, c] : clips()) made.push_back(c);
        registerSynthClips(*service, std::move(made));
    }
    for (const auto& [name, c] : clips()) {
        SCOPED_TRACE(name);
        auto quiet = silent.findClip(name), heard = audible.findClip(name);
        ASSERT_TRUE(quiet && heard);
        EXPECT_TRUE(quiet->samples.empty());
        EXPECT_FLOAT_EQ(quiet->length(), static_cast<float>(c.seconds()));
        EXPECT_TRUE(heard->samples == c.samples);
    }
}

// A single at idle fires about 30 times a second; each layer keeps that rate at pitch 1 so the
// engine mix (pitch 1 … about 5) spans idle to a screaming top end.
TEST(SynthClips, EngineLayersFireAboutThirtyTimesASecond) {
    for (const char* name : {"IdleEngine", "LowEngine", "HighEngine"}) {
        SCOPED_TRACE(name);
        const auto& c = clip(name);
        auto f0 = test::fundamentalHz(c.samples, c.sampleRate, 15, 400);
        ASSERT_TRUE(f0);
        EXPECT_GT(*f0, 25.0f);
        EXPECT_LT(*f0, 35.0f);
        // Not a clean buzz: the cycles differ a little from each other.
        std::size_t period = static_cast<std::size_t>(c.sampleRate / *f0);
        std::vector<float> a(c.samples.begin(), c.samples.begin() + period);
        std::vector<float> b(c.samples.begin() + period, c.samples.begin() + 2 * period);
        float diff = 0;
        for (std::size_t i = 0; i < period; ++i) diff = std::max(diff, std::abs(a[i] - b[i]));
        EXPECT_GT(diff, 0.05f);
    }
}

TEST(SynthClips, HighEngineLayerIsBrighterThanTheLowOne) {
    EXPECT_LT(centroid("LowEngine"), 400.0f);
    EXPECT_GT(centroid("HighEngine"), 2.5f * centroid("LowEngine"));
    const auto& high = clip("HighEngine");
    const auto& low = clip("LowEngine");
    EXPECT_GT(test::bandShare(high.samples, high.sampleRate, 1000, 4000),
              3 * test::bandShare(low.samples, low.sampleRate, 1000, 4000));
}

TEST(SynthClips, EffectsSitWhereTheyShould) {
    // A screech is high, gravel is low, the boost rush is in between and bright.
    EXPECT_GT(centroid("skid"), 2000.0f);
    EXPECT_LT(centroid("dust"), 1200.0f);
    EXPECT_GT(centroid("nitro"), 1500.0f);
    EXPECT_GT(centroid("skid"), 2 * centroid("dust"));
    const auto& birds = clip("birds");
    EXPECT_GT(test::bandShare(birds.samples, birds.sampleRate, 2000, 6000), 0.5f);
    const auto& siren = clip("siren");
    EXPECT_GT(test::bandShare(siren.samples, siren.sampleRate, 600, 1500), 0.3f);
}

TEST(SynthClips, CrashHitsHardThenDiesAway) {
    const auto& c = clip("crash");
    auto env = test::envelope(c.samples, c.sampleRate, 0.1f);
    ASSERT_GE(env.size(), 10u);
    EXPECT_EQ(std::max_element(env.begin(), env.end()) - env.begin(), 0);
    EXPECT_LT(env.back(), 0.1f * env.front());
    // The thump carries low energy that the clatter alone would not.
    auto first = std::span<const float>(c.samples).first(c.sampleRate / 10);
    EXPECT_GT(test::bandShare(first, c.sampleRate, 20, 200), 0.1f);
}

TEST(SynthClips, BreathingComesEveryTwoSeconds) {
    const auto& c = clip("breathing");
    std::vector<float> looped;
    for (int i = 0; i < 3; ++i) looped.insert(looped.end(), c.samples.begin(), c.samples.end());
    auto env = test::envelope(looped, c.sampleRate, 0.05f);  // 20 values a second
    auto rate = test::fundamentalHz(env, 20, 0.3f, 2.0f);
    ASSERT_TRUE(rate);
    EXPECT_NEAR(*rate, 0.5f, 0.05f);
    // Breaths with pauses between them, not a steady hiss.
    float quiet = *std::min_element(env.begin(), env.end());
    float loud = *std::max_element(env.begin(), env.end());
    EXPECT_LT(quiet, 0.1f * loud);
}

TEST(SynthClips, SirenWailsUpAndDown) {
    const auto& c = clip("siren");
    const std::size_t tenth = c.sampleRate / 10;
    float lowest = 1e9f, highest = 0;
    for (std::size_t at = 0; at + tenth <= c.samples.size(); at += tenth) {
        auto f = test::fundamentalHz(std::span<const float>(c.samples).subspan(at, tenth), c.sampleRate,
                                     300, 3000);
        ASSERT_TRUE(f);
        lowest = std::min(lowest, *f);
        highest = std::max(highest, *f);
    }
    EXPECT_GT(highest, 1.8f * lowest);
}

TEST(SynthClips, MusicHasBassChordsAndATuneInTime) {
    const auto& c = clip("music");
    // Bass below 150 Hz and a lead above 500 Hz both carry real weight.
    EXPECT_GT(test::bandShare(c.samples, c.sampleRate, 30, 150), 0.05f);
    EXPECT_GT(test::bandShare(c.samples, c.sampleRate, 500, 2000), 0.1f);
    // The loudness pulses with the drums: at 120 beats a minute the kick falls on one and three,
    // once a second.
    auto env = test::envelope(c.samples, c.sampleRate, 0.025f);  // 40 values a second
    auto beat = test::fundamentalHz(env, 40, 0.75f, 8.0f);
    ASSERT_TRUE(beat);
    EXPECT_NEAR(*beat, 1.0f, 0.05f);
}

// Writes every clip as a WAV for a person to listen to, and prints what the numbers say about it.
// Set MT_SYNTH_WAV_DIR to keep the files; otherwise they go to a temporary folder.
TEST(SynthClips, WavFilesOfEveryClipReadBackTheSame) {
    namespace fs = std::filesystem;
    const char* keep = std::getenv("MT_SYNTH_WAV_DIR");
    fs::path dir = keep ? fs::path(keep) : fs::temp_directory_path() / ("mt_synth_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const auto& [name, c] : clips()) {
        std::string path = (dir / (name + ".wav")).string();
        ASSERT_TRUE(test::writeWav(path, c.samples, c.sampleRate));
        auto back = test::readWav(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->sampleRate, c.sampleRate);
        EXPECT_EQ(back->channels, 1);
        ASSERT_EQ(back->samples.size(), c.samples.size());
        EXPECT_NEAR(test::rms(back->samples), test::rms(c.samples), 1e-3f);
        auto f0 = test::fundamentalHz(c.samples, c.sampleRate, 15, 400);
        std::printf("%-11s %5.2f s  rms %.3f  centroid %5.0f Hz  repeats %s\n", name.c_str(), c.seconds(),
                    test::rms(c.samples), test::spectralCentroid(c.samples, c.sampleRate),
                    f0 ? (std::to_string(int(*f0 + 0.5f)) + " Hz").c_str() : "-");
    }
    if (!keep) fs::remove_all(dir);
}

}  // namespace
}  // namespace mt
