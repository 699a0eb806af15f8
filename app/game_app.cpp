#include "app/game_app.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <variant>

#include "app/all_types.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/audio/synth.h"
#include "engine/input/input_script.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/platform/device.h"
#include "engine/platform/host_backends.h"
#include "engine/platform/host_service.h"
#include "engine/platform/prefs_store.h"
#include "engine/platform/user_paths.h"
#include "engine/scene/resource_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/event_system.h"
#include "game/level_report.h"

namespace mt {

namespace {

RunReport::Json prefsSection(const PrefsStore& prefs) {
    RunReport::Json section = RunReport::Json::object();
    for (const auto& [key, value] : prefs.entries())
        std::visit([&, k = key](const auto& v) { section[std::string(k)] = v; }, *value);
    return section;
}

RunReport::Json hostCallsSection(const HostService& host) {
    RunReport::Json list = RunReport::Json::array();
    for (const HostCallRecord& r : host.calls())
        list.push_back({{"method", r.call.method}, {"args", r.call.args}});
    return list;
}

RunReport::Json hostCallbacksSection(const HostService& host) {
    RunReport::Json list = RunReport::Json::array();
    for (const HostCallback& c : host.callbacks())
        list.push_back({{"object", c.object}, {"method", c.method}, {"value", c.value}});
    return list;
}

std::unique_ptr<HostBridge> makeHostBridge(const std::string& kind) {
    if (kind == "none") return std::make_unique<NoHostBridge>();
    return std::make_unique<RecordingHostBridge>();
}

}  // namespace

std::filesystem::path defaultContentFolder() { return std::filesystem::path(MT_SOURCE_DIR) / "content"; }

GameApp::GameApp(AppOptions options) : options_(std::move(options)) {
    // Services log while they start (a damaged preference file, say); those lines belong to the run.
    CurrentWorld current(world_);
    buildServices();
}

GameApp::~GameApp() = default;

void GameApp::buildServices() {
    std::filesystem::path prefsFile = options_.prefs;
    if (prefsFile.empty()) {
        prefsFile = defaultPrefsPath();
        if (prefsFile.empty())
            world_.log().write("No user data folder could be made; preferences will not be kept this run");
    }
    auto& prefs = world_.addService<PrefsStore>(world_, prefsFile);
    sections_.push_back([&prefs](RunReport& r) { r.set("prefs", prefsSection(prefs)); });

    world_.addService<DeviceState>();
    registerAllTypes();

    auto& input = world_.addService<InputService>();
    input.setScreenSize(options_.width, options_.height);
    world_.addService<EventSystem>(world_);

    auto& host = world_.addService<HostService>(makeHostBridge(options_.host));
    sections_.push_back([&host](RunReport& r) {
        r.set("host_calls", hostCallsSection(host));
        r.set("host_callbacks", hostCallbacksSection(host));
    });

    PhysicsWorld::install(world_);
    // Headless: the renderer's state (cameras, lights, particles) runs, nothing is drawn.
    Renderer::install(world_);

    auto& audio = world_.addService<AudioService>(std::make_unique<SilentAudioBackend>());
    registerSynthClips(audio);

    std::filesystem::path content = options_.content.empty() ? defaultContentFolder() : options_.content;
    auto& scenes = SceneManager::install(world_, content.string());
    if (auto* resources = world_.service<ResourceStore>())
        resources->registerLoader(AudioClip::kResourceType,
                                  [&audio](const std::string& name) -> std::shared_ptr<void> {
                                      return audio.findClip(name);
                                  });
    sections_.push_back([&scenes](RunReport& r) { r.set("scene", scenes.activeSceneName()); });
    sections_.push_back([this](RunReport& r) { r.set("level", levelReport(world_)); });
}

bool GameApp::startScene(std::string& error) {
    auto& scenes = *world_.service<SceneManager>();
    if (!options_.scene.empty()) {
        if (scenes.positionOf(options_.scene) < 0) {
            error = "there is no scene \"" + options_.scene + "\" in the scene list";
            return false;
        }
        if (!scenes.loadNow(options_.scene)) {
            error = "the scene \"" + options_.scene + "\" could not be loaded (see the log)";
            return false;
        }
        return true;
    }
    // Without a choice the game starts where a player starts: the start scene, when there is one.
    if (scenes.sceneCount() > 0 && !scenes.loadNow(0)) {
        error = "the start scene could not be loaded (see the log)";
        return false;
    }
    return true;
}

bool GameApp::startInput(std::string& error) {
    if (options_.input.empty()) return true;
    std::string why;
    auto script = InputScript::load(options_.input, why);
    if (!script) {
        error = "the input script " + options_.input.string() + " is not valid: " + why;
        return false;
    }
    world_.service<InputService>()->play(std::move(*script));
    return true;
}

long long GameApp::framesToRun() const {
    if (options_.frames) return *options_.frames;
    // The tolerance keeps 1 s at 1/60 s to 60 frames despite rounding in the division.
    return static_cast<long long>(std::ceil(*options_.seconds / options_.frameDt - 1e-6));
}

RunReport GameApp::report() {
    RunReport r;
    r.set("frames", framesRun_);
    r.set("sim_seconds", world_.time().realTime);
    r.set("wall_seconds", wallSeconds_);
    r.set("log", world_.log().lines());
    for (const ReportSection& section : sections_) section(r);
    return r;
}

int GameApp::run() {
    {
        CurrentWorld current(world_);
        std::string error;
        // A scene that is not in the list, or a script that does not parse, is a bad value: 2.
        if (!options_.scene.empty() && world_.service<SceneManager>()->positionOf(options_.scene) < 0) {
            std::fprintf(stderr, "mototrial: there is no scene \"%s\" in the scene list\n", options_.scene.c_str());
            return 2;
        }
        if (!startInput(error)) {
            std::fprintf(stderr, "mototrial: %s\n", error.c_str());
            return 2;
        }
        if (!startScene(error)) {
            std::fprintf(stderr, "mototrial: %s\n", error.c_str());
            return 1;
        }
    }
    const InputService* input = world_.service<InputService>();
    int exitCode = 0;
    const long long frames = framesToRun();
    const float dt = static_cast<float>(options_.frameDt);
    const DeviceState* device = world_.service<DeviceState>();
    const auto start = std::chrono::steady_clock::now();
    for (framesRun_ = 0; framesRun_ < frames;) {
        world_.frame(dt);
        ++framesRun_;
        if (device->quitRequested()) break;
        if (!input->scriptErrors().empty()) {
            std::fprintf(stderr, "mototrial: input script: %s\n", input->scriptErrors().front().c_str());
            exitCode = 1;
            break;
        }
    }
    wallSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (!options_.report.empty()) {
        std::string error;
        if (!report().write(options_.report, error)) {
            std::fprintf(stderr, "mototrial: cannot write the run report to %s: %s\n",
                         options_.report.c_str(), error.c_str());
            return 1;
        }
    }
    return exitCode;
}

}  // namespace mt
