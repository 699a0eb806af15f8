// Level 1 headless, as `mototrial --headless` runs it: how much faster than real time the recorded
// ride goes (bike, seated rider, chase camera, HUD, the course's colliders), and a ride straight
// into the slalom's first crate, which throws the rider off and lets the ragdoll tumble and fall
// until just before the level fails. With them, the heap allocations of the frames: of those
// rides, of the proving ground, of a pause and resume, and of a crash through the failed panel
// to a revive.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "bench/alloc_counter.h"
#include "bike/bike_animation.h"
#include "engine/platform/host_backends.h"
#include "engine/platform/host_service.h"
#include "game/game_manager.h"

using namespace mt;

namespace {

constexpr double kFrame = 1.0 / 60;

const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("mototrial-bench-level-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        // Handle controls, start, full throttle along the centre line: into the first crate.
        std::ofstream(d / "crash.json") << R"({"events": [
          {"t": 0.5, "tap": "/GameManager/LevelCanvas/SettingPanel/Card/HandleButton"},
          {"t": 1.0, "tap": "/GameManager/LevelCanvas/SettingPanel/Card/StartButton"},
          {"t": 1.2, "key": "up", "down": true}]})";
        // Riding, paused with the button and resumed from the panel, then with the back key twice.
        std::ofstream(d / "pause.json") << R"({"events": [
          {"t": 0.5, "tap": "/GameManager/LevelCanvas/SettingPanel/Card/HandleButton"},
          {"t": 1.0, "tap": "/GameManager/LevelCanvas/SettingPanel/Card/StartButton"},
          {"t": 1.2, "key": "up", "down": true},
          {"t": 3.0, "tap": "/GameplayCanvas/PauseButton"},
          {"t": 4.0, "tap": "/GameManager/LevelCanvas/PausePanel/Card/ResumeButton"},
          {"t": 5.0, "key": "escape", "down": true},
          {"t": 5.1, "key": "escape", "down": false},
          {"t": 6.0, "key": "escape", "down": true},
          {"t": 6.1, "key": "escape", "down": false}]})";
        // Into the crate, the level failed (about 11.65 s), the revive asked for on the failed
        // panel, and riding on.
        std::ofstream(d / "revive.json") << R"({"events": [
          {"t": 0.5, "tap": "/GameManager/LevelCanvas/SettingPanel/Card/HandleButton"},
          {"t": 1.0, "tap": "/GameManager/LevelCanvas/SettingPanel/Card/StartButton"},
          {"t": 1.2, "key": "up", "down": true},
          {"t": 8.0, "key": "up", "down": false},
          {"t": 13.0, "tap": "/GameManager/LevelCanvas/LevelFailedPanel/Card/ReviveButton"}]})";
        return d;
    }();
    return dir;
}

// The level loaded and its first frame run, with `input` playing from the start.
std::unique_ptr<GameApp> level(const std::filesystem::path& input, const std::string& scene = "level1") {
    AppOptions o;
    o.headless = true;
    o.frames = 1;
    o.scene = scene;
    o.host = "recording";
    o.input = input;
    o.prefs = scratch() / "prefs.db";
    std::filesystem::remove(o.prefs);
    // A first attempt, every iteration: no best ride's ghost left by the last one.
    std::filesystem::remove_all(o.prefs.string() + "-rides");
    auto app = std::make_unique<GameApp>(o);
    app->world().log().setEcho(false);
    if (app->run() != 0) return nullptr;
    return app;
}

// Runs `frames` frames of the level per iteration; `check` says whether the run went as meant. A ride
// to the finish (`untilDone`) stops at the frame in which `check` first holds, so that the frames
// after it, with time frozen, do not count.
template <class Check>
void ride(benchmark::State& state, const std::filesystem::path& input, int frames, Check check,
          const std::string& scene = "level1", bool untilDone = false,
          const std::function<void(World&)>& setUp = nullptr, const std::function<void()>& eachFrame = nullptr) {
    std::size_t allocations = 0, allocatingFrames = 0, worstFrame = 0, framesRun = 0;
    // MT_BENCH_TRACE_ALLOCATIONS=1 writes the call stack of every allocation in the timed frames
    // to standard error, each frame's followed by its number.
    const bool trace = std::getenv("MT_BENCH_TRACE_ALLOCATIONS") != nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = level(input, scene);
        if (!app) {
            state.SkipWithError("the level did not start");
            return;
        }
        World& world = app->world();
        CurrentWorld current(world);
        if (setUp) setUp(world);
        const std::size_t before = bench::allocationCount();
        bench::traceAllocations(trace);
        state.ResumeTiming();
        std::size_t last = before;
        for (int i = 0; i < frames && !(untilDone && check()); ++i) {
            world.frame(static_cast<float>(kFrame));
            ++framesRun;
            if (eachFrame) eachFrame();
            // Which frames reach the heap, and how often: two counter reads a frame.
            if (const std::size_t now = bench::allocationCount(); now != last) {
                ++allocatingFrames;
                worstFrame = std::max(worstFrame, now - last);
                if (trace) std::fprintf(stderr, "== frame %d: %zu\n", i + 1, now - last);
                last = now;
            }
        }
        state.PauseTiming();
        bench::traceAllocations(false);
        allocations += bench::allocationCount() - before;
        if (!check()) {
            state.SkipWithError("the ride did not end as it should");
            return;
        }
        app.reset();
        state.ResumeTiming();
    }
    const double allFrames = static_cast<double>(framesRun);
    state.counters["sim_seconds_per_second"] = benchmark::Counter(allFrames * kFrame, benchmark::Counter::kIsRate);
    state.counters["frames"] = allFrames / static_cast<double>(state.iterations());
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / allFrames;
    // The share of frames that allocate at all, and the most any one frame did: a steady ride
    // allocates in none; what is left are moments (a first contact, a panel shown).
    state.counters["allocating_frames_share"] = static_cast<double>(allocatingFrames) / allFrames;
    state.counters["worst_frame_allocations"] = static_cast<double>(worstFrame);
}

