// One run of the game: builds the world with its engine services and runs its frames.
//
// The services are made in one place (buildServices), and each one that has something to say
// about a run adds its section to the run report there, so a new module is wired in by one
// addition.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/run_report.h"
#include "engine/core/world.h"

namespace mt {

// The game's own content folder, next to its sources.
std::filesystem::path defaultContentFolder();

class GameApp {
public:
    explicit GameApp(AppOptions options);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // Runs the frames the options ask for (fewer when the game quits) and writes the report.
    // Returns the process exit code.
    int run();

    World& world() { return world_; }
    const AppOptions& options() const { return options_; }
    // The report of the run so far.
    RunReport report();

private:
    using ReportSection = std::function<void(RunReport&)>;

    void buildServices();
    // Before the first frame: the scene to start in and the input script; false with `error`.
    bool startScene(std::string& error);
    bool startInput(std::string& error);
    long long framesToRun() const;

    AppOptions options_;
    World world_;
    std::vector<ReportSection> sections_;
    long long framesRun_ = 0;
    double wallSeconds_ = 0;
};

}  // namespace mt
