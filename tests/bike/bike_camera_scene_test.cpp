// The game's prefabs together: the bike, the chase camera and the gameplay canvas in one level,
// driven through the canvas's own controls (keys and taps) as a player would.
#include <filesystem>
#include <fstream>

#include "bike/bike_camera.h"
#include "bike_world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

using namespace mt;
using namespace mt::biketest;
namespace fs = std::filesystem;

namespace {

// How a level puts the three prefabs together: the camera is told its bike and its dashboard.
constexpr const char* kLevel = R"({"objects": [
  {"name": "Ground", "tag": "street", "transform": {"position": [0, -0.5, 100]},
   "components": [{"type": "BoxCollider", "fields": {"size": [60, 1, 400]}}]},
  {"prefab": "bike", "name": "Bike", "transform": {"position": [0, 1.02, 0]},
   "overrides": [{"path": "", "component": "BikeControl", "fields": {"activeControl": true}}]},
  {"prefab": "chase_camera", "overrides": [{"path": "", "component": "BikeCamera", "fields": {
    "target": "/Bike",
    "BikeUI": {
      "tachometerNeedle": "/GameplayCanvas/Dashboard/Tachometer/Needle",
      "barShiftGUI": "/GameplayCanvas/Dashboard/BoostBar/Fill",
      "speedText": "/GameplayCanvas/Dashboard/Speed",
      "GearText": "/GameplayCanvas/Dashboard/Tachometer/Gear"}}}]},
  {"prefab": "gameplay_canvas"}
]})";

// A content folder of its own: the game's prefabs and the level above.
class CameraLevel : public ::testing::Test {
protected:
    // One frame at 60 frames a second, so `frames(60)` is about one second of game time.
    static constexpr float kFrame = 1.0f / 60;

