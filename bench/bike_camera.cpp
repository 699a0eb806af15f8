// The chase camera's work in one frame: placing itself behind a turning bike (with or without a
// line-of-sight ray that hits a wall) and refreshing the dashboard, and the heap allocations of it.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/alloc_counter.h"
#include "bike/bike_camera.h"
#include "bike/bike_control.h"
#include "engine/core/core.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace {

using namespace mt;

constexpr float kFrame = 1.0f / 60;

void BM_ChaseCameraFrame(benchmark::State& state) {
    const bool wall = state.range(0) != 0;
    World world;
    CurrentWorld current(world);
    registerBikeCameraTypes();
    world.log().setEcho(false);
    world.addService<PrefsStore>(world, "");
    world.addService<InputService>();
    PhysicsWorld::install(world);

    // A bike that is only its record, on a kinematic body: the camera's work alone.
    GameObject* bikeObject = world.createObject("Bike");
    bikeObject->addComponent<Rigidbody>()->isKinematic = true;
    auto* bike = bikeObject->addComponent<BikeControl>();
    GameObject* cameraObject = world.createObject("Main Camera");
    cameraObject->addComponent<Camera>();
    auto* camera = cameraObject->addComponent<BikeCamera>();
    camera->target = &bikeObject->transform();
    camera->BreathingSound = world.createObject("Breathing");
    GameObject* panel = world.createObject("Dashboard");
    camera->BikeUI = {world.createObject("Needle", &panel->transform())->addComponent<Image>(),
                      world.createObject("Bar", &panel->transform())->addComponent<Image>(),
                      world.createObject("Speed", &panel->transform())->addComponent<Text>(),
                      world.createObject("Gear", &panel->transform())->addComponent<Text>()};
    if (wall) {
        GameObject* w = world.createObject("Wall");
        w->setLayer(8);
        w->transform().setPosition({0, 0, -3});
        w->addComponent<BoxCollider>()->size = {40, 40, 1};
        camera->lineOfSightMask = LayerMask{1u << 8};
    }
    for (int i = 0; i < 10; ++i) world.frame(kFrame);
    world.time().deltaTime = kFrame;

    int frame = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        ++frame;
        bikeObject->transform().setRotation(euler(0, 20 * std::sin(frame * 0.01f), 0));
        bike->speed = static_cast<float>(frame % 180);
        bike->motorRPM = static_cast<float>((frame * 37) % 5500);
        bike->currentGear = 1 + frame % 5;
        const std::size_t before = bench::allocationCount();
        camera->update();
        camera->ShowBikeUI();
        allocations += bench::allocationCount() - before;
        benchmark::DoNotOptimize(cameraObject->transform().position());
    }
    // The wall must really have pulled the camera in, or the case measures nothing.
    if (wall && cameraObject->transform().position().z < -3.01f) state.SkipWithError("the line of sight missed the wall");
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ChaseCameraFrame)->ArgName("wall")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
