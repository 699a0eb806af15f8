#include "app/game_app.h"

#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <string>
#include <variant>

#include <SDL2/SDL.h>
#include "lazy/sdl2.h"
#include <sys/resource.h>

#include "app/all_types.h"
#include "app/desktop_host.h"
#include "bike/bike_report.h"
#include "bike/state_hash.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/openal_backend.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/audio/synth.h"
#include "engine/core/float_mode.h"
#include "engine/input/input_script.h"
#include "engine/input/input_service.h"
#include "engine/input/sdl_input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/gltf_mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/platform/device.h"
#include "engine/platform/host_backends.h"
#include "engine/platform/host_service.h"
#include "engine/platform/prefs_store.h"
#include "engine/platform/user_paths.h"
#include "engine/scene/resource_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/draw/ui_renderer.h"
#include "engine/ui/event_system.h"
#include "game/app_focus.h"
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

// User and system CPU of every thread of the process so far.
double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return secs(u.ru_utime) + secs(u.ru_stime);
}

double peakResidentMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// A desktop host's ads and videos stay up about as long as a short one does on the phone.
constexpr double kWindowAdSeconds = 1.5;

std::unique_ptr<HostBridge> makeHostBridge(World& world, const AppOptions& o) {
    if (o.host == "none") return std::make_unique<NoHostBridge>();
    if (o.host == "recording") return std::make_unique<RecordingHostBridge>();
    DesktopHost::Settings settings;
    settings.policy = hostPolicyFromName(o.hostPolicy).value_or(HostPolicy::Watched);
    settings.adSeconds = o.headless ? 0 : kWindowAdSeconds;
    return world.addService<DesktopHost>(world, settings).makeBridge();
}

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Whether a window may open at all: a display, or a video driver asked for by name.
bool displayOrDriver() { return envSet("SDL_VIDEODRIVER") || envSet("DISPLAY") || envSet("WAYLAND_DISPLAY"); }

// A resource loader that takes what a thread read ahead (waiting for it on the first call), each
// once, and reads anything else itself.
template <class T, class Read>
auto readAheadFirst(std::future<std::unordered_map<std::string, std::shared_ptr<T>>>& pending,
                    std::unordered_map<std::string, std::shared_ptr<T>>& kept, Read read) {
    return [&pending, &kept, read = std::move(read)](const std::string& name) -> std::shared_ptr<void> {
        if (pending.valid()) kept = pending.get();
        if (auto it = kept.find(name); it != kept.end()) {
            std::shared_ptr<T> taken = std::move(it->second);
            kept.erase(it);
            return taken;
        }
        return read(name);
    };
}

// The game's window, or null with the reason. SDL falls back to a window nobody can see when
// there is no display; that counts as none, unless SDL_VIDEODRIVER asked for it (pictures
// without a display, written with --screenshot).
std::unique_ptr<RenderBackend> openWindow(const AppOptions& o, std::string& error) {
    const std::string hint = "; run with --headless, or under xvfb-run";
    const bool driverChosen = envSet("SDL_VIDEODRIVER");
    if (!displayOrDriver()) {
        error = "there is no display to open a window on" + hint;
        return nullptr;
    }
    WindowOptions w;
    w.width = o.width;
    w.height = o.height;
    w.fullscreen = o.fullscreen;
    w.msaaSamples = o.msaa;
    std::string why;
    std::unique_ptr<RenderBackend> gl = makeGlBackend(w, &why);
    if (!gl) {
        error = "cannot open a window (" + why + ")" + hint;
        return nullptr;
    }
    const std::string& driver = gl->window()->videoDriver();
    if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
        error = "there is no display to open a window on" + hint;
        return nullptr;
    }
    return gl;
}

// A name no earlier screenshot of the folder has: mototrial-20260101-120000.png, then -2, -3 …
std::filesystem::path screenshotPath() {
    std::filesystem::path dir = userDataDir();
    if (!dir.empty()) {
        dir /= "screenshots";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) dir.clear();
    }
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "mototrial-%Y%m%d-%H%M%S", &local);
    std::filesystem::path p = dir / (std::string(stamp) + ".png");
    for (int n = 2; std::filesystem::exists(p); ++n) p = dir / (std::string(stamp) + "-" + std::to_string(n) + ".png");
    return p;
}

