// What the rider costs: frames of the bike standing with and without the seated rider (pose,
// two-bone IK on four limbs, the crash probe, eleven kinematic bodies following the figure), and
// physics steps of the thrown-off ragdoll (eleven bodies, ten joints) while it tumbles and once it
// lies still. Heap allocations per frame and per step once the scene runs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "bike/bike_animation.h"
#include "bike/bike_control.h"
#include "bike/rider_types.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/resource_store.h"
#include "engine/scene/scene_builder.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_parser.h"

namespace {

using namespace mt;

constexpr float kFrame = 1.0f / 60;

// Holds the bike at speed 20 along its heading while the rider sits on it.
class Cruise : public Component {
public:
    void fixedUpdate() override {
        BikeAnimation* rider = BikeAnimation::instance.get();
        if (!rider || !rider->player || !rider->player->parent()) return;
        auto* body = getComponent<Rigidbody>();
        Vec3 v = transform().forward() * (20 / 2.7f);
        v.y = body->velocity().y;
        body->setVelocity(v);
    }
};

std::string content() { return std::string(MT_SOURCE_DIR) + "/content"; }

struct Scene {
    World world;
    CurrentWorld current{world};
    PhysicsWorld* physics = nullptr;

    // The bike on flat ground, with the rider on it or not, and a wall ahead.
    explicit Scene(bool rider) {
        registerRiderTypes();
        world.log().setEcho(false);
        world.addService<PrefsStore>(world, "");
        world.addService<DeviceState>();
        auto& audio = world.addService<AudioService>(std::make_unique<SilentAudioBackend>());
        physics = &PhysicsWorld::install(world);
        SceneManager::install(world, content());
        world.service<ResourceStore>()->registerLoader(AudioClip::kResourceType, [&audio](const std::string& name) {
            if (auto c = audio.findClip(name)) return std::static_pointer_cast<void>(c);
            auto c = std::make_shared<AudioClip>();
            c->name = name;
            c->lengthSeconds = 1;
            audio.addClip(c);
            return std::static_pointer_cast<void>(c);
        });
        std::string riderPart =
            rider ? R"(, "children": [{"prefab": "rider", "transform": {"position": [0, -1.0, -0.7]},
                       "overrides": [{"path": "", "component": "BikeAnimation", "fields": {"myBike": "/Bike"}}]}])"
                  : "";
        std::string text = R"({"objects": [
          {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
           "components": [{"type": "BoxCollider", "fields": {"size": [60, 1, 400]}}]},
          {"name": "Wall", "transform": {"position": [0, 0.4, 20]},
           "components": [{"type": "BoxCollider", "fields": {"size": [3, 0.8, 0.3]}}]},
          {"prefab": "bike", "name": "Bike", "transform": {"position": [0, 0.98, 0]},
           "overrides": [{"path": "MainBody/BikerMan", "active": false}])" +
                           riderPart + "}]}";
        SceneDesc desc;
        if (auto e = SceneParser(ContentFiles(content()), LayerTable{}).parseScene("bench", text, desc)) {
            std::fprintf(stderr, "%s\n", e->text().c_str());
            std::abort();
        }
        world.beginCreation();
        if (auto e = SceneBuilder(world, world.service<ResourceStore>()).create(desc, nullptr)) {
            std::fprintf(stderr, "%s\n", e->text().c_str());
            std::abort();
        }
        world.endCreation();
        for (int i = 0; i < 120; ++i) world.frame(kFrame);
    }
    BikeControl* bike() const { return world.find("Bike")->getComponent<BikeControl>(); }
};

void frames(benchmark::State& state, bool rider) {
    Scene s(rider);
    std::size_t n = 0, allocations = 0;
    for (auto _ : state) {
        const std::size_t before = bench::allocationCount();
        s.world.frame(kFrame);
        allocations += bench::allocationCount() - before;
        ++n;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(n);
    state.counters["sim_s_per_s"] = benchmark::Counter(kFrame * static_cast<double>(n), benchmark::Counter::kIsRate);
}

void BM_BikeStandingFrame(benchmark::State& state) { frames(state, false); }
void BM_BikeWithSeatedRiderFrame(benchmark::State& state) { frames(state, true); }

// Thrown off at speed 20 against the wall 20 m ahead; the steps measured start `after` seconds past the throw.
void ragdollSteps(benchmark::State& state, float after) {
    Scene s(true);
    BikeAnimation* rider = BikeAnimation::instance.get();
    s.bike()->gameObject().addComponent<Cruise>();
    while (!std::isinf(rider->timer)) s.world.frame(kFrame);
    for (int i = 0; i < static_cast<int>(after / kFrame); ++i) s.world.frame(kFrame);
    std::size_t n = 0, allocations = 0;
    for (auto _ : state) {
        const std::size_t before = bench::allocationCount();
        s.physics->fixedStep(s.world, 0.02f);
        allocations += bench::allocationCount() - before;
        ++n;
    }
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(n);
}

void BM_RagdollStepTumbling(benchmark::State& state) { ragdollSteps(state, 0.1f); }
void BM_RagdollStepLyingStill(benchmark::State& state) { ragdollSteps(state, 6); }

}  // namespace

BENCHMARK(BM_BikeStandingFrame);
BENCHMARK(BM_BikeWithSeatedRiderFrame);
// Few iterations: the tumble is over within a second of steps.
BENCHMARK(BM_RagdollStepTumbling)->Iterations(25);
BENCHMARK(BM_RagdollStepLyingStill);

BENCHMARK_MAIN();
