// The proving ground as a player rides it: the bike with the rider, the chase camera, the on-screen
// controls and the dashboard, in handle mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "app/game_app.h"
#include "bike/bike_animation.h"
#include "bike/bike_camera.h"
#include "bike/bike_control.h"
#include "bike/speed_streaks.h"
#include "engine/input/input_service.h"
#include "engine/input/key.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/text.h"
#include "tests/app/run_game.h"

using namespace mt;
using namespace mt::test;

namespace {

const std::string kRide = (defaultContentFolder() / "replays" / "proving_ground_ride.json").string();

AppOptions provingGround(const TempDir& dir) {
    AppOptions o;
    o.scene = "proving_ground";
    o.host = "recording";
    o.prefs = dir / "prefs.db";
    return o;
}

BikeControl& bikeOf(World& w) {
    GameObject* bike = w.find("Bike");
    EXPECT_NE(bike, nullptr);
    return *bike->getComponent<BikeControl>();
}

std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::filesystem::path p = std::filesystem::path(dir) / program;
        if (!dir.empty() && access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

// SDL's offscreen video driver for the test's lifetime, unless the environment chose one.
class OffscreenVideo {
public:
    OffscreenVideo() : set_(std::getenv("SDL_VIDEODRIVER") == nullptr) {
        if (set_) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    ~OffscreenVideo() {
        if (set_) unsetenv("SDL_VIDEODRIVER");
    }

private:
    bool set_;
};

void pushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

void pushMouseButton(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

}  // namespace

TEST(ProvingGround, TheRideShowsTheBikesSpeedOnTheDashboardWithTheRiderSeated) {
    TempDir dir;
    AppOptions o = provingGround(dir);
    o.headless = true;
    o.seconds = 10;
    o.input = kRide;
    GameApp app(o);
    app.world().log().setEcho(false);
    ASSERT_EQ(app.run(), 0);
    World& w = app.world();
    const BikeControl& bike = bikeOf(w);

    // Handle mode: the on-screen throttle took the "up" key, the keyboard axes play no part.
    EXPECT_EQ(bike.controlMode, ControlMode::touch);
    EXPECT_GT(bike.speed, 30);
    const Vec3 p = bike.transform().position();
    EXPECT_GT(p.z, 50);
    EXPECT_LT(std::abs(p.x), 6) << "left the straight";
    EXPECT_FALSE(bike.crash);

    Text* speed = w.find("GameplayCanvas/Dashboard/Speed")->getComponent<Text>();
    Text* gear = w.find("GameplayCanvas/Dashboard/Tachometer/Gear")->getComponent<Text>();
    EXPECT_EQ(speed->text, std::to_string(static_cast<int>(bike.speed)));
    EXPECT_EQ(gear->text, std::to_string(bike.currentGear));

    // The chase camera is the scene's only camera and follows this bike.
    int cameras = 0;
    for (Camera* c : w.findObjectsOfType<Camera>()) cameras += c->isActiveAndEnabled() ? 1 : 0;
    EXPECT_EQ(cameras, 1);
    ASSERT_TRUE(BikeCamera::instance);
    EXPECT_EQ(BikeCamera::instance->target.get(), &bike.transform());

    // The rider sits on the bike in place of the bike's own stand-in figure.
    ASSERT_TRUE(BikeAnimation::instance);
    ASSERT_NE(BikeAnimation::instance->player->parent(), nullptr);
    EXPECT_EQ(BikeAnimation::instance->player->root(), &bike.transform());
    EXPECT_EQ(w.find("Bike/MainBody/BikerMan"), nullptr);
    ASSERT_NE(w.findIncludingInactive("Bike/MainBody/BikerMan"), nullptr);
    // Seated, the figure hangs from the bike's main body; the camera looks at its pelvis in a crash.
    EXPECT_EQ(BikeAnimation::instance->player->parent(), &w.find("Bike/MainBody")->transform());
    EXPECT_EQ(BikeCamera::instance->BikerMan.get(), BikeAnimation::instance->player->find("Pelvis"));
    ASSERT_NE(BikeCamera::instance->BikerMan.get(), nullptr);
}

TEST(ProvingGround, AThrottleHeldFromTheFirstFrameDrivesTheBike) {
    // The press arrives before the chase camera's start has found its bike.
    TempDir dir;
    const auto script = dir / "held.json";
    {
        std::ofstream(script) << R"({"events": [{"t": 0.0, "key": "up", "down": true}]})";
    }
    AppOptions o = provingGround(dir);
    o.headless = true;
    o.seconds = 2;
    o.input = script;
    GameApp app(o);
    app.world().log().setEcho(false);
    ASSERT_EQ(app.run(), 0);
    EXPECT_GT(bikeOf(app.world()).speed, 10);
}

TEST(ProvingGround, InAWindowKeysAndTheMouseDriveTheBikeThroughTheOnScreenControls) {
    OffscreenVideo video;
    TempDir dir;
    AppOptions o = provingGround(dir);
    o.fixedFrames = true;
    o.frames = 1;
    GameApp app(o);
    app.world().log().setEcho(false);
    if (app.run() != 0) GTEST_SKIP() << "no window could be opened here";
    World& w = app.world();
    BikeControl& bike = bikeOf(w);
    auto frames = [&](int n) {
        CurrentWorld current(w);
        for (int i = 0; i < n; ++i) w.frame(1.0f / 60);
    };

    pushKey(SDLK_UP, true);
    frames(1);
    EXPECT_EQ(bike.accelFwd, 1);
    frames(119);
    EXPECT_GT(bike.speed, 5);
    pushKey(SDLK_UP, false);
    frames(1);
    EXPECT_EQ(bike.accelFwd, 0);

    pushKey(SDLK_d, true);
    frames(1);
    EXPECT_EQ(bike.steerAmount, 1);
    pushKey(SDLK_d, false);
    frames(1);
    EXPECT_EQ(bike.steerAmount, 0);

    // The mouse is a finger on the throttle, the bottom-right button of the 1280 × 720 window.
    pushMouseButton(1155, 595, true);
    frames(1);
    EXPECT_EQ(bike.accelFwd, 1);
    pushMouseButton(1155, 595, false);
    frames(1);
    EXPECT_EQ(bike.accelFwd, 0);
}

TEST(ProvingGround, UnderXvfbTheRideEndsInAPictureOfSkyGroundBikeAndDashboard) {
    const std::string xvfbRun = onPath("xvfb-run");
    if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
    TempDir dir;
    const auto shot = dir / "shot.png", report = dir / "report.json";
    Outcome r = runProgram(dir, xvfbRun,
                           {"-a", "-s", "-screen 0 1280x720x24", MOTOTRIAL_EXE, "--scene", "proving_ground", "--input",
                            kRide, "--seconds", "10", "--screenshot", shot.string(), "--report", report.string(),
                            "--prefs", (dir / "p.db").string(), "--host", "recording"},
                           {{"SDL_VIDEODRIVER", std::nullopt}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json bike = nlohmann::json::parse(readFile(report))["bike"];
    EXPECT_GT(bike["speed"].get<double>(), 30);

    std::string error;
    auto picture = Texture::fromFile(shot, &error);
    ASSERT_TRUE(picture) << error;
    ASSERT_EQ(picture->width(), 1280);
    ASSERT_EQ(picture->height(), 720);
    auto bright = [](const Color& c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; };
    // Sky above the horizon on the left, clear of the buttons; the grey road below the bike. The
    // road is read across a stretch of the bottom row, since the dashed centre line may lie under
    // any one pixel of it, depending on where the ride stands when the picture is taken.
    const Color sky = picture->pixel(40, 150);
    EXPECT_GT(sky.b, sky.r + 0.1f) << sky.r << " " << sky.g << " " << sky.b;
    Color road{};
    int greyRoad = 0;
    for (int x = 540; x <= 740; x += 10) {
        const Color c = picture->pixel(x, 700);
        if (std::abs(c.r - c.b) < 0.1f && !bright(c) && greyRoad++ == 0) road = c;
    }
    EXPECT_GE(greyRoad, 12) << "of 21 pixels below the bike";
    // The bike and rider stand out of the road in the middle of the picture.
    int bikePixels = 0;
    for (int y = 300; y < 560; ++y)
        for (int x = 560; x < 720; ++x) {
            const Color c = picture->pixel(x, y);
            bikePixels += std::abs(c.r - road.r) + std::abs(c.g - road.g) + std::abs(c.b - road.b) > 0.3f ? 1 : 0;
        }
    EXPECT_GT(bikePixels, 2000);
    // The speed digits: white strokes on the dashboard's dark panel in the top-right corner.
    int digitPixels = 0;
    for (int y = 62; y < 134; ++y)
        for (int x = 1042; x < 1242; ++x) digitPixels += bright(picture->pixel(x, y)) ? 1 : 0;
    EXPECT_GT(digitPixels, 400);
}

// Ground to the horizon: wherever a player rides within a kilometre of the start, there is a
// drawn, solid surface under the wheels, and the world has walls beyond that.
TEST(ProvingGroundWorld, EveryPointWithinAKilometreOfTheStartHasDrawnGroundUnderIt) {
    TempDir dir;
    AppOptions o = provingGround(dir);
    o.headless = true;
    o.frames = 2;
    GameApp app(o);
    app.world().log().setEcho(false);
    ASSERT_EQ(app.run(), 0);
    CurrentWorld current(app.world());
    const Vec3 start = bikeOf(app.world()).transform().position();
    int holes = 0, points = 0;
    // A grid that steps round the bike's own spot at the start.
    for (float x = -987.5f; x <= 1000; x += 25)
        for (float z = -987.5f; z <= 1000; z += 25) {
            if (x * x + z * z > 1000.0f * 1000.0f) continue;
            ++points;
            RaycastHit hit;
            const Vec3 from = start + Vec3(x, 40, z);
            const bool ground = Physics::raycast(from, {0, -1, 0}, 80, hit) && hit.point.y > -2 && hit.point.y < 2 &&
                                hit.transform() && hit.transform()->gameObject().getComponent<MeshRenderer>();
            if (!ground && ++holes <= 5) ADD_FAILURE() << "no drawn ground under " << from.x << ", " << from.z;
        }
    EXPECT_EQ(holes, 0) << "of " << points << " points";
}

// A bike that gets below the world anyway is put back at the start, upright and still, with one
// log line, and rides on from there.
TEST(ProvingGroundWorld, ABikeThatFallsOffTheWorldIsPutBackAtTheStart) {
    TempDir dir;
    AppOptions o = provingGround(dir);
    o.headless = true;
    o.frames = 2;
    GameApp app(o);
    app.world().log().setEcho(false);
    ASSERT_EQ(app.run(), 0);
    CurrentWorld current(app.world());
    BikeControl& bike = bikeOf(app.world());
    const Vec3 start = bike.transform().position();
    auto* body = bike.getComponent<Rigidbody>();
    ASSERT_TRUE(body);
    bike.transform().setPosition({3000, -60, 40});
    body->setVelocity({0, -80, 0});
    for (int i = 0; i < 3; ++i) app.world().frame(1.0f / 60);
    EXPECT_LT(glm::length(bike.transform().position() - start), 0.5f);
    EXPECT_LT(glm::length(body->velocity()), 2.0f);
    const auto& lines = app.world().log().lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "The bike fell off the world and is back at the start"), 1);
}

// A cone is light: the bike knocks it over and rides on with the rider seated; it does not stop
// the bike like a wall, nor throw the rider.
TEST(ProvingGroundWorld, ABikeKnocksAConeOverAndRidesOn) {
    TempDir dir;
    const auto script = dir / "held.json";
    std::ofstream(script) << R"({"events": [{"t": 0.0, "key": "up", "down": true}]})";
    AppOptions o = provingGround(dir);
    o.headless = true;
    o.frames = 1;
    o.input = script;
    GameApp app(o);
    app.world().log().setEcho(false);
    ASSERT_EQ(app.run(), 0);
    CurrentWorld current(app.world());
    BikeControl& bike = bikeOf(app.world());
    GameObject* cone = app.world().find("/Slalom/Cone1");
    ASSERT_TRUE(cone);
    const Vec3 coneAt = cone->transform().position();
    bike.transform().setPosition(coneAt + Vec3(0, 0.63f, -25));
    for (int i = 0; i < 60 * 8 && bike.transform().position().z < coneAt.z + 8; ++i) app.world().frame(1.0f / 60);
    EXPECT_GT(bike.transform().position().z, coneAt.z + 8) << "the cone stopped the bike";
    EXPECT_GT(bike.speed, 12);
    const float moved = glm::length(cone->transform().position() - coneAt);
    const float tipped = glm::degrees(std::acos(std::clamp(cone->transform().up().y, -1.0f, 1.0f)));
    EXPECT_TRUE(moved > 0.3f || tipped > 30) << "moved " << moved << " m, tipped " << tipped << " degrees";
    ASSERT_TRUE(BikeAnimation::instance);
    EXPECT_EQ(BikeAnimation::instance->timer, 0) << "the rider was thrown by a cone";
}

// The speed lines come with the boost at speed: not from a boosted standstill, not at speed on
// the throttle alone, and they fade soon after the boost ends.
TEST(ProvingGroundLooks, SpeedLinesShowInTheBoostAboveASpeedAndNotOtherwise) {
    TempDir dir;
    AppOptions o = provingGround(dir);
    o.headless = true;
    o.frames = 1;
    GameApp app(o);
    app.world().log().setEcho(false);
    ASSERT_EQ(app.run(), 0);
    World& w = app.world();
    CurrentWorld current(w);
    BikeControl& bike = bikeOf(w);
    auto* streaks = w.findObjectOfType<SpeedStreaks>();
    ASSERT_NE(streaks, nullptr);
    auto* input = w.service<InputService>();
    auto hold = [&](const char* key, bool down) { input->feedKey(*keyFromName(key), down); };
    float most = 0;
    auto run = [&](double s, const std::function<void()>& each) {
        most = 0;
        for (int i = 0; i < static_cast<int>(s * 60); ++i) {
            w.frame(1.0f / 60);
            each();
            most = std::max(most, streaks->strength);
        }
    };
    // Boost from a standstill: the lines wait for the speed.
    hold("up", true);
    hold("left shift", true);
    run(5, [&] {
        if (bike.speed < streaks->minSpeed - 1) {
            EXPECT_LT(streaks->strength, 0.01f) << "at speed " << bike.speed;
        }
    });
    EXPECT_GT(bike.speed, streaks->minSpeed + 10);
    EXPECT_GT(bike.powerShift, 0) << "the boost lasted";
    EXPECT_EQ(streaks->strength, 1) << "full in the boost at speed " << bike.speed;
    // The boost let go at speed: gone within half a second, and none on the throttle alone.
    hold("left shift", false);
    run(0.5, [] {});
    EXPECT_EQ(streaks->strength, 0);
    run(1, [] {});
    EXPECT_GT(bike.speed, streaks->minSpeed);
    EXPECT_EQ(most, 0);
}
