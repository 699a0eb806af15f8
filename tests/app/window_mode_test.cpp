// The game in a window: without a display it says how to run instead; under Xvfb a windowed run
// of real frame durations ends by itself and writes its last frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "tests/app/run_game.h"

using namespace mt;
using namespace mt::test;
using nlohmann::json;

namespace {

std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::filesystem::path p = std::filesystem::path(dir) / program;
        if (!dir.empty() && access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

const std::string kWindowContent = std::string(MT_SOURCE_DIR) + "/tests/app/data/window";

}  // namespace

TEST(WindowMode, WithoutADisplayOneLineTellsHowToRunAndTheExitCodeIsOne) {
    TempDir dir;
    Outcome r = runGame(dir, {"--seconds", "1", "--prefs", (dir / "p.db").string()},
                        {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("mototrial: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("xvfb-run"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(WindowMode, UnderXvfbARunOfRealFramesEndsByItselfAndWritesItsLastFrame) {
    const std::string xvfbRun = onPath("xvfb-run");
    if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
    TempDir dir;
    const auto shot = dir / "shot.png", report = dir / "report.json";
    Outcome r = runProgram(dir, xvfbRun,
                           {"-a", "-s", "-screen 0 1280x720x24", MOTOTRIAL_EXE, "--seconds", "2", "--screenshot",
                            shot.string(), "--content", kWindowContent, "--scene", "shot", "--report", report.string(),
                            "--prefs", (dir / "p.db").string()},
                           {{"SDL_VIDEODRIVER", std::nullopt}});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // The frames took as long as they really did: the game clock kept pace with the wall clock.
    json j = json::parse(readFile(report));
    EXPECT_GT(j["frames"].get<int>(), 1);
    EXPECT_GE(j["sim_seconds"].get<double>(), 2.0);
    EXPECT_GE(j["wall_seconds"].get<double>(), 2.0);
    EXPECT_NEAR(j["sim_seconds"].get<double>(), j["wall_seconds"].get<double>(), 0.5);

    std::string error;
    auto picture = Texture::fromFile(shot, &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width(), 1280);
    EXPECT_EQ(picture->height(), 720);
    // The red box in the middle, the sky above it.
    const Color centre = picture->pixel(640, 400), sky = picture->pixel(640, 10);
    EXPECT_GT(centre.r, 2 * centre.g) << centre.r << " " << centre.g << " " << centre.b;
    EXPECT_GT(sky.b, sky.r) << sky.r << " " << sky.g << " " << sky.b;

    // A number of frames ends the run just as well; F12 writes a screenshot into the data folder
    // and F11 switches to fullscreen on the way.
    const auto keys = dir / "keys.json";
    std::ofstream(keys) << R"({"events": [{"t": 0, "key": "f12", "down": true}, {"t": 0, "key": "f11", "down": true}]})";
    r = runProgram(dir, xvfbRun,
                   {"-a", "-s", "-screen 0 640x480x24", MOTOTRIAL_EXE, "--frames", "3", "--width", "320", "--height",
                    "200", "--content", kWindowContent, "--scene", "shot", "--input", keys.string(), "--report",
                    report.string(), "--prefs", (dir / "p.db").string()},
                   {{"SDL_VIDEODRIVER", std::nullopt}, {"XDG_DATA_HOME", (dir / "data").string()}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    j = json::parse(readFile(report));
    EXPECT_EQ(j["frames"], 3);
    const auto shots = dir / "data/mototrial/screenshots";
    ASSERT_TRUE(std::filesystem::is_directory(shots));
    std::vector<std::filesystem::path> files(std::filesystem::directory_iterator(shots), {});
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".png");
    EXPECT_TRUE(Texture::fromFile(files[0]));
    const std::string line = "Screenshot saved to " + files[0].string();
    EXPECT_NE(std::find(j["log"].begin(), j["log"].end(), line), j["log"].end()) << j["log"].dump();
}

// While the desktop host's ad covers the window the game stands still: no game time passes, and
// the ad's 1.5 s come on top of the game's own.
TEST(WindowMode, TheGameStandsStillWhileAnAdCoversIt) {
    const std::string xvfbRun = onPath("xvfb-run");
    if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
    TempDir dir;
    const auto report = dir / "report.json", script = dir / "tap.json";
    std::ofstream(script) << R"({"events": [{"t": 0.2, "tap": "/Canvas/AdButton"}]})";
    Outcome r = runProgram(dir, xvfbRun,
                           {"-a", "-s", "-screen 0 1280x720x24", MOTOTRIAL_EXE, "--seconds", "3", "--content",
                            kWindowContent, "--scene", "ad", "--input", script.string(), "--report", report.string(),
                            "--prefs", (dir / "p.db").string()},
                           {{"SDL_VIDEODRIVER", std::nullopt}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    json j = json::parse(readFile(report));
    ASSERT_EQ(j["host_calls"].size(), 1u) << j["host_calls"].dump();
    const double real = j["sim_seconds"].get<double>(), game = j["game_seconds"].get<double>();
    EXPECT_GE(real, 3.0);
    // Slow frames under load may lose game time to the frame-length cap, never gain it.
    EXPECT_LE(game, real - 1.4) << "real " << real << ", game " << game;
    EXPECT_GT(game, 0.5) << "real " << real << ", game " << game;
}
