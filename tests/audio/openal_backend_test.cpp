// Real sound through OpenAL Soft: its wave-file writer records the device's mix, which these tests
// read back and measure. The configuration must be in place before the first device opens, so
// every test of this file goes through waveFile().
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/audio/openal_backend.h"
#include "engine/audio/synth.h"
#include "engine/core/world.h"
#include "tests/audio/synth_analysis.h"

namespace mt {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kMixRate = 44100;

// The process's capture file, and the configuration that sends OpenAL's mix there.
class WaveFile {
public:
    WaveFile() : dir_(fs::temp_directory_path() / ("mt_openal_" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
        path_ = (dir_ / "mix.wav").string();
        std::ofstream(dir_ / "alsoft.conf") << "[general]\ndrivers=wave\nchannels=mono\nfrequency=" << kMixRate
                                            << "\n[wave]\nfile=" << path_ << "\n";
        ::setenv("ALSOFT_CONF", (dir_ / "alsoft.conf").c_str(), 1);
    }
    ~WaveFile() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const std::string& path() const { return path_; }

private:
    fs::path dir_;
    std::string path_;
};

const std::string& waveFile() {
    static WaveFile file;
    return file.path();
}

std::shared_ptr<AudioClip> toneClip(const std::string& name, float hz, float amplitude = 0.5f) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->frequency = 22050;
    // Two seconds of whole cycles, so the loop does not click.
    const double cycles = std::round(hz * 2.0);
    c->samples.resize(44100);
    for (std::size_t i = 0; i < c->samples.size(); ++i)
        c->samples[i] = amplitude * static_cast<float>(std::sin(2 * 3.14159265358979 * cycles * double(i) / 44100));
    return c;
}

// One world whose audio plays through OpenAL into the wave file, run in real time; the device
// writes as the clock passes.
class WaveRun {
public:
    WaveRun() {
        waveFile();
        auto b = OpenAlBackend::open();
        backend_ = b.get();
        if (!b) return;
        opened_ = Clock::now();
        audio_ = &world_->addService<AudioService>(std::move(b));
    }
    bool ok() const { return audio_ != nullptr; }
    AudioService& audio() { return *audio_; }
    OpenAlBackend& backend() { return *backend_; }

    AudioSource& source(std::shared_ptr<AudioClip> clip, bool loop = true) {
        auto* s = world_->createObject(clip->name)->addComponent<AudioSource>();
        s->playOnAwake = false;
        s->loop = loop;
        s->clip = Res<AudioClip>{clip->name, std::move(clip)};
        return *s;
    }

    // Frames of 20 ms, each followed by a wait for the wall clock to catch up.
    void run(double seconds) {
        const auto dt = std::chrono::milliseconds(20);
        auto next = Clock::now();
        for (double t = 0; t < seconds; t += 0.02) {
            world_->frame(0.02f);
            next += dt;
            std::this_thread::sleep_until(next);
        }
    }
    // Seconds since the device opened: where the next mixed samples land in the file.
    double now() const { return std::chrono::duration<double>(Clock::now() - opened_).count(); }

