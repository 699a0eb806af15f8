// Cost of one physics step with a two-wheel body on flat ground among a few boxes, and the heap
// allocations of the step once the scene runs.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/alloc_counter.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"

namespace {

using namespace mt;

// A bike-like body: roll frozen, a box for its frame, a front and a rear wheel.
struct Scene {
    World world;
    PhysicsWorld* physics = nullptr;
    Rigidbody* body = nullptr;
    WheelCollider* front = nullptr;
    WheelCollider* rear = nullptr;

    explicit Scene(bool driving) {
        registerPhysicsTypes();
        world.log().setEcho(false);
        physics = &PhysicsWorld::install(world);
        auto* ground = world.createObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->size = {2000, 1, 2000};
        for (int i = 0; i < 5; ++i) {
            auto* b = world.createObject("Crate");
            b->transform().setPosition({-6.0f + 3 * i, 0.5f, 300});
            b->addComponent<BoxCollider>();
            if (i % 2) b->addComponent<Rigidbody>()->mass = 20;
        }
        auto* bike = world.createObject("bike");
        bike->transform().setPosition({0, 0.5f, 0});
        body = bike->addComponent<Rigidbody>();
        body->mass = 450;
        body->drag = 0.2f;
        body->constraints = RigidbodyConstraints::FreezeRotationZ;
        body->sleepThreshold = 0;
        auto* shell = bike->addComponent<BoxCollider>();
        shell->center = {0, 0.1f, 0};
        shell->size = {0.4f, 0.6f, 1.6f};
        front = wheel(bike, "front", 0.7f);
        rear = wheel(bike, "rear", -0.7f);
        for (int i = 0; i < 100; ++i) world.frame(0.02f);
        if (driving) {
            rear->motorTorque = 300;
            front->steerAngle = 12;  // round and round on the plain, clear of the crates
        } else {
            front->brakeTorque = rear->brakeTorque = 3000;
        }
        for (int i = 0; i < 2000; ++i) world.frame(0.02f);  // contacts made, buffers grown
    }

    WheelCollider* wheel(GameObject* bike, const char* name, float z) {
        auto* o = world.createObject(name, &bike->transform());
        o->transform().setLocalPosition({0, 0, z});
        auto* w = o->addComponent<WheelCollider>();
        w->radius = 0.3f;
        w->mass = 1000;
        w->suspensionDistance = 0.2f;
        w->suspensionSpring.spring = 35000;
        w->suspensionSpring.damper = 4000;
        return w;
    }
};

void physicsStep(benchmark::State& state, bool driving) {
    Scene s(driving);
    std::size_t steps = 0, allocations = 0;
    for (auto _ : state) {
        const std::size_t before = bench::allocationCount();
        s.physics->fixedStep(s.world, 0.02f);
        allocations += bench::allocationCount() - before;
        ++steps;
    }
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    state.counters["speed_m_s"] = glm::length(s.body->velocity());
}

void BM_PhysicsStepStanding(benchmark::State& state) { physicsStep(state, false); }
void BM_PhysicsStepDriving(benchmark::State& state) { physicsStep(state, true); }

// Whole frames (the core's lists around one physics step) for simulated seconds per wall second.
void BM_FrameWithPhysics(benchmark::State& state) {
    Scene s(true);
    for (auto _ : state) s.world.frame(0.02f);
    state.counters["sim_s_per_s"] =
        benchmark::Counter(0.02 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PhysicsStepStanding);
BENCHMARK(BM_PhysicsStepDriving);
BENCHMARK(BM_FrameWithPhysics);

}  // namespace

BENCHMARK_MAIN();
