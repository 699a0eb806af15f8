// What the command line asks of one run of the game.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace mt {

struct AppOptions {
    // No window and no sound; frames of a fixed duration so that a run repeats bit for bit.
    bool headless = false;
    // How long a headless run lasts: a number of frames or of simulated seconds.
    std::optional<long long> frames;
    std::optional<double> seconds;
    double frameDt = 1.0 / 60;
    // Where the JSON run report goes; empty: no report.
    std::filesystem::path report;
    // The preference file; empty: the one in the user's data folder.
    std::filesystem::path prefs;
    // The screen size canvases scale to and taps aim at, also headless.
    int width = 1280;
    int height = 720;
    // The scene to start in; empty: the start scene of the scene list.
    std::string scene;
    // The content folder (scene list, scenes, prefabs, resources); empty: the game's own.
    std::filesystem::path content;
    // An input script that drives the run.
    std::filesystem::path input;
    // The host bridge: "desktop" (a stand-in that answers like the real host), "recording"
    // (records every call, answers nothing) or "none" (every call fails).
    std::string host = "recording";
};

}  // namespace mt