    // Closes the device and reads what it wrote (mono).
    std::vector<float> finish() {
        world_.reset();
        auto wav = test::readWav(waveFile());
        if (!wav || wav->sampleRate != kMixRate) return {};
        return wav->channel(0);
    }

private:
    std::unique_ptr<World> world_ = std::make_unique<World>();
    CurrentWorld current_{*world_};
    OpenAlBackend* backend_ = nullptr;
    AudioService* audio_ = nullptr;
    Clock::time_point opened_;
};

// The part of a capture between two moments, trimmed by a margin for the mixer's latency.
std::span<const float> between(const std::vector<float>& s, double from, double to, double margin = 0.08) {
    auto a = static_cast<std::size_t>(std::max(0.0, from + margin) * kMixRate);
    auto b = static_cast<std::size_t>(std::max(0.0, to - margin) * kMixRate);
    b = std::min(b, s.size());
    return a < b ? std::span<const float>(s).subspan(a, b - a) : std::span<const float>();
}

// The part of a capture from a margin after the first audible sample, as long as the sound played
// less twice the margin. A loaded machine delays the device's writer against the wall clock, so a
// sound that starts in silence is found where it starts, not where the clock says it should.
std::span<const float> afterOnset(const std::vector<float>& s, double played, double margin = 0.1) {
    std::size_t onset = 0;
    while (onset < s.size() && std::abs(s[onset]) < 1e-3f) ++onset;
    const auto a = onset + static_cast<std::size_t>(margin * kMixRate);
    const auto b = std::min(s.size(), onset + static_cast<std::size_t>(std::max(0.0, played - margin) * kMixRate));
    return a < b ? std::span<const float>(s).subspan(a, b - a) : std::span<const float>();
}

TEST(OpenAlBackend, EngineSoundRisesWithEngineSpeed) {
    auto engine = std::make_shared<AudioClip>(toAudioClip(*synthesizeClip("LowEngine")));
    float atPitch1 = 0, zcrAtPitch1 = 0;
    for (float pitch : {1.0f, 3.0f, 5.0f}) {
        SCOPED_TRACE("pitch " + std::to_string(pitch));
        WaveRun run;
        ASSERT_TRUE(run.ok());
        auto& s = run.source(engine);
        s.pitch = pitch;
        s.play();
        double from = run.now();
        run.run(0.8);
        double to = run.now();
        auto mix = run.finish();
        auto part = afterOnset(mix, to - from);
        ASSERT_GT(part.size(), 20000u);
        auto f0 = test::fundamentalHz(part, kMixRate, 15, 400);
        ASSERT_TRUE(f0);
        float zcr = test::zeroCrossingRate(part, kMixRate);
        std::printf("pitch %.0f: repeats at %.1f Hz, %.0f zero crossings a second\n", pitch, *f0, zcr);
        if (pitch == 1.0f) {
            EXPECT_NEAR(*f0, 30.0f, 3.0f);
            atPitch1 = *f0;
            zcrAtPitch1 = zcr;
        } else {
            EXPECT_NEAR(*f0 / atPitch1, pitch, 0.1f * pitch);
            EXPECT_GT(zcr, 0.7f * pitch * zcrAtPitch1);
        }
    }
}

TEST(OpenAlBackend, LoudnessFollowsVolumeMuteAndMasterVolume) {
    const struct {
        const char* what;
        float volume, master;
        bool mute;
        float expected;  // of the full level
    } cases[] = {
        {"full", 1, 1, false, 1},
        {"half volume at half master volume", 0.5f, 0.5f, false, 0.25f},
        {"muted", 1, 1, true, 0},
        {"master volume 0", 1, 0, false, 0},
    };
    auto tone = toneClip("tone", 440);
    float full = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WaveRun run;
        ASSERT_TRUE(run.ok());
        auto& s = run.source(tone);
        s.volume = c.volume;
        s.mute = c.mute;
        run.audio().setVolume(c.master);
        s.play();
        double from = run.now();
        run.run(0.4);
        double to = run.now();
        auto mix = run.finish();
        ASSERT_GT(mix.size(), 10000u);
        float level = test::rms(between(mix, from, to));
        if (c.expected == 0) {
            // Silent from the first sample to the last.
            EXPECT_LT(test::peak(mix), 1e-4f);
        } else if (c.expected == 1) {
            EXPECT_NEAR(level, 0.5f / std::sqrt(2.0f), 0.05f);
            full = level;
        } else {
            EXPECT_NEAR(level / full, c.expected, 0.03f);
        }
    }
}

TEST(OpenAlBackend, GlobalPauseHoldsAllButSourcesThatIgnoreIt) {
    WaveRun run;
    ASSERT_TRUE(run.ok());
    auto& music = run.source(toneClip("music", 440));
    music.ignoreListenerPause = true;
    auto& engine = run.source(toneClip("engine", 1250));
    music.play();
    engine.play();
    double t0 = run.now();
    run.run(0.4);
    double t1 = run.now();
    run.audio().setPaused(true);
    run.run(0.4);
    double t2 = run.now();
    run.audio().setPaused(false);
    run.run(0.4);
    double t3 = run.now();
    EXPECT_EQ(run.backend().voices(), 2);
    EXPECT_EQ(run.backend().buffers(), 2);
    auto mix = run.finish();

    auto level = [&](double a, double b, float hz) { return test::toneAmplitude(between(mix, a, b), kMixRate, hz); };
    EXPECT_NEAR(level(t0, t1, 440), 0.5f, 0.05f);
    EXPECT_NEAR(level(t0, t1, 1250), 0.5f, 0.05f);
    EXPECT_NEAR(level(t1, t2, 440), 0.5f, 0.05f);
    EXPECT_LT(level(t1, t2, 1250), 0.01f);
    EXPECT_NEAR(level(t2, t3, 1250), 0.5f, 0.05f);
}

