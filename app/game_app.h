// One run of the game: builds the world with its engine services and runs its frames.
//
// The services are made in one place (buildServices), and each one that has something to say
// about a run adds its section to the run report there, so a new module is wired in by one
// addition.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/app_options.h"
#include "app/run_report.h"
#include "engine/audio/openal_backend.h"
#include "engine/audio/synth.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/platform/device.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/ui/draw/font_library.h"
#include "engine/ui/draw/picture_library.h"

namespace mt {

class HostBridge;
class SdlInput;

// The game's own content folder, next to its sources.
std::filesystem::path defaultContentFolder();

class GameApp {
public:
    explicit GameApp(AppOptions options);
    // A game embedded in a host of its own: its host calls go through `host` (the options' host
    // choice is then unused).
    GameApp(AppOptions options, std::unique_ptr<HostBridge> host);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // Runs the frames the options ask for (fewer when the game quits or the window is closed),
    // then writes the report, the input recording and the screenshot. Returns the process exit
    // code: 1 at once when the window could not be opened.
    int run();

    // The same run for a host that drives the frames itself: begin() once (false: the run cannot
    // start, `exitCode` says why as run() would), then frame() as long as it returns true (false:
    // the game quit, the window was closed, the input script failed or the frames the options ask
    // for are done), then end() for the outputs and the exit code.
    bool begin(int& exitCode);
    bool frame(float dt);
    int end();
    // The game goes out of the player's sight (false) or comes back (true); see game/app_focus.h.
    // A window reports its own focus; an embedding host calls this.
    void setForeground(bool foreground);
    bool foreground() const { return foreground_; }

    World& world() { return world_; }
    const AppOptions& options() const { return options_; }
    // The report of the run so far.
    RunReport report();

private:
    using ReportSection = std::function<void(RunReport&)>;

    void buildServices();
    // The synthesised sounds, made on other threads while the window opens and the scene loads;
    // they join the audio service when something first needs one, at the latest before the
    // first frame.
    void awaitSounds();
    // Before the first frame: the scene to start in and the input script; false with `error`.
    bool startScene(std::string& error);
    bool startInput(std::string& error);
    bool fixedFrames() const { return options_.headless || options_.fixedFrames; }
    // The frame count the options ask for; -1: no limit.
    long long framesToRun() const;
    bool finished() const;
    // What the window does between frames: F11, F12, the screen-sleep setting.
    void afterWindowFrame();
    // A frame in which an ad of the desktop host covers the game: only the real clock runs, the
    // picture is drawn again, sound is held and no press reaches the game.
    void coveredFrame(float dt);
    // After the run: the recording and the screenshot; false with `error`.
    bool writeOutputs(std::string& error);

    AppOptions options_;
    // Outlives the world, whose input service polls it.
    std::unique_ptr<SdlInput> sdlInput_;
    World world_;
    // Why the window mode has no window; empty when it has one or runs headless.
    std::string windowError_;
    int sleepTimeoutApplied_ = SleepTimeout::systemSetting;
    std::unique_ptr<HostBridge> injectedHost_;
    bool foreground_ = true;
    int exitCode_ = 0;
    std::chrono::steady_clock::time_point startTime_;
    double cpuAtStart_ = 0;
    bool covered_ = false;
    bool screenshotNext_ = false;  // F12 was pressed: the next frame shown is written
    std::vector<ReportSection> sections_;
    std::future<std::vector<SynthClip>> pendingSounds_;
    // The input script, read before the scene loads and played from the scene on.
    std::optional<InputScript> pendingScript_;
    // In a window the models are read on a thread while the window opens and the scene loads;
    // the first scene that asks for one takes it from here.
    std::future<std::unordered_map<std::string, std::shared_ptr<Mesh>>> pendingModels_;
    std::unordered_map<std::string, std::shared_ptr<Mesh>> readModels_;
    // So are the ground pictures decoded, the fonts opened and the sound device opened, from the
    // run's first moment: the window's start is mostly loading the GL driver, and these need none
    // of it. Each is taken where it was made before, and whatever a scene never asks for is
    // dropped after the first frame.
    std::future<std::unordered_map<std::string, std::shared_ptr<Texture>>> pendingTextures_;
    std::unordered_map<std::string, std::shared_ptr<Texture>> readTextures_;
    std::future<std::shared_ptr<FontLibrary>> pendingFonts_;
    std::future<std::unordered_map<std::string, DrawnPicture>> pendingPictures_;
    std::future<std::unique_ptr<OpenAlBackend>> pendingAudio_;
    // The threads that make them; last, so that they are joined before the results they fill go.
    std::future<void> startWork_;
    std::future<void> startDevice_;
    long long framesRun_ = 0;
    // The scenes entered, in order, for the run report.
    std::vector<std::string> scenesEntered_;
    bool coveredSound_ = false;  // the listener pause the cover found
    double wallSeconds_ = 0;
    // What the run cost the process: CPU of all its threads over the frames, the end of the first
    // frame as UNIX time (for start-up measured from outside), peak resident memory.
    double cpuSeconds_ = 0;
    double firstFrameAt_ = 0;
};

}  // namespace mt