// Opens an output file as the run's end will, so that a mistyped folder fails before an hour of
// running rather than after. A file that did not exist is not left behind by the check.
bool probeOutput(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    const bool existed = std::filesystem::exists(file, ec);
    if (std::filesystem::is_directory(file, ec)) {
        error = "is a folder";
        return false;
    }
    errno = 0;
    std::FILE* f = std::fopen(file.c_str(), "a");
    if (!f) {
        error = errno ? std::strerror(errno) : "cannot be opened";
        return false;
    }
    std::fclose(f);
    if (!existed) std::filesystem::remove(file, ec);
    return true;
}

}  // namespace

std::filesystem::path defaultContentFolder() { return std::filesystem::path(MT_SOURCE_DIR) / "content"; }

GameApp::GameApp(AppOptions options) : GameApp(std::move(options), nullptr) {}

GameApp::GameApp(AppOptions options, std::unique_ptr<HostBridge> host)
    : options_(std::move(options)), injectedHost_(std::move(host)) {
    // Services log while they start (a damaged preference file, say); those lines belong to the run.
    CurrentWorld current(world_);
    buildServices();
}

GameApp::~GameApp() = default;

void GameApp::buildServices() {
    const bool sounds = !options_.headless || options_.synthSounds || options_.headlessSound;
    if (sounds)
        pendingSounds_ = std::async(std::launch::async, [] {
            flushDenormals();
            return synthesizeAllClipsInParallel();
        });
    const std::filesystem::path content = options_.content.empty() ? defaultContentFolder() : options_.content;
    // A run that will end at once for want of a display starts none of the window's work.
    const bool window = !options_.headless && displayOrDriver();
    // Two threads, each in the order the start takes its jobs: the UI's fonts and pictures and the
    // ground pictures on one, the sound device and the models on the other. With one heap for
    // every thread (see main) a second thread keeps no memory of its own, and one thread alone
    // took as long as the main thread's window.
    const bool soundDevice = window || (options_.headless && options_.headlessSound);
    std::packaged_task<std::shared_ptr<FontLibrary>()> fonts([settings = FontSettings{options_.font, content / "resources"}] {
        auto library = std::make_shared<FontLibrary>(settings);
        library->problem();  // opens the faces
        return library;
    });
    std::packaged_task<std::unordered_map<std::string, DrawnPicture>()> pictures(drawOwnPictures);
    std::packaged_task<std::unique_ptr<OpenAlBackend>()> device([] { return OpenAlBackend::open(); });
    std::packaged_task<std::unordered_map<std::string, std::shared_ptr<Texture>>()> textures(
        [root = content / "resources"] { return loadTextureFolder(root, "textures"); });
    std::packaged_task<std::unordered_map<std::string, std::shared_ptr<Mesh>>()> models(
        [root = content / "resources"] { return loadMeshFolder(root, "models"); });
    if (window) {
        pendingFonts_ = fonts.get_future();
        pendingPictures_ = pictures.get_future();
        pendingTextures_ = textures.get_future();
        pendingModels_ = models.get_future();
    }
    if (soundDevice) pendingAudio_ = device.get_future();
    if (window)
        startWork_ = std::async(std::launch::async, [fonts = std::move(fonts), pictures = std::move(pictures),
                                                     textures = std::move(textures)]() mutable {
            fonts();
            pictures();
            textures();
        });
    if (window || soundDevice)
        startDevice_ = std::async(std::launch::async, [window, soundDevice, device = std::move(device),
                                                       models = std::move(models)]() mutable {
            if (soundDevice) device();
            if (window) models();
        });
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
    // The keys the game acts on per frame: the back key (pause), the manual gearbox, the bike
    // reset and the reload. A ride timed by steps brings them between the same two steps.
    input.setFrameKeys({Key::Escape, Key::PageUp, Key::PageDown, Key::G, Key::R});
    world_.addService<EventSystem>(world_);

    auto& host = world_.addService<HostService>(injectedHost_ ? std::move(injectedHost_)
                                                              : makeHostBridge(world_, options_));
    sections_.push_back([&host](RunReport& r) {
        r.set("host_calls", hostCallsSection(host));
        r.set("host_callbacks", hostCallbacksSection(host));
    });

    PhysicsWorld::install(world_);
    // Headless: the renderer's state (cameras, lights, particles) runs, nothing is drawn.
    std::unique_ptr<RenderBackend> gl;
    if (!options_.headless) gl = openWindow(options_, windowError_);
    const bool windowed = gl != nullptr;
    auto& renderer = Renderer::install(world_, std::move(gl));
    // A run that ends with a screenshot keeps each frame to read (drawn into the window, the
    // renderer keeps none otherwise).
    if (!options_.screenshot.empty()) renderer.keepFrames(true);
    // Headless it only measures texts, as the window does, so both lay out the same.
    UiRenderer& ui = UiRenderer::install(
        world_, renderer,
        UiDrawSettings{options_.font, content / "resources", windowed && pendingFonts_.valid() ? pendingFonts_.get() : nullptr});
    if (pendingPictures_.valid() && ui.pictures()) ui.pictures()->adopt(pendingPictures_.get());
    if (windowed) {
        sdlInput_ = std::make_unique<SdlInput>(renderer.backend().window()->sdlWindow());
        input.addSource(*sdlInput_);
    }

    std::unique_ptr<AudioBackend> audioBackend;
    if (windowed || options_.headlessSound)
        audioBackend = pendingAudio_.valid() ? makeAudioBackend(pendingAudio_.get()) : makeAudioBackend();
    else
        audioBackend = std::make_unique<SilentAudioBackend>();
    auto& audio = world_.addService<AudioService>(std::move(audioBackend));
    if (!sounds) registerSilentSynthClips(audio);

    auto& scenes = SceneManager::install(world_, content.string());
    scenes.setWaitForBackgroundLoads(fixedFrames());
    if (auto* resources = world_.service<ResourceStore>()) {
        resources->registerLoader(AudioClip::kResourceType,
                                  [this, &audio](const std::string& name) -> std::shared_ptr<void> {
                                      awaitSounds();
                                      return audio.findClip(name);
                                  });
        resources->registerLoader(Texture::kResourceType,
                                  readAheadFirst(pendingTextures_, readTextures_, textureLoader(content / "resources")));
        resources->registerLoader(Mesh::kResourceType,
                                  readAheadFirst(pendingModels_, readModels_, meshLoader(content / "resources")));
    }
    sections_.push_back([&scenes](RunReport& r) { r.set("scene", scenes.activeSceneName()); });
    scenes.sceneLoaded.subscribe([this](const SceneInfo& s) { scenesEntered_.push_back(s.name); });
    sections_.push_back([this](RunReport& r) { r.set("scenes", scenesEntered_); });
    sections_.push_back([this](RunReport& r) { r.set("level", levelReport(world_)); });
    sections_.push_back([this](RunReport& r) { r.set("bike", bikeReport(world_)); });
    // Game time: stands still while the time scale is 0 and while an ad covers the game.
    sections_.push_back([this](RunReport& r) { r.set("game_seconds", world_.time().time); });
    // After the physics, so that it folds in each step's result.
    auto& stateHash = world_.addService<StateHash>();
    sections_.push_back([&stateHash](RunReport& r) { r.set("state_hash", stateHash.hex()); });
    // Last, so that every row follows its physics step.
    if (!options_.trace.empty()) world_.addService<BikeTrace>(options_.trace);
}