TEST(OpenAlBackend, PauseHoldsTheSoundAndStopEndsIt) {
    WaveRun run;
    ASSERT_TRUE(run.ok());
    auto& s = run.source(toneClip("tone", 600));
    s.play();
    double t[5];
    t[0] = run.now();
    run.run(0.3);
    t[1] = run.now();
    s.pause();
    run.run(0.3);
    t[2] = run.now();
    s.unPause();
    run.run(0.3);
    t[3] = run.now();
    s.stop();
    run.run(0.3);
    t[4] = run.now();
    EXPECT_EQ(run.backend().voices(), 0);
    auto mix = run.finish();
    const float expected[] = {0.5f, 0.0f, 0.5f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        EXPECT_NEAR(test::toneAmplitude(between(mix, t[i], t[i + 1]), kMixRate, 600), expected[i], 0.05f);
    }
}

// Buffers are kept per clip; a clip whose samples were replaced (same object, same address) must
// not go on playing the old sound.
TEST(OpenAlBackend, AClipFilledAnewIsHeardAnew) {
    WaveRun run;
    ASSERT_TRUE(run.ok());
    auto clip = toneClip("tone", 440);
    auto& s = run.source(clip);
    s.play();
    double t0 = run.now();
    run.run(0.3);
    double t1 = run.now();
    s.stop();
    run.run(0.04);
    clip->samples = toneClip("tone", 880, 0.5f)->samples;
    clip->samples.resize(clip->samples.size() / 2);  // one second: still whole cycles
    s.play();
    double t2 = run.now();
    run.run(0.3);
    double t3 = run.now();
    EXPECT_EQ(run.backend().buffers(), 1);
    auto mix = run.finish();
    EXPECT_NEAR(test::toneAmplitude(between(mix, t0, t1), kMixRate, 440), 0.5f, 0.05f);
    EXPECT_NEAR(test::toneAmplitude(between(mix, t2, t3), kMixRate, 880), 0.5f, 0.05f);
    EXPECT_LT(test::toneAmplitude(between(mix, t2, t3), kMixRate, 440), 0.01f);
}

TEST(OpenAlBackend, WithoutADeviceTheGameRunsSilentWithTheSameSourceStates) {
    waveFile();
    World world;
    CurrentWorld current(world);
    world.log().setEcho(false);
    auto backend = makeAudioBackend("no such device");
    EXPECT_NE(dynamic_cast<SilentAudioBackend*>(backend.get()), nullptr);
    EXPECT_EQ(world.log().lines().size(), 1u);
    auto& audio = world.addService<AudioService>(std::move(backend));

    auto clip = toneClip("tone", 440);
    auto* s = world.createObject("s")->addComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = Res<AudioClip>{"tone", clip};
    s->play();
    audio.setPaused(true);
    world.frame(0.5f);
    EXPECT_TRUE(s->isPlaying());
    audio.setPaused(false);
    for (int i = 0; i < 5; ++i) world.frame(0.5f);
    EXPECT_FALSE(s->isPlaying());  // the two-second clip has ended
}

TEST(OpenAlBackend, DefaultDeviceOpensWhereOneExists) {
    waveFile();
    World world;
    CurrentWorld current(world);
    world.log().setEcho(false);
    auto backend = makeAudioBackend();
    EXPECT_NE(dynamic_cast<OpenAlBackend*>(backend.get()), nullptr);
    EXPECT_TRUE(world.log().lines().empty());
}

}  // namespace
}  // namespace mt
