// Frames per second of the OpenGL renderer at 1280 × 720: a ground plane, 200 lit boxes, sky, fog,
// a sun, four point lights and a dust emitter. Run it under Xvfb with Mesa's software renderer:
//   xvfb-run -a -s "-screen 0 1280x720x24" bench_render_bench
// Without a display it falls back to SDL's offscreen driver.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "engine/core/core.h"
#include "engine/render/render.h"

using namespace mt;

namespace {

void buildScene(World& w) {
    RenderSettings& rs = RenderSettings::of(w);
    rs.fog = true;
    rs.fogDensity = 0.01f;
    rs.fogColor = {0.74f, 0.82f, 0.90f, 1};

    GameObject* cam = w.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 12, -30});
    cam->transform().lookAt({0, 0, 10});
    cam->addComponent<Camera>();

    GameObject* sun = w.createObject("Sun");
    sun->transform().setEulerAngles({45, -30, 0});
    auto* sl = sun->addComponent<Light>();
    sl->type = LightType::Directional;
    sl->intensity = 0.8f;

    auto* ground = w.createObject("Ground")->addComponent<MeshRenderer>();
    ground->shape.kind = "plane";
    ground->shape.size = {300, 1, 300};
    ground->material.color = {0.5f, 0.64f, 0.38f, 1};

    for (int i = 0; i < 200; ++i) {
        auto* b = w.createObject("Box")->addComponent<MeshRenderer>();
        b->shape.kind = "box";
        b->shape.size = {1.5f, 1.0f + (i % 4) * 0.5f, 1.5f};
        b->material.color = {0.3f + 0.6f * ((i * 37) % 10) / 10.0f, 0.4f + 0.5f * ((i * 17) % 7) / 7.0f, 0.5f, 1};
        b->transform().setPosition({-19.0f + (i % 20) * 2.0f, 0.75f, -5.0f + (i / 20) * 4.0f});
        b->transform().setEulerAngles({0, i * 11.0f, 0});
    }
    for (int i = 0; i < 4; ++i) {
        auto* l = w.createObject("Lamp")->addComponent<Light>();
        l->type = LightType::Point;
        l->color = {1, 0.3f, 0.2f, 1};
        l->intensity = 2;
        l->range = 6;
        l->transform().setPosition({-12.0f + i * 8.0f, 2, 0});
    }
    auto* ps = w.createObject("Dust")->addComponent<ParticleSystem>();
    ps->emissionRate = 60;
    ps->startLifetime = 1.5f;
    ps->startSpeed = 2;
    ps->startColor = {0.8f, 0.7f, 0.6f, 0.5f};
}

// Frames drawn and shown (swap included), one per iteration. Args: MSAA samples, sun shadows on.
void BM_Frame1280x720(benchmark::State& state) {
    WindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.vsync = false;
    o.resizable = false;
    o.msaaSamples = static_cast<int>(state.range(0));
    o.offscreen = std::getenv("DISPLAY") == nullptr;
    std::string error;
    auto backend = makeGlBackend(o, &error);
    if (!backend) {
        state.SkipWithError(("no OpenGL context: " + error).c_str());
        return;
    }
    registerRenderTypes();
    World w;
    w.log().setEcho(false);
    Renderer& r = Renderer::install(w, std::move(backend));
    buildScene(w);
    RenderSettings::of(w).shadows = state.range(1) != 0;
    for (int i = 0; i < 120; ++i) w.frame(1.0f / 60);  // warm caches, fill the particle emitter

    std::size_t allocs = 0;
    for (auto _ : state) {
        const std::size_t before = bench::allocationCount();
        w.frame(1.0f / 60);
        allocs += bench::allocationCount() - before;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = r.stats().drawCalls;
    state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.SetLabel(o.offscreen ? "offscreen" : "window");
}
BENCHMARK(BM_Frame1280x720)->ArgsProduct({{0, 4}, {1, 0}})->ArgNames({"msaa", "shadows"})->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