void GameApp::awaitSounds() {
    if (!pendingSounds_.valid()) return;
    registerSynthClips(*world_.service<AudioService>(), pendingSounds_.get());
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
    pendingScript_ = std::move(*script);
    return true;
}

long long GameApp::framesToRun() const {
    if (options_.frames) return *options_.frames;
    if (!options_.seconds) return -1;
    // The tolerance keeps 1 s at 1/60 s to 60 frames despite rounding in the division.
    return static_cast<long long>(std::ceil(*options_.seconds / options_.frameDt - 1e-6));
}

bool GameApp::finished() const {
    if (options_.frames || fixedFrames()) {
        const long long frames = framesToRun();
        return frames >= 0 && framesRun_ >= frames;
    }
    return options_.seconds && world_.time().realTime >= *options_.seconds;
}

RunReport GameApp::report() {
    RunReport r;
    r.set("frames", framesRun_);
    r.set("sim_seconds", world_.time().realTime);
    r.set("wall_seconds", wallSeconds_);
    r.set("log", world_.log().lines());
    r.set("process", {{"cpu_seconds", cpuSeconds_},
                      {"first_frame_at", firstFrameAt_},
                      {"peak_rss_mib", peakResidentMiB()}});
    for (const ReportSection& section : sections_) section(r);
    return r;
}

