// The engine core's own costs: lifecycle dispatch per component call, and heap allocations in a
// steady frame with routines waiting and a repeating delayed call running.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/core/core.h"

namespace {

using namespace mt;

constexpr int kObjects = 1000;
constexpr int kBehavioursPerObject = 3;
// One fixed step per frame, so that every behaviour gets its three calls each frame.
constexpr float kFrame = 0.02f;

// Three behaviour types, so that the calls really go through different virtual tables.
template <int N>
class Behaviour : public Component {
public:
    int calls = 0;
    void update() override { ++calls; }
    void lateUpdate() override { ++calls; }
    void fixedUpdate() override { ++calls; }
    void Tick() { ++calls; }
};

// Per-frame updates only: late and fixed lists stay empty.
template <int N>
class UpdateOnly : public Component {
public:
    int calls = 0;
    void update() override { ++calls; }
};

[[maybe_unused]] const bool registered = [] {
    Registry::global().component<Behaviour<0>>("BenchBehaviour0").op("Tick", &Behaviour<0>::Tick);
    Registry::global().component<Behaviour<1>>("BenchBehaviour1");
    Registry::global().component<Behaviour<2>>("BenchBehaviour2");
    return true;
}();

template <template <int> class B>
std::unique_ptr<World> populate() {
    auto w = std::make_unique<World>();
    w->log().setEcho(false);
    w->beginCreation();
    for (int i = 0; i < kObjects; ++i) {
        GameObject* o = w->createObject("o");
        o->addComponent<B<0>>();
        o->addComponent<B<1>>();
        o->addComponent<B<2>>();
    }
    w->endCreation();
    return w;
}

// Component calls per frame: behaviours × calls each.
void dispatch(benchmark::State& state, std::unique_ptr<World> w, int callsPerBehaviour) {
    for (int i = 0; i < 3; ++i) w->frame(kFrame);  // starts, and types that do not override a call leave its list
    for (auto _ : state) w->frame(kFrame);
    const double calls = double(kObjects) * kBehavioursPerObject * callsPerBehaviour;
    state.counters["calls_per_frame"] = calls;
    state.counters["time_per_call"] =
        benchmark::Counter(calls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DispatchUpdateLateFixed(benchmark::State& state) { dispatch(state, populate<Behaviour>(), 3); }
void BM_DispatchUpdateOnly(benchmark::State& state) { dispatch(state, populate<UpdateOnly>(), 1); }

Routine everyFrame(int& n) {
    for (;;) {
        ++n;
        co_await nextFrame();
    }
}
Routine everyGameSeconds(int& n, float s) {
    for (;;) {
        ++n;
        co_await gameSeconds(s);
    }
}
Routine everyRealSeconds(int& n, float s) {
    for (;;) {
        ++n;
        co_await realSeconds(s);
    }
}
Routine atEveryEndOfFrame(int& n) {
    for (;;) {
        ++n;
        co_await endOfFrame();
    }
}

// The dispatch world plus waiting routines and repeating delayed calls, warmed up; then every
// frame's allocations are counted. Nothing is created, scheduled or started once it runs.
void BM_SteadyFrameAllocations(benchmark::State& state) {
    const int routinesPerKind = static_cast<int>(state.range(0));
    auto w = populate<Behaviour>();
    std::vector<Component*> owners;
    for (auto& o : w->objects()) owners.push_back(o->components()[1].get());
    int steps = 0;
    for (int i = 0; i < routinesPerKind; ++i) {
        Component* c = owners[i % owners.size()];
        c->startRoutine(everyFrame(steps));
        c->startRoutine(everyGameSeconds(steps, 0.05f));
        c->startRoutine(everyRealSeconds(steps, 0.1f));
        c->startRoutine(atEveryEndOfFrame(steps));
    }
    for (int i = 0; i < 10; ++i) owners[i]->invokeRepeating("Tick", 0, kFrame);
    owners[10]->invokeRepeating("Tick", 0.1f, 0.25f);
    for (int i = 0; i < 200; ++i) w->frame(kFrame);

    std::size_t allocations = 0, worst = 0;
    for (auto _ : state) {
        std::size_t before = mt::bench::allocationCount();
        w->frame(kFrame);
        std::size_t n = mt::bench::allocationCount() - before;
        allocations += n;
        worst = std::max(worst, n);
    }
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    state.counters["worst_frame_allocs"] = double(worst);
    state.counters["routines"] = double(w->runningRoutines());
    state.counters["delayed_calls"] = double(w->pendingCalls());
    benchmark::DoNotOptimize(steps);
}

BENCHMARK(BM_DispatchUpdateLateFixed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DispatchUpdateOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteadyFrameAllocations)->Arg(25)->Arg(250)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
