// Loading a scene of 500 objects: parsing and checking the file, and the whole load (parse, build
// the objects, creation calls, taking down the scene before). Goal: a load under 20 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/core/core.h"
#include "engine/scene/scene.h"

using namespace mt;

namespace {

// One field of each kind a scene file can fill here: number, vector, colour, list, object
// reference and component reference. contentFolder() writes a value for every one of them, so no
// field keeps its default after a load.
class BenchBody : public Component {
public:
    float mass = 1;
    Vec3 centre{0};
    Color tint;
    std::vector<float> curve;
    Ref<GameObject> partner;
    Ref<Transform> anchor;
    // Leaves mass as loaded; the override only gives the creation calls a body to run.
    void awake() override { mass += 0; }
};

class BenchButton : public Component {
public:
    std::string caption;
    bool interactable = true;
    std::vector<Binding> onClick;
    // Not registered as a field, so scene text cannot set it.
    int presses = 0;
    void press() { ++presses; }
};

// Both benchmarks call this, and the library may enter each more than once, while the registry is
// global to the process; the flag makes every call after the first do nothing.
void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    { World w; }
    // These strings are the "type" and "fields" keys contentFolder() writes, so a rename has to be
    // made in both places.
    Registry::global()
        .component<BenchBody>("BenchBody")
        .field("mass", &BenchBody::mass)
        .field("centre", &BenchBody::centre)
        .field("tint", &BenchBody::tint)
        .field("curve", &BenchBody::curve)
        .field("partner", &BenchBody::partner)
        .field("anchor", &BenchBody::anchor);
    Registry::global()
        .component<BenchButton>("BenchButton")
        .field("caption", &BenchButton::caption)
        .field("interactable", &BenchButton::interactable)
        .field("onClick", &BenchButton::onClick)
        .op("press", &BenchButton::press);
}

// 50 roots of 10 objects each (a root and 9 children): 500 objects, 600 components, with
// references, colours, lists and a binding on every fifth object.
std::string contentFolder() {
    // The initialiser runs on the first call only, so later calls return the same folder without
    // writing again. The process id in the name keeps concurrent runs apart.
    static std::string root = [] {
        auto dir = std::filesystem::temp_directory_path() / ("mt_scene_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "scenes");
        std::ofstream(dir / "build.json") << R"({"scenes": ["empty", "big"]})";
        std::ofstream(dir / "scenes/empty.json") << R"({"objects": []})";
        Json objects = Json::array();
        for (int r = 0; r < 50; ++r) {
            std::string rootName = "Group" + std::to_string(r);
            // For r = 3, i = 5 the path is "/Group3/Item5", and for i = 0 it is "/Group3". It must
            // agree with the names given below, since anchor and the binding use it to point at
            // the object itself.
            auto object = [&](int i) {
                std::string path = "/" + rootName + (i == 0 ? "" : "/Item" + std::to_string(i));
                Json body = {{"type", "BenchBody"},
                             {"fields",
                              {{"mass", 1.5 + i},
                               {"centre", {0, 0.25, i * 0.1}},
                               {"tint", "#80ff20ff"},
                               {"curve", {0, 0.5, 1, 0.5}},
                               {"partner", "/" + rootName},
                               {"anchor", path}}}};
                Json o = {{"name", i == 0 ? rootName : "Item" + std::to_string(i)},
                          {"transform", {{"position", {r, 0, i}}, {"rotation", {0, i * 10, 0}}}},
                          {"components", Json::array({body})}};
                // True for i = 0 and i = 5, so two buttons per root: 100 in all, on top of the 500
                // bodies.
                if (i % 5 == 0)
                    o["components"].push_back({{"type", "BenchButton"},
                                               {"fields",
                                                {{"caption", "开始"},
                                                 {"onClick", Json::array({{{"target", path}, {"operation", "press"}}})}}}});
                return o;
            };
            Json g = object(0);
            // The children go in before g is pushed, because the push stores a copy.
            g["children"] = Json::array();
            for (int i = 1; i < 10; ++i) g["children"].push_back(object(i));
            objects.push_back(g);
        }
        // The temporary stream closes at the end of this statement, so the file is complete before
        // any caller gets the path.
        std::ofstream(dir / "scenes/big.json") << Json{{"objects", objects}}.dump(1);
        return dir.string();
    }();
    return root;
}

void BM_ParseScene500(benchmark::State& state) {
    registerTypes();
    SceneParser parser{ContentFiles(contentFolder()), LayerTable()};
    for (auto _ : state) {
        SceneDesc desc;
        auto error = parser.parseSceneFile("scenes/big.json", desc);
        // The 500 covers roots and children alike, 50 × 10, so nodes counts the nested objects
        // too.
        if (error || desc.nodes.size() != 500) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(desc);
    }
}
BENCHMARK(BM_ParseScene500)->Unit(benchmark::kMillisecond);

// Loading the big scene over the empty one, as a scene change does at the end of a frame.
void BM_LoadScene500(benchmark::State& state) {
    registerTypes();
    World world;
    world.log().setEcho(false);
    SceneManager& scenes = SceneManager::install(world, contentFolder());
    for (auto _ : state) {
        // Replacing the previous big scene with the empty one stays off the clock, so every timed
        // load starts from the same state.
        state.PauseTiming();
        scenes.loadNow("empty");
        state.ResumeTiming();
        if (!scenes.loadNow("big")) state.SkipWithError("load failed");
    }
    // The last load was "big", so any other count means objects were missing or left over from
    // earlier rounds.
    if (world.objects().size() != 500) state.SkipWithError("wrong object count");
}
BENCHMARK(BM_LoadScene500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Needs to come after the last benchmark, as they read the files. If a filter ran none of
    // them, this call first creates the folder and then deletes it.
    std::filesystem::remove_all(contentFolder());
    return 0;
}