int GameApp::run() {
    int exitCode = 0;
    if (!begin(exitCode)) return exitCode;
    const float fixedDt = static_cast<float>(options_.frameDt);
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (;;) {
        // A window's frames last as long as they really take; the world's fixed steps catch up
        // and cap a long stall.
        float dt = fixedDt;
        if (!fixedFrames()) {
            const auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        if (!frame(dt)) break;
    }
    return end();
}

bool GameApp::begin(int& exitCode) {
    exitCode = 0;
    if (!windowError_.empty()) {
        std::fprintf(stderr, "mototrial: %s\n", windowError_.c_str());
        exitCode = 1;
        return false;
    }
    {
        // A run without its content can do nothing.
        const std::filesystem::path content = options_.content.empty() ? defaultContentFolder() : options_.content;
        if (std::error_code ec; !std::filesystem::is_directory(content, ec)) {
            std::fprintf(stderr, "mototrial: there is no content folder %s\n", content.c_str());
            exitCode = 1;
            return false;
        }
        const struct {
            const char* what;
            const std::filesystem::path& file;
        } outputs[] = {{"run report", options_.report}, {"input recording", options_.record}, {"screenshot", options_.screenshot}};
        for (const auto& o : outputs) {
            std::string why;
            if (!o.file.empty() && !probeOutput(o.file, why)) {
                std::fprintf(stderr, "mototrial: cannot write the %s to %s: %s\n", o.what, o.file.c_str(), why.c_str());
                exitCode = 1;
                return false;
            }
        }
    }
    {
        CurrentWorld current(world_);
        std::string error;
        // A scene that is not in the list, or a script that does not parse, is a bad value: 2.
        if (!options_.scene.empty() && world_.service<SceneManager>()->positionOf(options_.scene) < 0) {
            std::fprintf(stderr, "mototrial: there is no scene \"%s\" in the scene list\n", options_.scene.c_str());
            exitCode = 2;
            return false;
        }
        if (auto* trace = world_.service<BikeTrace>(); trace && !trace->ok()) {
            std::fprintf(stderr, "mototrial: cannot write the trace to %s: %s\n", options_.trace.c_str(),
                         trace->error().c_str());
            exitCode = 1;
            return false;
        }
        if (!startInput(error)) {
            std::fprintf(stderr, "mototrial: %s\n", error.c_str());
            exitCode = 2;
            return false;
        }
        if (!startScene(error)) {
            std::fprintf(stderr, "mototrial: %s\n", error.c_str());
            exitCode = 1;
            return false;
        }
        // From the scene the run starts in: a script timed by steps counts that scene's steps.
        if (pendingScript_) world_.service<InputService>()->play(std::move(*pendingScript_));
        pendingScript_.reset();
        awaitSounds();
    }
    if (!options_.record.empty()) world_.service<InputService>()->startRecording();
    exitCode_ = 0;
    framesRun_ = 0;
    startTime_ = std::chrono::steady_clock::now();
    cpuAtStart_ = processCpuSeconds();
    return true;
}

bool GameApp::frame(float dt) {
    if (finished()) return false;
    // While the desktop host's placeholder covers the game, the game stands still.
    DesktopHost* desktop = world_.service<DesktopHost>();
    if (desktop && desktop->covering()) {
        if (!covered_) {
            covered_ = true;
            coveredSound_ = world_.service<AudioService>()->paused();
        }
        coveredFrame(dt);
    } else {
        if (covered_) {
            covered_ = false;
            world_.service<AudioService>()->setPaused(coveredSound_);
        }
        world_.frame(dt);
    }
    if (framesRun_ == 0) {
        firstFrameAt_ = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        // Pictures read ahead that the first scene did not ask for: a later one reads its own.
        if (pendingTextures_.valid()) pendingTextures_.get();
        readTextures_.clear();
    }
    ++framesRun_;
    if (sdlInput_) {
        afterWindowFrame();
        if (sdlInput_->foreground() != foreground_) setForeground(sdlInput_->foreground());
    }
    if (world_.service<DeviceState>()->quitRequested() || (sdlInput_ && sdlInput_->closeRequested())) return false;
    const InputService* input = world_.service<InputService>();
    if (!input->scriptErrors().empty()) {
        std::fprintf(stderr, "mototrial: input script: %s\n", input->scriptErrors().front().c_str());
        exitCode_ = 1;
        return false;
    }
    return !finished();
}

int GameApp::end() {
    wallSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime_).count();
    cpuSeconds_ = processCpuSeconds() - cpuAtStart_;
    if (std::string error; !writeOutputs(error)) {
        std::fprintf(stderr, "mototrial: %s\n", error.c_str());
        return 1;
    }
    if (!options_.report.empty()) {
        std::string error;
        if (!report().write(options_.report, error)) {
            std::fprintf(stderr, "mototrial: cannot write the run report to %s: %s\n",
                         options_.report.c_str(), error.c_str());
            return 1;
        }
    }
    return exitCode_;
}

