// The game as a player starts it: from nothing to the first frame on the screen, and the cost of
// one frame of a level while riding, headless and in a window.
//
// The window is SDL's offscreen one (Mesa's EGL) unless the environment names another driver,
// e.g. under xvfb-run with SDL_VIDEODRIVER=x11.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_app.h"

using namespace mt;

namespace {

const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("mototrial-bench-startup-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        // Picks handle control, starts and rides on full throttle.
        std::ofstream(d / "ride.json") << R"({"events": [
          {"t": 0.5, "tap": "/GameManager/LevelCanvas/SettingPanel/Card/HandleButton"},
          {"t": 1.0, "tap": "/GameManager/LevelCanvas/SettingPanel/Card/StartButton"},
          {"t": 1.2, "key": "up", "down": true}]})";
        return d;
    }();
    return dir;
}

AppOptions options(bool window, long long frames) {
    AppOptions o;
    o.headless = !window;
    o.fixedFrames = true;
    o.frames = frames;
    o.scene = "level1";
    o.host = "recording";
    o.prefs = scratch() / "prefs.db";
    std::filesystem::remove(o.prefs);
    return o;
}

// Everything a start does: services, window, fonts, sound, the synthesised clips, the scene, one
// frame drawn and shown.
void BM_StartToFirstFrame(benchmark::State& state) {
    const bool window = state.range(0) != 0;
    for (auto _ : state) {
        auto app = std::make_unique<GameApp>(options(window, 1));
        if (app->run() != 0) {
            state.SkipWithError("the run failed (no window?)");
            break;
        }
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)->ArgName("window")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// One frame of level1 with the bike at speed: the game's components, physics, audio mix and, in
// the window, the 3D pass, the UI and the swap.
void BM_RidingFrame(benchmark::State& state) {
    const bool window = state.range(0) != 0;
    AppOptions o = options(window, 1);
    o.input = scratch() / "ride.json";
    GameApp app(o);
    app.world().log().setEcho(false);
    if (app.run() != 0) {
        state.SkipWithError("the run failed (no window?)");
        return;
    }
    for (int i = 0; i < 180; ++i) app.world().frame(1.0f / 60);  // started and up to speed
    for (auto _ : state) app.world().frame(1.0f / 60);
}
BENCHMARK(BM_RidingFrame)->ArgName("window")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(scratch());
    return 0;
}
