// What bulk input costs: tearing down many objects at once (a scene change, a reload) and many
// taps and touches arriving in one frame. Both must grow linearly with their number.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/core.h"
#include "engine/input/input_script.h"
#include "engine/input/input_service.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace {

using namespace mt;

// N root objects, each with one child, destroyed together at the end of a frame.
void BM_DestroyObjects(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        World w;
        CurrentWorld cw(w);
        for (int i = 0; i < n / 2; ++i) {
            GameObject* r = w.createObject("root");
            w.createObject("child", &r->transform());
        }
        w.frame(0.02f);
        for (GameObject* r : w.roots()) w.destroy(r);
        state.ResumeTiming();
        w.frame(0.02f);
        benchmark::DoNotOptimize(w.objects().size());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_DestroyObjects)->RangeMultiplier(4)->Range(4096, 65536)->Unit(benchmark::kMillisecond)->Complexity();

// N taps on a button, or N touches pressed, all at one moment of an input script.
void BM_InputAtOneMoment(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool taps = state.range(1) != 0;
    InputScript script;
    for (int i = 0; i < n; ++i) {
        InputScriptEvent e;
        e.t = 0;
        if (taps) {
            e.kind = InputScriptEvent::Kind::Tap;
            e.name = "/Canvas/Button";
        } else {
            e.kind = InputScriptEvent::Kind::Touch;
            e.touch = 1000 + i;
            e.phase = TouchPhase::Began;
            e.pos = {10, 10};
        }
        script.events.push_back(e);
    }
    for (auto _ : state) {
        state.PauseTiming();
        World w;
        w.log().setEcho(false);
        CurrentWorld cw(w);
        w.addService<EventSystem>(w);
        GameObject* canvas = w.createObject("Canvas");
        canvas->addComponent<Canvas>();
        GameObject* b = w.createObject("Button", &canvas->transform());
        b->addComponent<RectTransform>()->sizeDelta = {200, 80};
        b->addComponent<Image>();
        b->addComponent<Button>();
        w.service<InputService>()->play(script);
        state.ResumeTiming();
        w.frame(0.02f);
        benchmark::DoNotOptimize(w.service<InputService>()->touches().size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InputAtOneMoment)
    ->ArgsProduct({{10000, 100000}, {1, 0}})
    ->ArgNames({"events", "taps"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
