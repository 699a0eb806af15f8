// What the skid marks cost: the late update that rebuilds the mesh of a full ring (1 024 sections,
// 1 023 quads) after a section was added, and the late update of a frame in which nothing was
// added. Heap allocations per rebuild once the ring is full.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/alloc_counter.h"
#include "bike/skidmarks.h"
#include "engine/core/core.h"
#include "engine/render/mesh.h"
#include "engine/render/render_types.h"

namespace {

using namespace mt;

struct Ring {
    World world;
    CurrentWorld current{world};
    Skidmarks* marks = nullptr;
    int last = -1;
    float z = 0;

    Ring() {
        registerRenderTypes();
        registerSkidmarkTypes();
        world.log().setEcho(false);
        marks = world.createObject("Skidmarks")->addComponent<Skidmarks>();
        world.frame(1.0f / 60);  // start, and the emitters attached (there are no wheels)
        for (int i = 0; i < marks->maxMarks + 8; ++i) add();
        marks->lateUpdate();
    }
    // One more section of a long strip that winds a little.
    void add() {
        z += 0.3f;
        last = marks->AddSkidMark({std::sin(z * 0.2f), 0, z}, {0, 1, 0}, 0.8f, last);
    }
};

void BM_SkidmarksRebuildFullRing(benchmark::State& state) {
    Ring ring;
    const std::size_t before = bench::allocationCount();
    std::size_t rebuilds = 0;
    for (auto _ : state) {
        ring.add();
        ring.marks->lateUpdate();
        ++rebuilds;
    }
    state.counters["quads"] = static_cast<double>(ring.marks->mesh()->vertexCount() / 4);
    state.counters["allocs_per_rebuild"] =
        static_cast<double>(bench::allocationCount() - before) / static_cast<double>(rebuilds);
}
BENCHMARK(BM_SkidmarksRebuildFullRing);

void BM_SkidmarksFrameWithNothingAdded(benchmark::State& state) {
    Ring ring;
    const unsigned version = ring.marks->mesh()->version();
    const std::size_t before = bench::allocationCount();
    for (auto _ : state) ring.marks->lateUpdate();
    if (ring.marks->mesh()->version() != version) state.SkipWithError("the mesh was rebuilt without a new mark");
    state.counters["allocs"] = static_cast<double>(bench::allocationCount() - before);
}
BENCHMARK(BM_SkidmarksFrameWithNothingAdded);

}  // namespace

BENCHMARK_MAIN();