void GameApp::setForeground(bool foreground) {
    if (foreground == foreground_) return;
    foreground_ = foreground;
    CurrentWorld current(world_);
    world_.log().write(foreground ? "The game is back in front" : "The game went to the background");
    game::setForeground(world_, foreground);
}

void GameApp::coveredFrame(float dt) {
    CurrentWorld current(world_);
    world_.time().realTime += dt;
    world_.service<InputService>()->pollWhileCovered();
    world_.service<AudioService>()->setPaused(true);
    world_.service<AudioService>()->render(world_);
    Renderer::of(world_)->render(world_);
    world_.service<DesktopHost>()->endOfFrame(world_);
}

void GameApp::afterWindowFrame() {
    CurrentWorld current(world_);
    const InputService& input = *world_.service<InputService>();
    Renderer& renderer = *Renderer::of(world_);
    if (input.keyDown(Key::F11)) renderer.toggleFullscreen();
    // The key asks for a copy of the next frame, written once it is shown.
    if (screenshotNext_) {
        screenshotNext_ = false;
        const std::filesystem::path file = screenshotPath();
        world_.log().write(renderer.screenshot(file) ? "Screenshot saved to " + file.string()
                                                     : "Screenshot could not be written to " + file.string());
    }
    if (input.keyDown(Key::F12)) {
        screenshotNext_ = true;
        renderer.keepNextFrame();
    }
    const int sleep = world_.service<DeviceState>()->sleepTimeout();
    if (sleep != sleepTimeoutApplied_) {
        sleepTimeoutApplied_ = sleep;
        if (sleep == SleepTimeout::never) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
    }
}

bool GameApp::writeOutputs(std::string& error) {
    if (auto* trace = world_.service<BikeTrace>()) {
        std::string why;
        if (!trace->finish(why)) {
            error = "cannot write the trace to " + options_.trace.string() + ": " + why;
            return false;
        }
    }
    if (!options_.record.empty()) {
        std::string why;
        if (!world_.service<InputService>()->recorded().save(options_.record, why)) {
            error = "cannot write the input recording to " + options_.record.string() + ": " + why;
            return false;
        }
    }
    if (!options_.screenshot.empty() && !Renderer::of(world_)->screenshot(options_.screenshot)) {
        error = "cannot write the screenshot to " + options_.screenshot.string();
        return false;
    }
    return true;
}

}  // namespace mt
