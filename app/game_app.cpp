#include "app/game_app.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <variant>

#include "engine/platform/device.h"
#include "engine/platform/prefs_store.h"
#include "engine/platform/user_paths.h"

namespace mt {

namespace {

RunReport::Json prefsSection(const PrefsStore& prefs) {
    RunReport::Json section = RunReport::Json::object();
    for (const auto& [key, value] : prefs.entries())
        std::visit([&, k = key](const auto& v) { section[std::string(k)] = v; }, *value);
    return section;
}

}  // namespace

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
    const long long frames = framesToRun();
    const float dt = static_cast<float>(options_.frameDt);
    const DeviceState* device = world_.service<DeviceState>();
    const auto start = std::chrono::steady_clock::now();
    for (framesRun_ = 0; framesRun_ < frames;) {
        world_.frame(dt);
        ++framesRun_;
        if (device->quitRequested()) break;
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
    return 0;
}

}  // namespace mt
