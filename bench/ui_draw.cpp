// CPU cost of drawing the UI: the sample HUD of the UI demo (43 graphics, about 100 glyphs:
// panel texts in Chinese, the dashboard, the driving controls) walked, laid out and put into the
// 2D batch, with a renderer backend that accepts textures and draws nothing, so the figures are
// the UI's own and not the GL driver's. Heap allocations are counted per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/alloc_counter.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/ui/draw/demo/sample_hud.h"
#include "engine/ui/draw/ui_draw.h"
#include "engine/ui/ui.h"

using namespace mt;

namespace {

std::shared_ptr<FontLibrary> fonts() {
    static auto f = std::make_shared<FontLibrary>();
    return f;
}

// Finding the Chinese font through fontconfig and opening its regular and bold faces, from cold:
// it runs first, while no other font library holds fontconfig's configuration.
void BM_FontLibraryOpen(benchmark::State& state) {
    for (auto _ : state) {
        FontLibrary lib;
        benchmark::DoNotOptimize(lib.defaultFace());
    }
}
BENCHMARK(BM_FontLibraryOpen)->Unit(benchmark::kMillisecond);

struct HudWorld {
    World w;
    std::unique_ptr<RenderBackend> backend = makeHeadlessBackend(1280, 720);
    UiRenderer ui{backend.get(), fonts()};
    demo::SampleHud hud;
    Batch2D batch;

    HudWorld() {
        w.log().setEcho(false);
        w.addService<EventSystem>(w);
        hud = demo::buildSampleHud(w);
        w.frame(1.0f / 60);
    }
    void drawFrame() {
        batch.begin(1280, 720);
        ui.draw(w, batch);
    }
};

// Riding: the speed digits, the needle and the boost bar change every frame.
void BM_UiDrawHudRiding(benchmark::State& state) {
    HudWorld h;
    int frame = 0;
    auto step = [&] {
        const float speed = static_cast<float>(frame % 200);
        demo::showDashboard(h.hud, speed, 800 + 20.0f * (frame % 220), static_cast<float>(frame % 100));
        h.drawFrame();
        ++frame;
    };
    for (int i = 0; i < 400; ++i) step();  // every digit string laid out once, every glyph placed
    std::size_t allocs = 0;
    for (auto _ : state) {
        const std::size_t before = bench::allocationCount();
        step();
        allocs += bench::allocationCount() - before;
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
    state.counters["quads"] = h.batch.quadCount();
}
BENCHMARK(BM_UiDrawHudRiding)->Unit(benchmark::kMicrosecond);

// Nothing changes: every layout comes from the cache.
void BM_UiDrawHudStill(benchmark::State& state) {
    HudWorld h;
    h.drawFrame();
    for (auto _ : state) h.drawFrame();
    state.counters["graphics"] = h.ui.stats().graphics;
    state.counters["glyphs"] = h.ui.stats().glyphs;
}
BENCHMARK(BM_UiDrawHudStill)->Unit(benchmark::kMicrosecond);

// The first frame of a fresh drawer: our pictures drawn and every glyph rasterised.
void BM_UiFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        HudWorld h;
        h.drawFrame();
        benchmark::DoNotOptimize(h.batch.quadCount());
    }
}
BENCHMARK(BM_UiFirstFrame)->Unit(benchmark::kMillisecond);

// Laying out the reminder paragraph anew (what a changed text costs).
void BM_UiLayoutParagraph(benchmark::State& state) {
    TextLayouter layouter;
    TextLayout out;
    TextLayoutParams p;
    p.face = fonts()->defaultFace();
    p.pixelSize = 26;
    p.width = 520;
    p.height = 90;
    p.horizontal = p.vertical = 1;
    const std::string text = "健康游戏提醒：请合理安排游戏时间。适度游戏益脑，沉迷游戏伤身。";
    for (auto _ : state) {
        layouter.layout(text, p, out);
        benchmark::DoNotOptimize(out.glyphs.data());
    }
}
BENCHMARK(BM_UiLayoutParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