    // Builds the content folder first, then the services, then loads the level, because `loadNow`
    // reads the files written here. The control mode preference is stored before the load as well,
    // so it is already there when the bike starts.
    void SetUp() override {
        // The test name keeps the tests' folders apart. The seed can be the same in two runs, so a
        // folder left by an interrupted run may have this very name.
        root = fs::temp_directory_path() /
               ("mt_camera_level_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Must come before the copy: `fs::copy` without an overwrite option reports an error when
        // a target file already exists.
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::copy(contentDir() + "/prefabs", root / "prefabs", fs::copy_options::recursive);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the level is loaded.
        std::ofstream(root / "build.json") << R"({"scenes": ["camera_level"]})";
        std::ofstream(root / "scenes" / "camera_level.json") << kLevel;

        registerBikeCameraTypes();
        installHeadless(world, root.string());
        // `installHeadless` does not add an event system. The on-screen controls need one here,
        // since keys and taps reach the bike through the canvas.
        world.addService<EventSystem>(world);
        Prefs::setInt(prefkey::controlMode, 2);  // handle mode: the bike reads the on-screen controls
        ASSERT_TRUE(world.service<SceneManager>()->loadNow("camera_level")) << lastLog();
        // Runs the start-up, after which the camera stands in the first of the bike's fixed views.
        frames(1);
        // Both pointers belong to the level just loaded. After a reload they point at destroyed
        // components and must be fetched again through `instance`.
        bike = BikeControl::instance.get();
        camera = BikeCamera::instance.get();
        ASSERT_NE(bike, nullptr);
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override { fs::remove_all(root); }

    std::string lastLog() { return world.log().lines().empty() ? "" : world.log().lines().back(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kFrame);
    }
    // Feeds one key change and runs a frame, so the game has reacted when this returns. The result
    // of `keyFromName` is dereferenced unchecked: `name` must be a key the engine knows.
    void key(const char* name, bool down) {
        world.service<InputService>()->feedKey(*keyFromName(name), down);
        frames(1);
    }
    // Plays a script with a single tap at time 0 and runs the frame that carries it out. A failed
    // ASSERT in here leaves this helper but not the calling test, which goes on to its own checks.
    void tap(const char* path) {
        std::string error;
        // The path goes into the JSON unescaped, so it must hold no quotes or backslashes. For the
        // reset button the script reads {"events": [{"t": 0, "tap":
        // "/GameplayCanvas/ResetButton"}]}.
        const std::string json = std::string(R"({"events": [{"t": 0, "tap": ")") + path + R"("}]})";
        auto parsed = InputScript::parse(json, error);
        ASSERT_TRUE(parsed) << error;
        world.service<InputService>()->play(std::move(*parsed));
        frames(1);
        // Read after the frame, because errors of playing, unlike those of parsing, can show up
        // only once the event has run. The index in the message is evaluated only if the list is
        // not empty.
        ASSERT_TRUE(world.service<InputService>()->scriptErrors().empty()) << world.service<InputService>()->scriptErrors()[0];
    }
    // Neither lookup is checked, so the path must name an existing object; without a `Text` on it
    // the result is not usable.
    Text* text(const char* path) const { return world.find(path)->getComponent<Text>(); }

    fs::path root;
    World world;
    // Declared after `world`, so it is built from a finished world and destroyed before it.
    CurrentWorld current{world};
    BikeControl* bike = nullptr;
    BikeCamera* camera = nullptr;
};

}  // namespace

TEST_F(CameraLevel, DesktopKeysGoThroughTheOnScreenControls) {
    struct Case {
        const char* key;
        // Read through a function because the value must be fetched anew after every key change,
        // and because flags and floats are compared alike: a set flag counts as 1.
        std::function<float()> read;
        float held;
    };
    const Case cases[] = {
        {"up", [&] { return bike->accelFwd; }, 1},
        {"w", [&] { return bike->accelFwd; }, 1},
        {"down", [&] { return bike->accelBack; }, -1},
        {"s", [&] { return bike->accelBack; }, -1},
        {"left", [&] { return bike->steerAmount; }, -1},
        {"a", [&] { return bike->steerAmount; }, -1},
        {"right", [&] { return bike->steerAmount; }, 1},
        {"d", [&] { return bike->steerAmount; }, 1},
        {"space", [&] { return bike->brake ? 1.0f : 0.0f; }, 1},
        {"left shift", [&] { return bike->shift ? 1.0f : 0.0f; }, 1},
        {"right shift", [&] { return bike->shift ? 1.0f : 0.0f; }, 1},
    };
    // The release is part of the check and also clears the way for the next row: "up" and "w" both
    // write `accelFwd`, so a value left at 1 would hide a dead "w" key.
    for (const Case& c : cases) {
        key(c.key, true);
        EXPECT_EQ(c.read(), c.held) << c.key << " held";
        key(c.key, false);
        EXPECT_EQ(c.read(), 0.0f) << c.key << " released";
    }
}

TEST_F(CameraLevel, ThrottleHeldDrivesTheBikeAndTheDashboardFollows) {
    key("up", true);
    // 240 frames, about four seconds of full throttle.
    frames(4 * 60);
    EXPECT_GT(bike->speed, 10);
    // The cast drops the fraction: at a speed of 42.9 the dashboard shows 42.
    EXPECT_EQ(text("/GameplayCanvas/Dashboard/Speed")->text, std::to_string(static_cast<int>(bike->speed)));
    EXPECT_EQ(text("/GameplayCanvas/Dashboard/Tachometer/Gear")->text, std::to_string(bike->currentGear));
    EXPECT_EQ(text("/GameplayCanvas/Dashboard/Tachometer/Gear")->color, Color::green());
    const Transform& needle = world.find("/GameplayCanvas/Dashboard/Tachometer/Needle")->transform();
    // The needle turns about z by the negated `thisAngle`. Comparing the angle between rotations
    // avoids trouble with Euler angles that wrap around.
    EXPECT_LT(angleBetween(needle.rotation(), euler(0, 0, -camera->thisAngle)), 0.01f);
    key("up", false);
}

TEST_F(CameraLevel, CameraAndResetButtonsAnswerTaps) {
    // The bike's three fixed views: the level opens in the first.
    ASSERT_EQ(camera->switchViews().size(), 3u);
    EXPECT_EQ(camera->Switch, 1);
    tap("/GameplayCanvas/CameraButton");
    EXPECT_EQ(camera->Switch, 2);
    tap("/GameplayCanvas/ResetButton");
    // A lower bound rather than an exact value, since `tap` has already run a whole frame when the
    // timer is read.
    EXPECT_GT(camera->restTime, 1.9f);
}

TEST_F(CameraLevel, KeyRLoadsTheRunningLevelAgain) {
    // A `Ref` becomes false once its object is destroyed. A raw pointer could not show that, and
    // `camera` must not be used after the reload.
    Ref<GameObject> before = &camera->gameObject();
    key("r", true);
    // Press and release run one frame each, so the reload has to be complete within these two
    // frames.
    key("r", false);
    EXPECT_FALSE(before);  // the old level's camera is gone
    ASSERT_NE(BikeCamera::instance.get(), nullptr);
    EXPECT_EQ(world.service<SceneManager>()->activeSceneName(), "camera_level");
}
