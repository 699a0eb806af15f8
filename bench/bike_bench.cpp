// The bike on the proving ground, headless: how much faster than real time a ride runs, and the
// heap allocations of one physics step once the bike rides (ground effects made, sounds playing).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "bike/bike_camera.h"
#include "bike/bike_control.h"
#include "bike/rider_types.h"
#include "common/pref_keys.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/audio/synth.h"
#include "engine/core/core.h"
#include "engine/input/input_script.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/resource_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_types.h"

namespace {

using namespace mt;

constexpr float kFrame = 1.0f / 60;

const std::string& contentDir() {
    static const std::string dir = std::string(MT_SOURCE_DIR) + "/content";
    return dir;
}

const std::vector<std::shared_ptr<AudioClip>>& clips() {
    static const auto all = [] {
        std::vector<std::shared_ptr<AudioClip>> out;
        for (auto& c : synthesizeAllClips()) out.push_back(std::make_shared<AudioClip>(toAudioClip(std::move(c))));
        return out;
    }();
    return all;
}

// The services of a headless run, the proving ground loaded and one of its input scripts playing.
std::unique_ptr<World> provingGround(const std::string& replay) {
    registerBikeTypes();
    // The proving ground is also played: it carries the rider, the chase camera and the gameplay
    // canvas.
    registerUiTypes();
    registerBikeCameraTypes();
    registerRiderTypes();
    auto w = std::make_unique<World>();
    World& world = *w;
    CurrentWorld current(world);
    world.log().setEcho(false);
    world.addService<PrefsStore>(world, "").setString(prefkey::soundStatus, prefkey::on);
    auto& input = world.addService<InputService>();
    auto& audio = world.addService<AudioService>(std::make_unique<SilentAudioBackend>());
    for (auto& c : clips()) audio.addClip(c);
    PhysicsWorld::install(world);
    auto& scenes = SceneManager::install(world, contentDir());
    world.service<ResourceStore>()->registerLoader(
        AudioClip::kResourceType, [&audio](const std::string& name) -> std::shared_ptr<void> { return audio.findClip(name); });
    if (!scenes.loadNow("proving_ground")) return nullptr;
    // The bike alone, on the keyboard axes as before: no UI events run here, and the rider is
    // left out.
    world.find("Bike")->getComponent<BikeControl>()->controlMode = ControlMode::simple;
    world.find("Bike/Rider")->setActive(false);
    std::string error;
    auto script = InputScript::load(contentDir() + "/replays/" + replay + ".json", error);
    if (!script) return nullptr;
    input.play(std::move(*script));
    return w;
}

// 60 simulated seconds of the ride, frames of 1/60 s; the counter is simulated seconds per second.
void BM_ProvingGroundRide60s(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = provingGround("proving_ride");
        if (!world) {
            state.SkipWithError("the proving ground did not load");
            return;
        }
        state.ResumeTiming();
        for (int i = 0; i < 3600; ++i) world->frame(kFrame);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["sim_seconds_per_second"] =
        benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProvingGroundRide60s)->Unit(benchmark::kMillisecond)->UseRealTime();

// Heap allocations of the frames of a ride, one physics step per frame (frames of 0.02 s), counted
// from `warmUp` seconds on, when the bike rides: its ground effects are made and its sounds play.
void countAllocations(benchmark::State& state, const std::string& replay, float warmUp) {
    auto world = provingGround(replay);
    if (!world) {
        state.SkipWithError("the proving ground did not load");
        return;
    }
    for (int i = 0; i < static_cast<int>(warmUp / 0.02f); ++i) world->frame(0.02f);
    std::size_t allocations = 0, steps = 0;
    for (auto _ : state) {
        const std::size_t before = bench::allocationCount();
        world->frame(0.02f);
        allocations += bench::allocationCount() - before;
        ++steps;
    }
    state.counters["allocations_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["bike_speed"] = BikeControl::instance ? BikeControl::instance->speed : -1;
}

// Full throttle along the straight, from 5 s on (fifth gear reached): 20 s of steps.
void BM_RidingStepAllocations(benchmark::State& state) { countAllocations(state, "proving_full_throttle", 5); }
BENCHMARK(BM_RidingStepAllocations)->Iterations(1000);

// The whole mixed ride (boost, braking, reverse, handbrake, steering) from 2 s on.
void BM_RideStepAllocations(benchmark::State& state) { countAllocations(state, "proving_ride", 2); }
BENCHMARK(BM_RideStepAllocations)->Iterations(2900);

}  // namespace

BENCHMARK_MAIN();
