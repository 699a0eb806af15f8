// What the command line asks of one run of the game.
#pragma once

#include <filesystem>
#include <optional>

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
};

}  // namespace mt
