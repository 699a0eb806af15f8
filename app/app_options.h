// What the command line asks of one run of the game.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace mt {

struct AppOptions {
    // No window and no sound; frames of a fixed duration so that a run repeats bit for bit.
    // Otherwise the game plays in a window, its frames as long as they really take.
    bool headless = false;
    // How long a run lasts: a number of frames or of seconds (simulated headless, real in the
    // window). A window without either runs until it is closed.
    std::optional<long long> frames;
    std::optional<double> seconds;
    // The duration of one headless frame. A window uses it too when fixedFrames is set (the
    // command line's --frame-dt): a windowed replay then runs the very frames of a headless one.
    double frameDt = 1.0 / 60;
    bool fixedFrames = false;
    // Where the JSON run report goes; empty: no report.
    std::filesystem::path report;
    // The preference file; empty: the one in the user's data folder.
    std::filesystem::path prefs;
    // The screen size canvases scale to and taps aim at, also headless; the window's size.
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // Multisampling in the window: samples per pixel (0 or 1: none); below 0 the renderer
    // chooses (none on a software renderer).
    int msaa = -1;
    // The scene to start in; empty: the start scene of the scene list.
    std::string scene;
    // The content folder (scene list, scenes, prefabs, resources); empty: the game's own.
    std::filesystem::path content;
    // An input script that drives the run.
    std::filesystem::path input;
    // Where the live input of the run is written as an input script; empty: not recorded.
    std::filesystem::path record;
    // Where the bike's state is written after every physics step, as CSV; empty: no trace.
    std::filesystem::path trace;
    // A PNG of the last frame, written after the run (window mode).
    std::filesystem::path screenshot;
    // The font file of the UI texts; empty: the CJK font fontconfig finds.
    std::filesystem::path font;
    // Headless runs give the sounds names and lengths only (they play as silence); with this
    // they are synthesised as in the window.
    bool synthSounds = false;
    // The host bridge: "desktop" (a stand-in that answers like the real host), "recording"
    // (records every call, answers nothing) or "none" (every call fails).
    std::string host = "desktop";
    // How the desktop host answers videos: "watched", "cancelled" or "silent".
    std::string hostPolicy = "watched";
    // Sound through the output device also headless (not a command-line option): for tests that
    // listen to a run, with OpenAL's wave-file writer as the device.
    bool headlessSound = false;
};

}  // namespace mt
