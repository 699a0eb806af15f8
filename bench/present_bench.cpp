// The proving ground as a player sees it: the start of the game up to the first frame on the
// screen, and the frames of a ride at 1280 × 720, with the main thread's time split into what the
// game spends itself and what goes into the GL backend's drawing and the driver under it.
//
// The window is SDL's offscreen one (Mesa's EGL) unless the environment names another driver,
// e.g. under xvfb-run with SDL_VIDEODRIVER=x11.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/service.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"

using namespace mt;

namespace {

using Clock = std::chrono::steady_clock;

const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("mototrial-bench-present-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        std::ofstream(d / "ride.json") << R"({"events": [{"t": 0.5, "key": "up", "down": true}]})";
        return d;
    }();
    return dir;
}

AppOptions options(bool window) {
    AppOptions o;
    o.headless = !window;
    o.fixedFrames = true;
    o.frames = 1;
    o.scene = "proving_ground";
    o.host = "recording";
    o.prefs = scratch() / "prefs.db";
    std::filesystem::remove(o.prefs);
    return o;
}

// Everything a start does in the process — services, window and GL context, fonts, the sound
// device, the synthesised clips, the scene — up to the first frame drawn and shown.
void BM_StartToFirstFrame(benchmark::State& state) {
    const bool window = state.range(0) != 0;
    for (auto _ : state) {
        auto app = std::make_unique<GameApp>(options(window));
        app->world().log().setEcho(false);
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

// The executable next to this program in the build tree.
std::filesystem::path mototrialExe() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "app" / "mototrial";
}

// The same from the outside: the executable started, one frame shown, and the process gone again
// (so the loader and the shutdown count too).
void BM_ExecutableOneFrame(benchmark::State& state) {
    const std::string exe = mototrialExe().string();
    const std::string prefs = (scratch() / "exe.db").string();
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            const char* argv[] = {exe.c_str(), "--scene", "proving_ground", "--frames", "1", "--host", "recording",
                                  "--prefs", prefs.c_str(), nullptr};
            if (std::freopen("/dev/null", "w", stdout) && std::freopen("/dev/null", "w", stderr))
                execv(exe.c_str(), const_cast<char* const*>(argv));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the executable failed (no window?)");
            break;
        }
    }
}
BENCHMARK(BM_ExecutableOneFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// Marks in the frame. The last late update ends the game's own work before drawing; the last
// overlay ends the UI's; the service added last runs after the renderer has drawn and shown the
// frame (and after the audio service's hook, under a microsecond).
struct Marks {
    Clock::time_point lateUpdate, overlaysDone, rendered;
};

class LateUpdateMark : public Component {
public:
    Marks* marks = nullptr;
    void lateUpdate() override { marks->lateUpdate = Clock::now(); }
};

class RenderedMark : public Service {
public:
    explicit RenderedMark(Marks& m) : marks_(m) {}
    void render(World&) override { marks_.rendered = Clock::now(); }

private:
    Marks& marks_;
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One frame of the ride on full throttle: the game's components, physics, audio and, in the
// window, the UI and the 3D pass with the swap.
//   game_ms      from the frame's start to the end of the late updates
//   ui_ms        the UI's overlay: walk, layout and 2D batch
//   draw_ms      the GL backend's drawFrame: its scene walk, the GL calls, the swap
//   outside_gl_ms  the frame without draw_ms: everything the game's own code does
//   fps          frames per second of the whole loop
void BM_ProvingGroundFrame(benchmark::State& state) {
    const bool window = state.range(0) != 0;
    AppOptions o = options(window);
    o.input = scratch() / "ride.json";
    GameApp app(o);
    World& w = app.world();
    w.log().setEcho(false);
    if (app.run() != 0) {
        state.SkipWithError("the run failed (no window?)");
        return;
    }
    CurrentWorld current(w);
    Marks marks;
    w.createObject("bench marks")->addComponent<LateUpdateMark>()->marks = &marks;
    if (auto* renderer = Renderer::of(w)) renderer->addOverlay([&marks](World&, Batch2D&) { marks.overlaysDone = Clock::now(); });
    w.addService<RenderedMark>(marks);
    constexpr float dt = 1.0f / 60;
    for (int i = 0; i < 180; ++i) w.frame(dt);  // rolling at speed, every emitter going

    double game = 0, ui = 0, draw = 0, outside = 0, total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        w.frame(dt);
        const auto end = Clock::now();
        // Headless the renderer draws nothing and runs no overlays.
        const auto overlaysDone = window ? marks.overlaysDone : marks.lateUpdate;
        game += ms(marks.lateUpdate - start);
        ui += ms(overlaysDone - marks.lateUpdate);
        draw += ms(marks.rendered - overlaysDone);
        outside += ms(overlaysDone - start) + ms(end - marks.rendered);
        total += ms(end - start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["game_ms"] = game / n;
    state.counters["ui_ms"] = ui / n;
    state.counters["draw_ms"] = draw / n;
    state.counters["outside_gl_ms"] = outside / n;
    state.counters["fps"] = n * 1000 / total;
    state.counters["cores"] = static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN));
}
BENCHMARK(BM_ProvingGroundFrame)->ArgName("window")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(scratch());
    return 0;
}