// The recorded ride up to the frame that crosses the finish line (at most 31 s).
void BM_Level1RecordedRide(benchmark::State& state) {
    const auto replay = std::filesystem::path(MT_SOURCE_DIR) / "content/replays/level1.json";
    ride(
        state, replay, 1860, [] { return game_Manager::instance && game_Manager::instance->isLevelComplete; },
        "level1", true);
}
BENCHMARK(BM_Level1RecordedRide)->Unit(benchmark::kMillisecond)->UseRealTime();

// Into the crate at about speed 74 (near 8.9 s), then the ragdoll's tumble, stopping about a third
// of a second before the hand-over fails the level and freezes time (at about 11.65 s).
void BM_Level1CrashAndRagdoll(benchmark::State& state) {
    ride(state, scratch() / "crash.json", 680, [] {
        return BikeAnimation::instance && BikeAnimation::instance->timer != 0 && game_Manager::instance &&
               !game_Manager::instance->isLevelFailed;
    });
}
BENCHMARK(BM_Level1CrashAndRagdoll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The heaviest level, the final: its recorded ride to the finish (27.6 s) over the
// most pieces of all (tunnel lamps, boulders, planks that give way, a lava pool).
void BM_Level10RecordedRide(benchmark::State& state) {
    const auto replay = std::filesystem::path(MT_SOURCE_DIR) / "content/replays/level10.json";
    ride(
        state, replay, 1680, [] { return game_Manager::instance && game_Manager::instance->isLevelComplete; },
        "level10");
}
BENCHMARK(BM_Level10RecordedRide)->Unit(benchmark::kMillisecond)->UseRealTime();

// The proving ground: full throttle for 14 s, then coasting, 30 s.
void BM_ProvingGroundRide(benchmark::State& state) {
    const auto input = std::filesystem::path(MT_SOURCE_DIR) / "bench/inputs/proving_throttle_coast.json";
    ride(state, input, 1800, [] { return true; }, "proving_ground");
}
BENCHMARK(BM_ProvingGroundRide)->Unit(benchmark::kMillisecond)->UseRealTime();

// Riding, paused and resumed twice (the pause button and the panel's resume, the back key twice),
// 8 s: the ride goes on unpaused.
void BM_Level1PauseAndResume(benchmark::State& state) {
    bool paused = false;
    ride(
        state, scratch() / "pause.json", 480,
        [&] { return paused && game_Manager::instance && !game_Manager::instance->ispause; }, "level1", false,
        [&](World&) { paused = false; },
        [&] { paused = paused || (game_Manager::instance && game_Manager::instance->ispause); });
}
BENCHMARK(BM_Level1PauseAndResume)->Unit(benchmark::kMillisecond)->UseRealTime();

// Into the crate, the failed panel, the revive asked for and granted by the host (it answers the
// video at once), and 2 s of riding on, 15 s in all.
void BM_Level1CrashFailAndRevive(benchmark::State& state) {
    bool failed = false;
    ride(
        state, scratch() / "revive.json", 900,
        [&] { return failed && game_Manager::instance && !game_Manager::instance->isLevelFailed; }, "level1", false,
        [&](World& world) {
            failed = false;
            if (auto* host = world.service<HostService>())
                if (auto* bridge = host->bridgeAs<RecordingHostBridge>())
                    bridge->setResponder([](const HostCall& c, HostInbox& inbox) {
                        if (c.method == "PlayVideo") inbox.post({"GameManager", "RewardSuccess", ""});
                    });
        },
        [&] { failed = failed || (game_Manager::instance && game_Manager::instance->isLevelFailed); });
}
BENCHMARK(BM_Level1CrashFailAndRevive)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
