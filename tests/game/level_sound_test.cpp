// The bike's engine as the player hears it once the game went through its menus: the menu stores
// the sound setting "ON" on a first run, so the engine layers play in the level, and their
// volumes rise with the throttle. Heard through OpenAL Soft, whose wave-file writer records the
// device's mix in real time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "bike/bike_control.h"
#include "engine/audio/audio_source.h"
#include "engine/core/core.h"
#include "engine/input/input_script.h"
#include "engine/input/input_service.h"
#include "engine/input/key.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/scene_manager.h"
#include "tests/audio/synth_analysis.h"
#include "tests/platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

constexpr int kMixRate = 44100;
constexpr float kFrame = 1.0f / 50;

Json tap(double t, const std::string& path) { return {{"t", t}, {"tap", path}}; }

TEST(GameSound, TheEngineLayersRiseWithTheThrottleAfterTheMenus) {
    mt::test::TempDir dir;
    const std::string wave = (dir / "mix.wav").string();
    std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers=wave\nchannels=mono\nfrequency=" << kMixRate
                                       << "\n[wave]\nfile=" << wave << "\n";
    ::setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);

    // Through the menus on a first run, the background music and the birds switched off so that
    // the engine is heard alone; then level 1 from its settings panel.
    const Json events = {
        tap(0.1, "/ZR_Canvas/HomePanel/StartButton"),
        tap(2.4, "/ZR_Canvas/PausePanel/Card/EnterButton"),
        tap(2.5, "/MenuCanvas/MainMenu/SettingButton"),
        tap(2.6, "/MenuCanvas/SettingDialog/Card/BgmToggle"),
        tap(2.7, "/MenuCanvas/SettingDialog/Card/MusicButton"),
        tap(2.8, "/MenuCanvas/SettingDialog/Card/BackButton"),
        tap(2.9, "/MenuCanvas/MainMenu/PlayButton"),
        tap(3.0, "/LevelCanvas/PlayButton"),
    };
    std::ofstream(dir / "menus.json") << Json{{"events", events}}.dump();
    mt::AppOptions o;
    o.headless = true;
    o.headlessSound = true;
    o.frames = 1;
    o.frameDt = kFrame;
    o.host = "recording";
    o.prefs = dir / "prefs.db";
    o.input = dir / "menus.json";
    auto app = std::make_unique<mt::GameApp>(o);
    mt::World& world = app->world();
    world.log().setEcho(false);
    if (world.log().contains("No audio output device: the game runs silent")) GTEST_SKIP() << "OpenAL has no device";
    const auto opened = Clock::now();
    ASSERT_EQ(app->run(), 0);
    mt::CurrentWorld current(world);

    // The menus as fast as they go; real time from the level on, as the device writes as the
    // clock passes.
    for (int i = 0; i < 400 && world.service<mt::SceneManager>()->activeSceneName() != "level1"; ++i)
        world.frame(kFrame);
    auto next = Clock::now();
    double worstLag = 0;  // how far the frames fell behind the wall clock (a slow build)
    auto frame = [&] {
        world.frame(kFrame);
        next += std::chrono::milliseconds(20);
        worstLag = std::max(worstLag, std::chrono::duration<double>(Clock::now() - next).count());
        std::this_thread::sleep_until(next);
    };
    auto now = [&] { return std::chrono::duration<double>(Clock::now() - opened).count(); };
    ASSERT_EQ(world.service<mt::SceneManager>()->activeSceneName(), "level1");
    EXPECT_EQ(world.service<mt::PrefsStore>()->getString("SoundStatus"), "ON");

    auto* input = world.service<mt::InputService>();
    std::string error;
    auto start = mt::InputScript::parse(
        R"({"events": [{"t": 0.1, "tap": "/GameManager/LevelCanvas/SettingPanel/Card/HandleButton"},
                       {"t": 0.2, "tap": "/GameManager/LevelCanvas/SettingPanel/Card/StartButton"}]})",
        error);
    ASSERT_TRUE(start) << error;
    input->play(std::move(*start));
    for (int i = 0; i < 50; ++i) frame();  // a second at idle
    mt::BikeControl& bike = *mt::BikeControl::instance;
    const float lowIdle = bike.bikeSounds.LowEngine->volume, highIdle = bike.bikeSounds.HighEngine->volume;
    const double idleFrom = now() - 0.6, idleTo = now();

    input->feedKey(mt::Key::Up, true);
    for (int i = 0; i < 50; ++i) frame();
    const double throttleFrom = now();
    for (int i = 0; i < 50; ++i) frame();
    const double throttleTo = now();
    const float lowOpen = bike.bikeSounds.LowEngine->volume, highOpen = bike.bikeSounds.HighEngine->volume;
    input->feedKey(mt::Key::Up, false);
    EXPECT_GT(bike.speed, 10);

    EXPECT_GT(lowOpen + highOpen, lowIdle + highIdle + 0.2f)
        << "idle " << lowIdle << " / " << highIdle << ", open " << lowOpen << " / " << highOpen;
    EXPECT_GT(highOpen, highIdle);

    app.reset();  // closes the device, which finishes the file
    auto wav = mt::test::readWav(wave);
    ASSERT_TRUE(wav);
    ASSERT_EQ(wav->sampleRate, kMixRate);
    const std::vector<float> mix = wav->channel(0);
    auto part = [&](double from, double to) {
        const auto a = static_cast<std::size_t>((from + 0.08) * kMixRate);
        const auto b = std::min(mix.size(), static_cast<std::size_t>((to - 0.08) * kMixRate));
        return a < b ? std::span<const float>(mix).subspan(a, b - a) : std::span<const float>();
    };
    const float idle = mt::test::rms(part(idleFrom, idleTo));
    const float open = mt::test::rms(part(throttleFrom, throttleTo));
    RecordProperty("idle_rms", std::to_string(idle));
    RecordProperty("throttle_rms", std::to_string(open));
    RecordProperty("layers_idle", std::to_string(lowIdle) + " " + std::to_string(highIdle));
    RecordProperty("layers_open", std::to_string(lowOpen) + " " + std::to_string(highOpen));
    EXPECT_GT(open, 0.01f) << "nothing heard under throttle";
    // The windows are placed by the wall clock: only frames that kept pace with it put them right.
    if (worstLag < 0.03) { EXPECT_GT(open, idle * 1.25f) << "idle " << idle << ", open " << open; }
}

}  // namespace
