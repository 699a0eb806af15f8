// What the ghost of the best ride costs on level 1's recorded ride: the same ride headless with
// the ghost switched off (the ride is still recorded, as every attempt's is) and with the ghost
// of an earlier completion riding along (recorded and played). Frames of 1/60 s; heap
// allocations counted over the frames, the level's loading left out.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "bench/alloc_counter.h"
#include "engine/platform/prefs_store.h"
#include "game/game_manager.h"
#include "game/ride_ghost.h"

using namespace mt;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kFrames = 1860;  // past the finish, which the recorded ride crosses at about 21.3 s

const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("mototrial-bench-ghost-" + std::to_string(getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

std::unique_ptr<GameApp> level(bool ghost) {
    AppOptions o;
    o.headless = true;
    o.frames = 1;
    o.scene = "level1";
    o.host = "recording";
    o.input = std::filesystem::path(MT_SOURCE_DIR) / "content/replays/level1.json";
    o.prefs = scratch() / "prefs.db";
    auto app = std::make_unique<GameApp>(o);
    app->world().log().setEcho(false);
    PrefsStore& prefs = *app->world().service<PrefsStore>();
    prefs.setInt("GhostRide", ghost ? 1 : 0);
    // Never a new best: the kept ride stays the one made before the benchmark.
    if (prefs.hasKey("BestTime_level1")) prefs.setFloat("BestTime_level1", 1.0f);
    if (app->run() != 0) return nullptr;
    return app;
}

void ride(benchmark::State& state, bool ghost) {
    // One completion first, so that there is a best ride to race.
    static const bool completed = [] {
        AppOptions o;
        o.headless = true;
        o.seconds = 40;
        o.scene = "level1";
        o.host = "recording";
        o.input = std::filesystem::path(MT_SOURCE_DIR) / "content/replays/level1.json";
        o.prefs = scratch() / "prefs.db";
        GameApp first(o);
        first.world().log().setEcho(false);
        return first.run() == 0;
    }();
    if (!completed) {
        state.SkipWithError("the first ride did not run");
        return;
    }
    std::size_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = level(ghost);
        if (!app) {
            state.SkipWithError("the level did not start");
            return;
        }
        World& world = app->world();
        CurrentWorld current(world);
        const RideGhost* g = world.findObjectOfType<RideGhost>();
        if (!g || g->showing() != ghost) {
            state.SkipWithError(ghost ? "no ghost rode along" : "a ghost rode along");
            return;
        }
        const std::size_t before = bench::allocationCount();
        state.ResumeTiming();
        for (int i = 0; i < kFrames; ++i) world.frame(static_cast<float>(kFrame));
        state.PauseTiming();
        allocations += bench::allocationCount() - before;
        if (!(game_Manager::instance && game_Manager::instance->isLevelComplete)) {
            state.SkipWithError("the ride did not finish");
            return;
        }
        app.reset();
        state.ResumeTiming();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / (static_cast<double>(kFrames) * static_cast<double>(state.iterations()));
}

void BM_Level1GhostOff(benchmark::State& state) { ride(state, false); }
void BM_Level1WithGhost(benchmark::State& state) { ride(state, true); }
BENCHMARK(BM_Level1GhostOff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Level1WithGhost)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
