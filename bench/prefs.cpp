// Reading preferences: several components read "ControlMode" every frame, so an int read must
// cost no SQL and no heap allocation.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/alloc_counter.h"
#include "engine/core/world.h"
#include "engine/platform/prefs_store.h"

using namespace mt;

namespace {

// A store on a real file, holding the game's keys plus some, as after a few sessions of play.
struct Fixture {
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("mototrial-bench-prefs-" + std::to_string(getpid()) + ".db");
    World world;
    PrefsStore* store;
    Fixture() {
        std::filesystem::remove(file);
        world.log().setEcho(false);
        store = &world.addService<PrefsStore>(world, file);
        store->setInt("ControlMode", 3);
        store->setString("MusicStatus", "ON");
        store->setString("SoundStatus", "ON");
        store->setString("VibrationStatus", "ON");
        store->setInt("BGM_TYPE", 1);
        store->setInt("BGM_VOLUME_TYPE", 6);
        for (int i = 1; i <= 10; ++i) store->setInt("level" + std::to_string(i), 1);
        for (int i = 0; i < 40; ++i) store->setInt("clicks" + std::to_string(i), i);
        store->flush();
    }
    ~Fixture() { std::filesystem::remove(file); }
};

void countAllocations(benchmark::State& state, std::size_t before) {
    state.counters["allocs/read"] = benchmark::Counter(
        static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations()));
}

// What a component does: the facade, through the current world.
void BM_PrefsGetIntFacade(benchmark::State& state) {
    Fixture f;
    CurrentWorld current(f.world);
    const std::size_t before = bench::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(Prefs::getInt("ControlMode", 0));
    countAllocations(state, before);
}
BENCHMARK(BM_PrefsGetIntFacade);

// The store itself.
void BM_PrefsGetIntStore(benchmark::State& state) {
    Fixture f;
    const std::size_t before = bench::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(f.store->getInt("ControlMode", 0));
    countAllocations(state, before);
}
BENCHMARK(BM_PrefsGetIntStore);

// An absent key gives the fallback just as cheaply.
void BM_PrefsGetIntAbsent(benchmark::State& state) {
    Fixture f;
    CurrentWorld current(f.world);
    const std::size_t before = bench::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(Prefs::getInt("level11", 0));
    countAllocations(state, before);
}
BENCHMARK(BM_PrefsGetIntAbsent);

// A frame in which one component stores a setting: the end-of-frame commit.
void BM_PrefsSetIntAndCommit(benchmark::State& state) {
    Fixture f;
    int v = 0;
    for (auto _ : state) {
        f.store->setInt("BGM_VOLUME_TYPE", ++v % 11);
        f.store->flush();
    }
}
BENCHMARK(BM_PrefsSetIntAndCommit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
